/*
 * Tests XPath selection through selectNodes, selectSingleNode and getElementsByTagName. It covers
 * result order, namespace prefixes set through the SelectionNamespaces property, error reporting
 * for bad expressions, XPath's number and string conversions, and how the XML declaration is
 * treated. Results are checked with the Count and SelectOne helpers or by walking the returned
 * lists.
 */
#include "tests/platform/xml/dom/XmlDomTestSupport.h"

using namespace dom_test;

TEST(XmlSelection, ResultsAreInDocumentOrderFromAnyContext)
{
    auto document = Parse("<a><b n='1'/><c><b n='2'/></c><b n='3'/></a>");
    ComPtr<IXMLDOMNodeList> nodes;
    // The union names n=3 first, yet results come back in document order: 1, 2, 3.
    ASSERT_EQ(document->selectNodes(BStr("//b[@n='3'] | //b[@n='1'] | //c/b"), nodes.put()), S_OK);
    std::string order;
    ComPtr<IXMLDOMNode> node;
    while (nodes->nextNode(node.put()) == S_OK) {
        Variant n;
        node.query<IXMLDOMElement>()->getAttribute(BStr("n"), &n);
        order += n.asString().str();
    }
    EXPECT_EQ(order, "123");
    ComPtr<IXMLDOMNode> c = SelectOne(document, "//c");
    EXPECT_EQ(Count(c, "b"), 1);
    // From an attribute, .. reaches its owner element.
    EXPECT_EQ(Name(SelectOne(SelectOne(c, "b/@n"), "..")), "b");
}

TEST(XmlSelection, PrefixesComeFromSelectionNamespaces)
{
    auto document = Parse("<a xmlns='urn:d' xmlns:x='urn:x'><x:b/><c/></a>");
    // The value may hold several declarations, separated by any run of spaces and using either
    // quote style. It is read back exactly as given.
    ASSERT_EQ(
        document->setProperty(BStr("SelectionNamespaces"), Variant("xmlns:d='urn:d'  xmlns:y=\"urn:x\"")),
        S_OK);
    // d is bound to the default namespace, so the unprefixed c is matched by d:c.
    EXPECT_EQ(Count(document, "/d:a/y:b"), 1);
    EXPECT_EQ(Count(document, "/d:a/d:c"), 1);
    Variant value;
    document->getProperty(BStr("SelectionNamespaces"), &value);
    EXPECT_EQ(value.asString().str(), "xmlns:d='urn:d'  xmlns:y=\"urn:x\"");
    EXPECT_EQ(document->setProperty(BStr("SelectionLanguage"), Variant("XPath")), S_OK);
    // A declaration with an empty prefix is refused with E_INVALIDARG, as is an unknown property
    // name.
    EXPECT_EQ(document->setProperty(BStr("SelectionNamespaces"), Variant("xmlns:='x'")), E_INVALIDARG);
    EXPECT_EQ(document->setProperty(BStr("NoSuchProperty"), Variant(1)), E_INVALIDARG);
}

TEST(XmlSelection, BadExpressionsFailWithErrorInformation)
{
    auto document = Parse("<a/>");
    // Each of these gives E_FAIL, and the error text quotes it: a syntax error, an undeclared
    // prefix, a result that is not a node set, an empty expression, and unbalanced parentheses.
    for (const char* expression : {"//[", "undeclared:x", "count(/a)", "", "((((((((((("}) {
        error_info::Clear();
        ComPtr<IXMLDOMNodeList> nodes;
        EXPECT_EQ(document->selectNodes(BStr(expression), nodes.put()), E_FAIL) << expression;
        EXPECT_NE(error_info::Take().find(expression), std::string::npos) << expression;
        ComPtr<IXMLDOMNode> node;
        EXPECT_EQ(document->selectSingleNode(BStr(expression), node.put()), E_FAIL) << expression;
    }
    ComPtr<IXMLDOMNode> none;
    // A valid expression that matches nothing gives S_FALSE, not a failure.
    EXPECT_EQ(document->selectSingleNode(BStr("/b"), none.put()), S_FALSE);
}

TEST(XmlSelection, ElementsByTagNameComparesQualifiedNames)
{
    auto document =
        Parse("<xsl:t xmlns:xsl='urn:x'><xsl:value-of/><value-of/><g><xsl:value-of/></g></xsl:t>");
    struct Case {
        const char* name;
        long count;
    };
    // Names compare as written. xsl:value-of matches two elements, value-of only the unprefixed
    // one, and * all five elements, the root included.
    for (Case c : {Case{"xsl:value-of", 2}, Case{"value-of", 1}, Case{"*", 5}, Case{"none", 0}}) {
        ComPtr<IXMLDOMNodeList> list;
        ASSERT_EQ(document->getElementsByTagName(BStr(c.name), list.put()), S_OK);
        long length = -1;
        list->get_length(&length);
        EXPECT_EQ(length, c.count) << c.name;
    }
    ComPtr<IXMLDOMNodeList> fromElement;
    // Called on the root element, the search leaves out the root itself, giving 4.
    Root(document)->getElementsByTagName(BStr("*"), fromElement.put());
    long length = 0;
    fromElement->get_length(&length);
    EXPECT_EQ(length, 4);
}

// Selections convert numbers and text by XPath's rules, not libxml2's.
TEST(XmlSelection, NumberAndStringConversionsFollowXPath)
{
    auto document = Parse("<a><v>1e3</v><v>-</v><v>0.0000001</v><v>2.5</v></a>");
    // Small and large numbers are written without an exponent, and -0 prints as 0. Among the v
    // values, 1e3 and - are NaN, leaving two numeric values, and those NaNs make the sum NaN. 2.5
    // rounds to 3. 1 div 3 prints 16 decimals, 18 characters in all.
    const std::vector<std::pair<std::string, long>> cases{
        {"/a[string(0.0000001) = '0.0000001']", 1},
        {"/a[string(123456789012) = '123456789012']", 1},
        {"/a[concat(1 div 3, '') = '0.3333333333333333']", 1},
        {"/a[string(-0) = '0']", 1},
        {"/a[contains(1 div 10000000, 'e')]", 0},
        {"//v[number(.) = number(.)]", 2},
        {"//v[string(number(.)) = 'NaN']", 2},
        {"//v[round(.) = 3]", 1},
        {"/a[sum(v[position() = 4]) = 2.5]", 1},
        {"/a[string(sum(v)) = 'NaN']", 1},
        {"/a[string-length(1 div 3) = 18]", 1},
        {"//v[normalize-space() = '2.5']", 1},
        {"//v[string() = '-']", 1},
        {"//v[string-length() = 3]", 2},
    };
    for (const auto& [expression, count] : cases) EXPECT_EQ(Count(document, expression), count) << expression;
}

// The XML declaration is a node to the DOM, not to XPath.
TEST(XmlSelection, TheXmlDeclarationIsNoNodeToSelections)
{
    auto document = Parse("<?xml version='1.0'?><!--c--><a/>");
    // The declaration is no XPath node, so the document's only children are the comment and a.
    EXPECT_EQ(Count(document, "/node()"), 2);
    EXPECT_EQ(Count(document, "/processing-instruction()"), 0);
    EXPECT_EQ(Count(document, "/a/preceding-sibling::node()"), 1);
    EXPECT_EQ(Name(SelectOne(document, "/node()[1]")), "#comment");
    ComPtr<IXMLDOMNode> first;
    // The DOM, by contrast, gives the declaration as the first child, a node named xml.
    ASSERT_EQ(document->get_firstChild(first.put()), S_OK);
    BStr name;
    first->get_nodeName(&name);
    EXPECT_EQ(name.str(), "xml");
    EXPECT_EQ(Count(first, "self::node()"), 1);  // the declaration itself as context stays reachable
}
