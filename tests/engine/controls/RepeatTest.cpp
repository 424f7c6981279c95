#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/IXFormsRepeat.h"
#include "host/dom/DomElement.h"
#include "host/events/UserInput.h"
#include "host/page/CHTMLElement.h"
#include "host/page/CHTMLWindow.h"
#include "host/page/PageObjects.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/IXMLDOMNode.h"
#include "tests/engine/framework/FormPage.h"

namespace {

// A model over a list of entries and whatever markup is given after it.
std::string Form(const std::string& entries, const std::string& body)
{
    return R"(<div xmlns:ev="http://www.w3.org/2001/xml-events"><xforms:model id="m"><xforms:instance id="i"><list>)" +
           entries + R"(</list></xforms:instance></xforms:model>)" + body + "</div>";
}

std::string Entries(const std::vector<std::string>& names)
{
    std::string xml;
    for (const std::string& name : names) xml += "<e><name>" + name + "</name></e>";
    return xml;
}

// Page script helpers: the items of a repeat (its children that carry the
// item token) and the text each control with a value element shows.
const char* kHelpers =
    "function items(id){var r=[],c=document.getElementById(id).children;"
    "for(var i=0;i<c.length;i++)if((' '+c[i].className+' ').indexOf(' vq-repeat-item ')>=0)r.push(c[i]);"
    "return r;}"
    "function shown(e){var all=e.getElementsByTagName('*'),r=[];for(var i=0;i<all.length;i++){var v=all[i];"
    "if((' '+v.className+' ').indexOf(' vq-value ')>=0)"
    "r.push((v.tagName=='INPUT'||v.tagName=='TEXTAREA')?v.value:v.innerText);}return r.join(',');}"
    "function texts(id){var r=[],it=items(id);for(var i=0;i<it.length;i++)r.push(shown(it[i]));"
    "return r.join('|');}"
    "function current(id){var r=[],it=items(id);for(var i=0;i<it.length;i++)"
    "if((' '+it[i].className+' ').indexOf(' vq-repeat-index ')>=0)r.push(i+1);return r.join(',');}"
    "function model(){return document.getElementById('m');}"
    "function cycle(){var m=model();m.rebuild();m.recalculate();m.revalidate();m.refresh();}"
    "function doc(){return model().getInstanceDocument('i');}";

std::string Page(FormPage& form, const std::string& code)
{
    std::string result = form.script(std::string(kHelpers) + code);
    form.page().loop().settle();
    return result;
}

std::string Count(FormPage& form, const std::string& id)
{
    return Page(form, "String(items('" + id + "').length)");
}

const std::string kRepeat = R"(<xforms:repeat id="r" nodeset="e">)"
                            R"(<xforms:output ref="name"/><xforms:input ref="name"/></xforms:repeat>)"
                            R"(<xforms:output id="at" value='index("r")'/>)";

TEST(Repeat, OneItemPerNodeWithControlsBoundToItsNode)
{
    FormPage form(Form(Entries({"a", "b", "c"}), kRepeat));
    EXPECT_EQ(Count(form, "r"), "3");
    EXPECT_EQ(Page(form, "texts('r')"), "a,a|b,b|c,c");
    // The first item is current and index() says so.
    EXPECT_EQ(Page(form, "current('r')"), "1");
    EXPECT_EQ(Page(form, "shown(document.getElementById('at'))"), "1");
    // The prototype's controls are gone from the repeat itself: only items.
    EXPECT_EQ(Page(form, "String(document.getElementById('r').children.length)"), "3");
}

TEST(Repeat, ControlInsideAnItemWritesItsOwnNode)
{
    FormPage form(Form(Entries({"a", "b", "c"}), kRepeat));
    Page(form,
         "var inputs=items('r')[1].getElementsByTagName('input');"
         "for(var i=0;i<inputs.length;i++)if(inputs[i].setValue){inputs[i].setValue('B2');break;}");
    EXPECT_EQ(Page(form, "doc().selectSingleNode('/list/e[2]/name').text"), "B2");
    EXPECT_EQ(Page(form, "texts('r')"), "a,a|B2,B2|c,c");
}

TEST(Repeat, FollowsNodesAddedAndRemovedThroughTheInstance)
{
    FormPage form(Form(Entries({"a", "b"}), kRepeat));
    ASSERT_EQ(Count(form, "r"), "2");
    Page(form,
         "var d=doc();for(var i=0;i<2;i++){var e=d.createElement('e'),n=d.createElement('name');"
         "n.text='n'+i;e.appendChild(n);d.documentElement.appendChild(e);}cycle();");
    EXPECT_EQ(Count(form, "r"), "4");
    EXPECT_EQ(Page(form, "texts('r')"), "a,a|b,b|n0,n0|n1,n1");
    // Shrinking: the last items go with their content; the rest keep their
    // nodes.
    Page(form,
         "var d=doc(),l=d.documentElement;l.removeChild(l.selectSingleNode('e[1]'));"
         "l.removeChild(l.selectSingleNode('e[3]'));cycle();");
    EXPECT_EQ(Count(form, "r"), "2");
    EXPECT_EQ(Page(form, "texts('r')"), "b,b|n0,n0");
    EXPECT_EQ(Page(form, "String(document.getElementById('r').getElementsByTagName('*').length > 0)"),
              "true");
    // Down to none: no item, no current item, index 0.
    Page(form,
         "var l=doc().documentElement;while(l.selectSingleNode('e'))l.removeChild(l.selectSingleNode('e'));"
         "cycle();");
    EXPECT_EQ(Count(form, "r"), "0");
    EXPECT_EQ(Page(form, "shown(document.getElementById('at'))"), "0");
}

TEST(Repeat, IndexFollowsTheLastItemWhenTheNodeSetShrinksBelowIt)
{
    FormPage form(Form(Entries({"a", "b", "c"}), R"(<xforms:repeat id="r" nodeset="e" startindex="3">)"
                                                 R"(<xforms:output ref="name"/></xforms:repeat>)"
                                                 R"(<xforms:output id="at" value='index("r")'/>)"));
    ASSERT_EQ(Page(form, "current('r')"), "3");
    Page(form, "var l=doc().documentElement;l.removeChild(l.selectSingleNode('e[3]'));cycle();");
    EXPECT_EQ(Page(form, "current('r')"), "2");
    EXPECT_EQ(Page(form, "shown(document.getElementById('at'))"), "2");
}

struct StartCase {
    const char* startindex;
    const char* current;
};

TEST(Repeat, StartIndexPicksTheFirstCurrentItem)
{
    const StartCase cases[] = {{"2", "2"},  {"0", "1"},    {"-3", "1"}, {"4", "3"},
                               {"99", "3"}, {"1e30", "3"}, {"x", "1"},  {"2.7", "2"}};
    for (const StartCase& c : cases) {
        FormPage form(Form(Entries({"a", "b", "c"}),
                           std::string(R"(<xforms:repeat id="r" nodeset="e" startindex=")") + c.startindex +
                               R"("><xforms:output ref="name"/></xforms:repeat>)"
                               R"(<xforms:output id="at" value='index("r")'/>)"));
        EXPECT_EQ(Page(form, "current('r')"), c.current) << c.startindex;
        EXPECT_EQ(Page(form, "shown(document.getElementById('at'))"), c.current) << c.startindex;
    }
}

TEST(Repeat, NestedRepeatsBindEachInnerItemToItsOwnNode)
{
    const std::string data = "<g><n>1</n><n>2</n></g><g><n>3</n></g><g/>";
    const std::string body = R"(<xforms:repeat id="outer" nodeset="g"><xforms:repeat id="inner" nodeset="n">)"
                             R"(<xforms:output ref="."/></xforms:repeat></xforms:repeat>)"
                             R"(<xforms:output id="at" value='concat(index("outer"),":",index("inner"))'/>)";
    FormPage form("<div><xforms:model id=\"m\"><xforms:instance id=\"i\"><list>" + data +
                  "</list></xforms:instance></xforms:model>" + body + "</div>");
    EXPECT_EQ(Count(form, "outer"), "3");
    const std::string perGroup =
        Page(form,
             "var r=[],it=items('outer');for(var i=0;i<it.length;i++){var inner=it[i].children[0];"
             "var s=[];for(var j=0;j<inner.children.length;j++)s.push(shown(inner.children[j]));"
             "r.push(s.join(','));}r.join('|')");
    EXPECT_EQ(perGroup, "1,2|3|");
    // Only the inner repeat of the current outer item keeps the shared index
    // object; the first outer item and its first inner item are current.
    EXPECT_EQ(Page(form, "current('outer')"), "1");
    EXPECT_EQ(Page(form, "shown(document.getElementById('at'))"), "1:1");
    // A node added to the second group shows up there only.
    Page(form,
         "var d=doc(),g=d.documentElement.selectSingleNode('g[2]'),n=d.createElement('n');n.text='4';"
         "g.appendChild(n);cycle();");
    const std::string after =
        Page(form,
             "var r=[],it=items('outer');for(var i=0;i<it.length;i++){var inner=it[i].children[0];"
             "var s=[];for(var j=0;j<inner.children.length;j++)s.push(shown(inner.children[j]));"
             "r.push(s.join(','));}r.join('|')");
    EXPECT_EQ(after, "1,2|3,4|");
}

TEST(Repeat, ItemsCarryTheStateTokensOfTheirNodes)
{
    const std::string model = R"(<div><xforms:model id="m"><xforms:instance id="i"><list>)" +
                              Entries({"a", "b"}) +
                              R"(</list></xforms:instance><xforms:bind nodeset="e[2]" readonly='true()'/>)"
                              R"(</xforms:model>)" +
                              kRepeat + "</div>";
    FormPage form(model);
    EXPECT_EQ(Page(form, "items('r')[0].className.indexOf('vq-readwrite')>=0"), "true");
    EXPECT_EQ(Page(form, "items('r')[1].className.indexOf('vq-readonly')>=0"), "true");
    EXPECT_EQ(Page(form, "items('r')[1].className.indexOf('vq-repeat-item')>=0"), "true");
}

struct SetIndexCase {
    const char* index;
    const char* current;
    const char* scrolled;  // the scroll event the repeat heard, if any
};

// setindex moves the current item; out of range it tells the repeat and
// stays on an item: below 1 the first, past the end the last.
TEST(Repeat, SetIndexMovesTheCurrentItem)
{
    const SetIndexCase cases[] = {
        {"2", "2", ""},
        {"3", "3", ""},
        {"0", "1", "xforms-scroll-first"},
        {"-5", "1", "xforms-scroll-first"},
        {"100", "3", "xforms-scroll-last"},
        {"99999999999", "3", "xforms-scroll-last"},
        {"'x'", "2", ""},
        {"2.9", "2", ""},
    };
    for (const SetIndexCase& c : cases) {
        FormPage form(Form(Entries({"a", "b", "c"}),
                           std::string(R"(<xforms:repeat id="r" nodeset="e" startindex="2">)"
                                       R"(<xforms:output ref="name"/></xforms:repeat>)"
                                       R"(<xforms:output id="at" value='index("r")'/>)"
                                       R"(<xforms:trigger id="t"><xforms:label>go</xforms:label>)"
                                       R"(<xforms:setindex ev:event="DOMActivate" repeat="r" index=")") +
                               c.index + R"("/></xforms:trigger>)"));
        Page(form,
             "window.heard='';var r=document.getElementById('r');"
             "r.addEventListener('xforms-scroll-first',function(){heard+='xforms-scroll-first';},false);"
             "r.addEventListener('xforms-scroll-last',function(){heard+='xforms-scroll-last';},false);"
             "document.getElementById('t').dispatchXFormsEvent('DOMActivate')");
        EXPECT_EQ(Page(form, "current('r')"), c.current) << c.index;
        EXPECT_EQ(Page(form, "shown(document.getElementById('at'))"), c.current) << c.index;
        EXPECT_EQ(Page(form, "heard"), c.scrolled) << c.index;
    }
}

TEST(Repeat, SetIndexOnAnUnknownRepeatIsABindingException)
{
    FormPage form(
        Form(Entries({"a"}), kRepeat + R"(<xforms:trigger id="t"><xforms:label>go</xforms:label>)"
                                       R"(<xforms:setindex ev:event="DOMActivate" repeat="nope" index="1"/>)"
                                       R"(</xforms:trigger>)"));
    Page(form, "document.getElementById('t').dispatchXFormsEvent('DOMActivate')");
    bool raised = false;
    for (const std::string& line : form.report("events"))
        if (line.find("xforms-binding-exception") != std::string::npos) raised = true;
    EXPECT_TRUE(raised);
    EXPECT_EQ(Page(form, "current('r')"), "1");
}

// The seam insert and delete use: after an insert the item of the new node
// is current; before the last node goes, the index steps back from it, and
// with the only node going there is no current item.
// Insert and delete actions move the index through the repeats of their
// model: the inserted entry's item becomes current; deleting the current last
// entry steps the index back.
TEST(Repeat, InsertAndDeleteActionsMoveTheIndex)
{
    FormPage form(Form(
        Entries({"a", "b", "c"}),
        kRepeat + R"(<xforms:trigger id="add"><xforms:label>Add</xforms:label>)"
                  R"(<xforms:insert ev:event="DOMActivate" nodeset="e" at="1" position="after"/>)"
                  R"(</xforms:trigger><xforms:trigger id="drop"><xforms:label>Drop</xforms:label>)"
                  R"x(<xforms:delete ev:event="DOMActivate" nodeset="e" at="last()"/></xforms:trigger>)x"));
    auto activate = [&](const std::string& id) {
        Page(form, "document.getElementById('" + id + "').dispatchXFormsEvent('DOMActivate')");
        return Page(form, "String(items('r').length)+':'+current('r')");
    };
    EXPECT_EQ(activate("add"), "4:2");
    EXPECT_EQ(activate("drop"), "3:2");
    EXPECT_EQ(activate("drop"), "2:2");
    EXPECT_EQ(activate("drop"), "1:1");
}

TEST(Repeat, IndexAdjustsAroundInsertAndDelete)
{
    FormPage form(Form(Entries({"a", "b", "c"}), kRepeat));
    ComPtr<IXFormsRepeat> repeat = form.behavior<IXFormsRepeat>("r");
    ASSERT_TRUE(repeat);
    ComPtr<IXFormsIndex> index;
    ASSERT_EQ(repeat->GetIndexObject(index.put()), S_OK);
    ASSERT_TRUE(index);
    auto node = [&](const std::string& path) {
        form.script("window.picked=doc().selectSingleNode('" + path + "')");
        ComPtr<IXMLDOMNode> found;
        Variant value;
        form.page().windowObject().execScript(BStr("picked"), BStr("JavaScript"), &value);
        if (value.type() == VT_DISPATCH && value.asDispatch())
            found = ComPtr<IDispatch>(value.asDispatch()).query<IXMLDOMNode>();
        return found;
    };
    auto at = [&] {
        std::int32_t n = -1;
        index->GetIndex(&n);
        return n;
    };
    VARIANT_BOOL skip = VARIANT_TRUE;
    // A new fourth entry, then the seam: the fourth item appears and is current.
    Page(form,
         "var d=doc(),e=d.createElement('e'),n=d.createElement('name');n.text='d';e.appendChild(n);"
         "d.documentElement.appendChild(e);");
    ComPtr<IXMLDOMNode> fourth = node("/list/e[4]");
    ASSERT_TRUE(fourth);
    EXPECT_EQ(repeat->AdjustIndexAfterInsert(fourth.get(), &skip), S_OK);
    EXPECT_FALSE(IsTrue(skip));
    form.page().loop().settle();
    EXPECT_EQ(at(), 4);
    EXPECT_EQ(Page(form, "current('r')"), "4");
    // The node inside an entry counts for its entry: inserting a name into the
    // second entry makes the second item current.
    EXPECT_EQ(repeat->AdjustIndexAfterInsert(node("/list/e[2]").get(), &skip), S_OK);
    EXPECT_EQ(at(), 2);
    // Deleting the last entry while it is current: the index steps back.
    repeat->AdjustIndexAfterInsert(node("/list/e[4]").get(), &skip);
    ASSERT_EQ(at(), 4);
    EXPECT_EQ(repeat->AdjustIndexBeforeDelete(node("/list/e[4]").get(), &skip), S_OK);
    EXPECT_EQ(at(), 3);
    // Deleting an entry that is not the last leaves the index alone.
    repeat->AdjustIndexBeforeDelete(node("/list/e[1]").get(), &skip);
    EXPECT_EQ(at(), 3);
    // Down to one entry: deleting it leaves no current item.
    Page(form,
         "var "
         "l=doc().documentElement;while(l.selectNodes('e').length>1)l.removeChild(l.selectSingleNode('e'));"
         "cycle();");
    ASSERT_EQ(Count(form, "r"), "1");
    // As a delete action does it: inside one deferred update, the seam, then
    // the removal.
    form.script("model().DeferredAction(true)");
    repeat->AdjustIndexBeforeDelete(node("/list/e[1]").get(), &skip);
    EXPECT_EQ(at(), 0);
    Page(form,
         "var l=doc().documentElement;l.removeChild(l.selectSingleNode('e'));model().DeferredAction(false);"
         "cycle();");
    EXPECT_EQ(Count(form, "r"), "0");
    EXPECT_EQ(at(), 0);
    EXPECT_EQ(Page(form, "shown(document.getElementById('at'))"), "0");
}

// Moving the focus into a control of an item makes that item current, and
// with it the items enclosing it in the outer repeats; the repeats inside an
// item that becomes current start again at their first item. index() follows.
TEST(Repeat, FocusInsideAnItemMakesItCurrent)
{
    const std::string data = "<g><n>1</n><n>2</n></g><g><n>3</n><n>4</n></g><g><n>5</n></g>";
    const std::string body =
        R"(<xforms:repeat id="outer" nodeset="g"><xforms:input ref="n[1]"/>)"
        R"(<xforms:repeat id="inner" nodeset="n"><xforms:input ref="."/></xforms:repeat>)"
        R"(</xforms:repeat>)"
        R"(<xforms:output id="at" value='concat(index("outer"),":",index("inner"))'/>)";
    FormPage form("<div><xforms:model id=\"m\"><xforms:instance id=\"i\"><list>" + data +
                  "</list></xforms:instance></xforms:model>" + body + "</div>");
    ASSERT_EQ(Page(form, "shown(document.getElementById('at'))"), "1:1");
    // The text field of the inner item `inner` (from 0) of the outer item
    // `outer`, or of the outer item itself with inner -1.
    auto focus = [&](int outer, int inner) {
        const std::string in = "items('outer')[" + std::to_string(outer) + "]";
        const std::string scope =
            inner < 0 ? in : in + ".children[1].children[" + std::to_string(inner) + "]";
        Page(form, "var f=" + scope + ".getElementsByTagName('input')[0];f.id='focused';");
        DomElement* field = form.page().document().getElementById("focused");
        EXPECT_NE(field, nullptr);
        if (field) UserInput(form.page()).focus(*form.page().objects().elementObject(*field));
        form.page().loop().settle();
        Page(form, "document.getElementById('focused').id=''");
        return Page(form, "current('outer')+'/'+shown(document.getElementById('at'))");
    };
    EXPECT_EQ(focus(1, 1), "2/2:2");
    EXPECT_EQ(focus(1, 0), "2/2:1");
    // A control of the outer item outside the inner repeat: the outer item
    // becomes current and its inner repeat starts at its first item.
    EXPECT_EQ(focus(2, -1), "3/3:1");
    EXPECT_EQ(focus(0, 1), "1/1:2");
    EXPECT_EQ(focus(1, -1), "2/2:1");
}

}  // namespace
