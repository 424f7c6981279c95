#pragma once
#include <string_view>

#include "engine/framework/CXFormsElement.h"
#include "engine/model/IXFormsExtension.h"

struct IXMLDOMDocument;

inline constexpr const char* kExtensionProgId = "formcore.Extension";

// The extension element: its literal content, wrapped in one element of a
// namespace of its own so that several sibling elements make one document,
// loaded as XML with the namespace declarations in scope at the element.
class CExtension : public CXFormsElement<CExtension, IXFormsExtension> {
public:
    static const Table& Members();

    // The wrapper's prefix (a letter and 32 hexadecimal digits, so that it
    // is a name XML accepts as a prefix) and its namespace.
    static constexpr std::string_view kWrapperPrefix = "G4C6AE117CAB048F4944A8CF163367FDB";
    static constexpr std::string_view kWrapperNamespace = "urn:guid:4C6AE117CAB048F4944A8CF163367FDB";

    // IXFormsExtension
    HRESULT get_extension(IUnknown** extension) override;

    // The text of the document the content makes: the wrapper around it.
    static std::string Wrapped(const std::string& content);

protected:
    HRESULT OnDocumentReady() override;

private:
    ComPtr<IXMLDOMDocument> extension_;
};
