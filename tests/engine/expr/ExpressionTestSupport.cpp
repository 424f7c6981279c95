/*
 * Test helpers for an XPath evaluator and analyzer. A resolver maps prefixes to namespace URIs and
 * namespace URIs to extension objects. Factories create an evaluator or parse XML text into a DOM
 * document, and Select returns a query's nodes sorted by pointer. Readers pull the first
 * xsl:value-of select text, or an indented outline of the first xsl:if, from an analyzer's
 * stylesheet. Failures are recorded as non-fatal expectations, so these functions still return.
 */
#include "tests/engine/expr/ExpressionTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/com/ClassTable.h"
#include "platform/xml/dom/IXMLDOMNamedNodeMap.h"

namespace expr_test {

HRESULT TestResolver::lookupNamespaceURI(const BStr& prefix, BStr* namespaceURI)
{
    // An unknown prefix returns S_FALSE and leaves namespaceURI untouched, so callers must check
    // the result before reading it.
    auto found = prefixes.find(prefix.str());
    if (found == prefixes.end()) return S_FALSE;
    *namespaceURI = BStr(found->second);
    return S_OK;
}

HRESULT TestResolver::attachAllNamespaces(IUnknown* xmlElement)
{
    auto element = ComPtr<IUnknown>(xmlElement).query<IXMLDOMElement>();
    // Each stored prefix becomes an xmlns:prefix attribute on the element, with its URI as the
    // value; the function returns S_OK in every case.
    for (const auto& [prefix, uri] : prefixes) element->setAttribute(BStr("xmlns:" + prefix), Variant(uri));
    return S_OK;
}

HRESULT TestResolver::lookupExtension(const BStr& namespaceURI, IDispatch** extension)
{
    auto found = extensions.find(namespaceURI.str());
    if (found == extensions.end()) return S_FALSE;
    *extension = ComPtr<IDispatch>(found->second).detach();
    return S_OK;
}

ComPtr<IVQXPathEvaluator> NewEvaluator()
{
    ComPtr<IVQXPathEvaluator> evaluator;
    // EXPECT rather than ASSERT: a failed creation marks the test failed but still returns,
    // possibly with a null pointer.
    EXPECT_EQ(CreateInstance(kVQXPathEvaluatorProgId, evaluator), S_OK);
    return evaluator;
}

ComPtr<IXMLDOMDocument> LoadXml(const std::string& text)
{
    ComPtr<IXMLDOMDocument> document;
    EXPECT_EQ(CreateInstance("Msxml2.FreeThreadedDOMDocument.4.0", document), S_OK);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->loadXML(BStr(text), &loaded);
    // The XML text is streamed into the failure message so the rejected input is visible.
    EXPECT_EQ(loaded, VARIANT_TRUE) << text;
    return document;
}

std::vector<ComPtr<IUnknown>> Select(IXMLDOMNode* context, const std::string& path)
{
    ComPtr<IXMLDOMNodeList> list;
    context->selectNodes(BStr(path), list.put());
    long length = 0;
    list->get_length(&length);
    std::vector<ComPtr<IUnknown>> nodes;
    for (long index = 0; index < length; ++index) {
        ComPtr<IXMLDOMNode> node;
        list->get_item(index, node.put());
        nodes.push_back(IdentityOf(node));
    }
    // Sorting by pointer value drops document order, so two selections of the same nodes compare
    // equal element by element.
    std::sort(nodes.begin(), nodes.end(), [](auto& a, auto& b) { return a.get() < b.get(); });
    return nodes;
}

namespace {

ComPtr<IXMLDOMDocument> StylesheetOf(IVQXPathAnalyzer* analyzer)
{
    ComPtr<IDispatch> stylesheet;
    EXPECT_EQ(analyzer->get_stylesheet(stylesheet.put()), S_OK);
    return stylesheet.query<IXMLDOMDocument>();
}

std::string AttributeText(IXMLDOMElement* element, const char* name)
{
    Variant value;
    element->getAttribute(BStr(name), &value);
    // A non-string value, such as a missing attribute, yields an empty string.
    return value.type() == VT_BSTR ? value.asString().str() : "";
}

// Depth-first walk: each child adds one line "name select" at the current indent, then its own
// children two spaces deeper, e.g. xsl:choose holding xsl:when select="a" gives "xsl:choose \n
// xsl:when a\n".
void DescribeInstructions(IXMLDOMNode* parent, const std::string& indent, std::string& out)
{
    ComPtr<IXMLDOMNode> child;
    parent->get_firstChild(child.put());
    while (child) {
        auto element = child.query<IXMLDOMElement>();
        BStr name;
        child->get_nodeName(&name);
        out += indent + name.str() + " " + AttributeText(element.get(), "select") + "\n";
        DescribeInstructions(child.get(), indent + "  ", out);
        ComPtr<IXMLDOMNode> next;
        child->get_nextSibling(next.put());
        child = next;
    }
}

ComPtr<IXMLDOMElement> FirstElement(IXMLDOMDocument* document, const char* name)
{
    ComPtr<IXMLDOMNodeList> found;
    document->getElementsByTagName(BStr(name), found.put());
    ComPtr<IXMLDOMNode> node;
    // Only item 0 is read; a null list leaves node null, so the result is null.
    if (found) found->get_item(0, node.put());
    return node.query<IXMLDOMElement>();
}

}  // namespace

std::string SelectText(IVQXPathAnalyzer* analyzer)
{
    auto valueOf = FirstElement(StylesheetOf(analyzer).get(), "xsl:value-of");
    return valueOf ? AttributeText(valueOf.get(), "select") : "";
}

std::string AnalysisBranch(IVQXPathAnalyzer* analyzer)
{
    auto branch = FirstElement(StylesheetOf(analyzer).get(), "xsl:if");
    if (!branch) return "(no analysis branch)";
    std::string out;
    DescribeInstructions(branch.get(), "", out);
    return out;
}

}  // namespace expr_test
