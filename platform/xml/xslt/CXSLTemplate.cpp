/*
 * Registers the template class with the class table and implements it. putref_stylesheet turns a
 * document node, or an element node together with its in-scope namespaces, into a fresh libxml2
 * document and passes that copy to XsltCompiledStylesheet::Compile, which takes it over.
 * createProcessor hands each new processor this template and a shared pointer to the current
 * compiled form. A later putref_stylesheet replaces compiled_ without reaching processors that
 * were already made.
 */
#include "platform/xml/xslt/CXSLTemplate.h"

#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/XmlNodeBridge.h"
#include "platform/xml/xslt/CXSLProcessor.h"
#include "platform/xml/xslt/XsltCompiledStylesheet.h"

const CLSID CXSLTemplate::clsid{0xc5029dc9, 0x6de5, 0x4b20, {0x84, 0xcb, 0x60, 0x43, 0x37, 0xed, 0xe8, 0x09}};

namespace {

// The comma expression makes Register run during static initialization; the bool exists only to
// hold that call.
const bool registered =
    (class_table::Register(CXSLTemplate::clsid, {"Msxml2.XSLTemplate.4.0", "Msxml2.XSLTemplate"},
                           class_table::CreatorOf<CXSLTemplate>()),
     true);

// A document holding a copy of `element`, with the namespace declarations in
// scope on it repeated on the copy (expressions use prefixes that no element
// name of the copy may need).
xmlDocPtr DocumentOfElement(xmlNodePtr element)
{
    xmlDocPtr document = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr copy = xmlDocCopyNode(element, document, 1);
    xmlDocSetRootElement(document, copy);
    // xmlGetNsList returns a null-terminated array of the declarations in scope on the source
    // element, or null when there are none; the loop handles both cases.
    xmlNsPtr* inScope = xmlGetNsList(element->doc, element);
    for (xmlNsPtr* declaration = inScope; declaration && *declaration; ++declaration) {
        // Only prefixes that do not already resolve on the copy are declared. For example, an xsl
        // prefix declared on the element's parent is added to the copy, while one declared on the
        // element itself was already copied and is skipped.
        if (!xmlSearchNs(document, copy, (*declaration)->prefix))
            xmlNewNs(copy, (*declaration)->href, (*declaration)->prefix);
    }
    xmlFree(inScope);
    return document;
}

// A private copy of the stylesheet for libxslt, which changes what it compiles.
xmlDocPtr CopyForCompilation(xmlNodePtr node)
{
    // A document node is copied recursively as a whole.
    if (node->type == XML_DOCUMENT_NODE) return xmlCopyDoc(reinterpret_cast<xmlDocPtr>(node), 1);
    if (node->type == XML_ELEMENT_NODE) return DocumentOfElement(node);
    // Any other node type, such as an attribute or text node, yields null, which putref_stylesheet
    // reports as an invalid argument.
    return nullptr;
}

}  // namespace

HRESULT CXSLTemplate::putref_stylesheet(IXMLDOMNode* stylesheet)
{
    xmlNodePtr node = stylesheet ? xml_bridge::NodeOf(stylesheet) : nullptr;
    if (!node)
        return error_info::Fail(E_INVALIDARG, "The stylesheet must be a document or element of this DOM");
    xmlDocPtr copy = CopyForCompilation(node);
    if (!copy) return error_info::Fail(E_INVALIDARG, "The stylesheet must be a document or an element");
    // The node is stored before compiling, so a stylesheet that fails to compile is still returned
    // by get_stylesheet, and createProcessor then fails with compileProblem_.
    stylesheetNode_ = stylesheet;
    // Compile takes over the copy whether it succeeds or fails, so it is never freed here. On
    // failure compiled_ becomes null, dropping the earlier compiled form.
    compiled_ = XsltCompiledStylesheet::Compile(copy, &compileProblem_);
    if (!compiled_) return error_info::Fail(E_FAIL, "The stylesheet does not compile: " + compileProblem_);
    return S_OK;
}

HRESULT CXSLTemplate::get_stylesheet(IXMLDOMNode** stylesheet)
{
    return ReturnInterface(stylesheetNode_, stylesheet);
}

HRESULT CXSLTemplate::createProcessor(IXSLProcessor** processor)
{
    if (!processor) return E_POINTER;
    *processor = nullptr;
    if (!stylesheetNode_) return error_info::Fail(E_FAIL, "No stylesheet has been set");
    if (!compiled_) return error_info::Fail(E_FAIL, "The stylesheet does not compile: " + compileProblem_);
    // Passing this makes the processor hold the template through owner_, so the template lives at
    // least as long as any processor made from it.
    return ReturnInterface(ComPtr<IXSLProcessor>(MakeObject<CXSLProcessor>(this, compiled_)), processor);
}

const DispatchTable<CXSLTemplate>& CXSLTemplate::Members()
{
    using Self = CXSLTemplate;
    static const DispatchTable<Self> table{
        {1, "stylesheet", dispatch::Property(&Self::get_stylesheet, &Self::putref_stylesheet)},
        {2, "createProcessor", dispatch::Method(&Self::createProcessor)},
    };
    return table;
}
