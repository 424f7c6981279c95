#pragma once
#include <memory>
#include <string>

#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/xml/xslt/IXSLTemplate.h"

class XsltCompiledStylesheet;

// A compiled stylesheet ("Msxml2.XSLTemplate.4.0", "Msxml2.XSLTemplate").
// putref_stylesheet compiles a copy of the given document (or of the given
// element with the namespaces in scope on it), so later edits of the DOM do
// not reach the compiled form; processors made from it keep the compiled
// form they started with.
class CXSLTemplate : public DispatchObject<CXSLTemplate, ComObject<IXSLTemplate>> {
public:
    static const CLSID clsid;

    HRESULT putref_stylesheet(IXMLDOMNode* stylesheet) override;
    HRESULT get_stylesheet(IXMLDOMNode** stylesheet) override;
    HRESULT createProcessor(IXSLProcessor** processor) override;

    static const DispatchTable<CXSLTemplate>& Members();

private:
    ComPtr<IXMLDOMNode> stylesheetNode_;
    std::shared_ptr<const XsltCompiledStylesheet> compiled_;
    std::string compileProblem_;
};
