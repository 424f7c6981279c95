/*
 * Exercises the COM objects over a loaded page's DOM: one object per node, prefixed elements,
 * removing and reinserting nodes, objects that outlive their page, insertAdjacentHTML, outerHTML
 * and innerHTML, attribute collections, inline and runtime style, document lookups and creation,
 * and form control values. Each test loads its own LoadedPage. Many results are checked both
 * through the COM interfaces and through loaded.page->document(), the DOM tree beneath them, so
 * the two views must agree.
 */
#include <gtest/gtest.h>

#include "host/dom/DomElement.h"
#include "host/page/CHTMLDocument.h"
#include "platform/browser/IHTMLAttributeCollection.h"
#include "platform/browser/IHTMLDOMAttribute.h"
#include "platform/browser/IHTMLDOMNode.h"
#include "platform/browser/IHTMLDocument2.h"
#include "platform/browser/IHTMLDocument3.h"
#include "platform/browser/IHTMLElement2.h"
#include "platform/browser/IHTMLElementCollection.h"
#include "platform/browser/IHTMLStyle.h"
#include "tests/host/page/PageTestSupport.h"

namespace {

// The body declares the xf and ev prefixes, so x is a prefixed element with a prefixed attribute.
// d has two children for removal and child navigation, and empty starts with no children for
// insertion.
constexpr std::string_view kPage =
    R"(<html><body xmlns:xf="http://www.w3.org/2002/xforms" xmlns:ev="urn:events">)"
    R"(<div id="d" class="a b"><span id="s">one</span><b id="t">two</b></div>)"
    R"(<xf:input id="x" ev:event="click" ref="a/b"></xf:input><p id="empty"></p></body></html>)";

// Reads the serialized body straight from the DOM, not through the COM layer.
std::string BodyHTML(LoadedPage& loaded)
{
    return loaded.page->document().body()->innerHTML();
}

TEST(PageObjectsTest, EachNodeIsReachedThroughOneObjectAndTagNamesFollowTheirKind)
{
    LoadedPage loaded(kPage);
    // Two lookups of d give one identity, and d's firstChild is the same object that lookup by id
    // gives for s.
    EXPECT_EQ(IdentityOf(loaded.element("d")).get(), IdentityOf(loaded.element("d")).get());
    ComPtr<IHTMLDOMNode> first;
    loaded.element("d").query<IHTMLDOMNode>()->get_firstChild(first.put());
    EXPECT_EQ(IdentityOf(first).get(), IdentityOf(loaded.element("s")).get());
    EXPECT_EQ(PropertyText(loaded.element("d").get(), "tagName"), "DIV");
    // An HTML element reports an upper-case tagName. The prefixed x reports its local name in
    // lower case, and scopeName gives its prefix.
    EXPECT_EQ(PropertyText(loaded.element("x").get(), "tagName"), "input");
    EXPECT_EQ(PropertyText(loaded.element("x").get(), "scopeName"), "xf");
    BStr outer;
    loaded.element("x")->get_outerHTML(&outer);
    // A prefixed element's outerHTML begins with an xml:namespace declaration for that prefix.
    EXPECT_EQ(outer.str().rfind(R"(<?xml:namespace prefix = xf ns = "http://www.w3.org/2002/xforms" />)", 0),
              0u);
}

TEST(PageObjectsTest, ARemovedElementLivesWhileHeldAndCanBeInsertedAgain)
{
    LoadedPage loaded(kPage);
    ComPtr<IHTMLDOMNode> span = loaded.element("s").query<IHTMLDOMNode>();
    ComPtr<IHTMLDOMNode> removed;
    // removeNode(true) takes span out with its subtree. The held pointer keeps it alive, so its
    // text still reads "one" after the body has lost it.
    ASSERT_EQ(span->removeNode(VARIANT_TRUE, removed.put()), S_OK);
    EXPECT_EQ(BodyHTML(loaded).find("one"), std::string::npos);
    EXPECT_EQ(PropertyText(span.get(), "innerText"), "one");

    ComPtr<IHTMLDOMNode> added;
    // The detached span is reinserted as the same node under empty.
    ASSERT_EQ(loaded.element("empty").query<IHTMLDOMNode>()->appendChild(span.get(), added.put()), S_OK);
    EXPECT_NE(BodyHTML(loaded).find(R"(<p id="empty"><span id="s">one</span></p>)"), std::string::npos);

    ComPtr<IHTMLDOMNode> intoItself;
    // empty is now span's parent, so putting it under span would make a cycle; E_INVALIDARG.
    EXPECT_EQ(span->appendChild(loaded.element("empty").query<IHTMLDOMNode>().get(), intoItself.put()),
              E_INVALIDARG);
}

TEST(PageObjectsTest, RemoveNodeWithoutDeepLeavesTheChildrenInPlace)
{
    LoadedPage loaded(kPage);
    ComPtr<IHTMLDOMNode> removed;
    // removeNode(false) removes only d, and its children take its place, so the body begins with
    // span and b.
    loaded.element("d").query<IHTMLDOMNode>()->removeNode(VARIANT_FALSE, removed.put());
    EXPECT_EQ(BodyHTML(loaded).rfind(R"(<span id="s">one</span><b id="t">two</b>)", 0), 0u);
}

TEST(PageObjectsTest, ObjectsOutlivingTheirPageFailInsteadOfReachingFreedNodes)
{
    auto loaded = std::make_unique<LoadedPage>(kPage);
    ComPtr<IHTMLElement> element = loaded->element("d");
    ComPtr<IHTMLStyle> style;
    element->get_style(style.put());
    // Once the page is destroyed, the element and style held from it answer E_UNEXPECTED instead
    // of reaching freed nodes.
    loaded.reset();
    BStr tag;
    EXPECT_EQ(element->get_tagName(&tag), E_UNEXPECTED);
    BStr text;
    EXPECT_EQ(style->get_cssText(&text), E_UNEXPECTED);
}

struct AdjacentCase {
    const char* where;
    const char* expected;
};

TEST(PageObjectsTest, InsertAdjacentHTMLPutsMarkupAtEachOfTheFourPositions)
{
    // "BeforeEnd" shows position names are matched without regard to case. afterBegin and
    // beforeEnd give the same markup only because empty has no children. Every case loads a fresh
    // page.
    const AdjacentCase cases[] = {
        {"beforeBegin", R"(<i></i><p id="empty"></p>)"},
        {"afterBegin", R"(<p id="empty"><i></i></p>)"},
        {"BeforeEnd", R"(<p id="empty"><i></i></p>)"},
        {"afterEnd", R"(<p id="empty"></p><i></i>)"},
    };
    for (const AdjacentCase& test : cases) {
        LoadedPage loaded(kPage);
        ASSERT_EQ(loaded.element("empty")->insertAdjacentHTML(BStr(test.where), BStr("<i></i>")), S_OK)
            << test.where;
        EXPECT_NE(BodyHTML(loaded).find(test.expected), std::string::npos) << test.where;
    }
    LoadedPage loaded(kPage);
    // An unknown position name is rejected.
    EXPECT_EQ(loaded.element("empty")->insertAdjacentHTML(BStr("middle"), BStr("<i></i>")), E_INVALIDARG);
}

TEST(PageObjectsTest, OuterHTMLSetToNothingRemovesTheElementAndInnerHTMLReplacesContent)
{
    LoadedPage loaded(kPage);
    // Setting outerHTML to an empty string removes t from the DOM tree itself.
    ASSERT_EQ(loaded.element("t")->put_outerHTML(BStr("")), S_OK);
    EXPECT_EQ(loaded.page->document().getElementById("t"), nullptr);
    ASSERT_EQ(loaded.element("d")->put_innerHTML(BStr("<em id=e>new</em>")), S_OK);
    // The unquoted id in the new markup comes back quoted when innerHTML is serialized.
    EXPECT_EQ(PropertyText(loaded.element("d").get(), "innerHTML"), R"(<em id="e">new</em>)");
}

TEST(PageObjectsTest, AttributesKeepPrefixedNamesInOrderAndReportWhetherTheyAreSet)
{
    LoadedPage loaded(kPage);
    ComPtr<IDispatch> attributes;
    loaded.element("x").query<IHTMLDOMNode>()->get_attributes(attributes.put());
    ComPtr<IHTMLAttributeCollection> collection = attributes.query<IHTMLAttributeCollection>();
    std::int32_t length = 0;
    collection->get_length(&length);
    // x carries id, ev:event and ref, so 3, with the prefixed name kept intact.
    EXPECT_EQ(length, 3);
    ComPtr<IHTMLDOMAttribute> event;
    ASSERT_EQ(collection->getNamedItem(BStr("ev:event"), event.put()), S_OK);
    VARIANT_BOOL specified = VARIANT_FALSE;
    event->get_specified(&specified);
    EXPECT_EQ(specified, VARIANT_TRUE);
    EXPECT_EQ(PropertyText(event.get(), "nodeValue"), "click");
    ComPtr<IHTMLDOMAttribute> missing;
    // For an absent attribute the collection returns S_FALSE, and getAttribute gives a VT_NULL
    // value.
    EXPECT_EQ(collection->getNamedItem(BStr("bind"), missing.put()), S_FALSE);
    Variant value;
    loaded.element("x")->getAttribute(BStr("bind"), 0, &value);
    EXPECT_EQ(value.type(), VT_NULL);
}

TEST(PageObjectsTest, StyleLivesInTheStyleAttributeAndRuntimeStyleIsReportedToTheChangeLog)
{
    LoadedPage loaded(kPage);
    ComPtr<IHTMLStyle> style;
    loaded.element("d")->get_style(style.put());
    // The number 40.0 is written as "40px". whiteSpace is set by name through IDispatch, and both
    // end up in the style attribute in the order they were set.
    style->put_height(Variant(40.0));
    InvokeByName(style.get(), "whiteSpace", DISPATCH_PROPERTYPUT, {Variant("nowrap")}, nullptr);
    EXPECT_EQ(loaded.page->document().getElementById("d")->getAttribute("style"),
              "height: 40px; white-space: nowrap");
    EXPECT_EQ(PropertyText(style.get(), "pixelHeight"), "40");
    std::int32_t height = 0;
    // offsetHeight follows the inline height.
    loaded.element("d")->get_offsetHeight(&height);
    EXPECT_EQ(height, 40);

    // Draining the log first means the read below sees only the runtime style change.
    loaded.page->document().changeLog().takeEntries();
    ComPtr<IHTMLStyle> runtime;
    loaded.element("d").query<IHTMLElement2>()->get_runtimeStyle(runtime.put());
    // runtimeStyle is kept out of the style attribute and goes to the change log as one
    // RuntimeStyleSet entry holding its css text.
    runtime->put_display(BStr("none"));
    const auto entries = loaded.page->document().changeLog().takeEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, DomChangeKind::RuntimeStyleSet);
    EXPECT_EQ(entries[0].value, "display: none");
    // An empty value clears the runtime property again.
    runtime->put_display(BStr(""));
    BStr display;
    runtime->get_display(&display);
    EXPECT_EQ(display.str(), "");
}

TEST(PageObjectsTest, TheDocumentFindsElementsMakesNewOnesAndNeverRepeatsAUniqueID)
{
    LoadedPage loaded(kPage);
    CHTMLDocument& document = loaded.page->htmlDocument();
    BStr first, second;
    document.get_uniqueID(&first);
    document.get_uniqueID(&second);
    // The document gives a new uniqueID on each read, while one element's uniqueID stays the same
    // across reads.
    EXPECT_NE(first.str(), second.str());
    EXPECT_EQ(PropertyText(loaded.element("d").get(), "uniqueID"),
              PropertyText(loaded.element("d").get(), "uniqueID"));

    ComPtr<IHTMLElementCollection> all;
    document.get_all(all.put());
    std::int32_t count = 0;
    all->get_length(&count);
    // html, body, d, s, t, x and empty make 7. In that order x sits at index 5.
    EXPECT_EQ(count, 7);
    std::int32_t index = 0;
    loaded.element("x")->get_sourceIndex(&index);
    EXPECT_EQ(index, 5);

    ComPtr<IHTMLElement> created;
    // The xf prefix is resolved through the page's declarations, so tagName is the local name and
    // tagUrn the namespace. A name containing a space is rejected.
    ASSERT_EQ(document.createElement(BStr("xf:output"), created.put()), S_OK);
    EXPECT_EQ(PropertyText(created.get(), "tagName"), "output");
    EXPECT_EQ(PropertyText(created.get(), "tagUrn"), "http://www.w3.org/2002/xforms");
    EXPECT_EQ(document.createElement(BStr("a b"), created.put()), E_INVALIDARG);
}

TEST(PageObjectsTest, FormControlsKeepTheirValuesInAttributesAChangeLogCanMirror)
{
    LoadedPage loaded(
        R"(<input id="i" value="a"><textarea id="t">x</textarea>)"
        R"(<select id="s"><option value="1">one</option><option id="o2">two</option></select>)");
    // Values are set by property name through IDispatch.
    InvokeByName(loaded.element("i").get(), "value", DISPATCH_PROPERTYPUT, {Variant("typed")}, nullptr);
    InvokeByName(loaded.element("t").get(), "value", DISPATCH_PROPERTYPUT, {Variant("long text")}, nullptr);
    InvokeByName(loaded.element("s").get(), "value", DISPATCH_PROPERTYPUT, {Variant("two")}, nullptr);
    EXPECT_EQ(PropertyText(loaded.element("i").get(), "value"), "typed");
    EXPECT_EQ(PropertyText(loaded.element("t").get(), "value"), "long text");
    // Option o2 has no value attribute, so "two" matches its text, and selectedIndex becomes 1.
    EXPECT_EQ(PropertyText(loaded.element("s").get(), "selectedIndex"), "1");
    EXPECT_EQ(PropertyText(loaded.element("o2").get(), "selected"), "true");
    EXPECT_EQ(PropertyText(loaded.element("s").get(), "type"), "select-one");
    // The typed value is stored in the input's value attribute in the DOM, where a change log can
    // mirror it.
    EXPECT_EQ(loaded.page->document().getElementById("i")->getAttribute("value"), "typed");
}

}  // namespace
