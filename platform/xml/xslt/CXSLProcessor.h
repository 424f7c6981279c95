#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/xml/xslt/IXSLProcessor.h"
#include "platform/xml/xslt/XsltExtensionObjects.h"
#include "platform/xml/xslt/XsltParameters.h"

class XsltCompiledStylesheet;
class XsltRunContext;

// Runs a compiled stylesheet over one input node at a time. The libxslt
// context of a clean run goes back to the compiled stylesheet, which hands
// it to the next run over the same document, of this processor or another
// (see XsltRunContext); a failed run's is dropped. A transformation that an
// extension object starts on this same processor while it runs fails.
class CXSLProcessor : public DispatchObject<CXSLProcessor, ComObject<IXSLProcessor>> {
public:
    CXSLProcessor(ComPtr<IXSLTemplate> owner, std::shared_ptr<const XsltCompiledStylesheet> stylesheet);
    ~CXSLProcessor() override;

    HRESULT put_input(const Variant& input) override;
    HRESULT get_input(Variant* input) override;
    HRESULT get_ownerTemplate(IXSLTemplate** owner) override;
    HRESULT transform(VARIANT_BOOL* done) override;
    HRESULT reset() override;
    HRESULT get_output(Variant* output) override;
    HRESULT addParameter(const BStr& name, const Variant& value, const BStr& namespaceURI) override;
    HRESULT addObject(IDispatch* object, const BStr& namespaceURI) override;

    static const DispatchTable<CXSLProcessor>& Members();

private:
    HRESULT runOn(xmlNodePtr node);
    static std::uint64_t NextUser();

    ComPtr<IXSLTemplate> owner_;
    std::shared_ptr<const XsltCompiledStylesheet> stylesheet_;
    ComPtr<IXMLDOMNode> input_;
    XsltParameters parameters_;
    XsltExtensionObjects objects_;
    std::uint64_t user_;
    std::string output_;
    bool running_ = false;
};
