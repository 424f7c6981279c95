#pragma once
#include <string>

#include "engine/framework/CXFormsElement.h"
#include "engine/model/IXFormsInstance.h"
#include "platform/com/Guid.h"

struct IXMLDOMDocument;

inline constexpr CLSID CLSID_Instance{
    0x2d8e4b71, 0x6c05, 0x4f3a, {0x9b, 0x41, 0x7e, 0x15, 0xc2, 0x08, 0xa9, 0x63}};
inline constexpr const char* kInstanceProgId = "formcore.Instance";

// The instance element: loads its document from the URL of "src" (resolved
// against the page; a page from the network may not read local files) or,
// when there is none or it cannot be loaded, from its inline content, onto
// whose root element the namespace declarations in scope at the instance
// are copied. The model initializes it during construction; a document
// that cannot be loaded is a link exception at the model.
class CInstance : public CXFormsElement<CInstance, IXFormsInstance> {
public:
    static const Table& Members();

    // IXFormsInstance
    HRESULT Initialize() override;
    HRESULT Reset() override;
    HRESULT GetDocument(IDispatch** document) override;
    HRESULT get_document(IDispatch** document) override { return GetDocument(document); }
    HRESULT put_document(IDispatch* document) override;

    // The inline text with the namespace declarations in scope at `element`
    // added to its first start tag, each unless the tag declares that name
    // itself; values are escaped for an attribute between double quotes.
    static std::string WithNamespacesInScope(const std::string& text, IHTMLElement* element);

protected:
    // Document ready registers the instance's own listener and nothing
    // else: the model initializes the instance.
    HRESULT OnDocumentReady() override;

private:
    ComPtr<IXMLDOMDocument> LoadInline(std::string* failure);

    ComPtr<IXMLDOMDocument> document_;
    ComPtr<IXMLDOMDocument> resetCopy_;
};
