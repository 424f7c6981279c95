#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/controls/IXFormsSelectItem.h"
#include "engine/controls/IXFormsSelectMany.h"
#include "engine/controls/IXFormsSelectOne.h"
#include "host/dom/DomElement.h"
#include "host/events/UserInput.h"
#include "host/page/CHTMLElement.h"
#include "host/page/PageObjects.h"
#include "platform/com/Variant.h"
#include "platform/xml/dom/IXMLDOMNode.h"
#include "tests/engine/framework/FormPage.h"

namespace {

// A form over a pizza order with the controls given.
std::string Form(const std::string& instance, const std::string& controls, const std::string& binds = "")
{
    return R"(<div><xforms:model id="m"><xforms:instance id="i">)" + instance + "</xforms:instance>" + binds +
           "</xforms:model>" + controls + "</div>";
}

const std::string kOrder =
    R"(<order size="m"><size>m</size><toppings>olive</toppings><box><paper/></box></order>)";

// Items with the values and labels given: "s:Small" is value s, label Small.
std::string Items(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items) {
        const std::string value = item.substr(0, item.find(':'));
        const std::string label = item.substr(item.find(':') + 1);
        text += "<xforms:item id='i-" + value + "'><xforms:label>" + label + "</xforms:label><xforms:value>" +
                value + "</xforms:value></xforms:item>";
    }
    return text;
}

std::string Instance(FormPage& form)
{
    std::string text;
    for (const std::string& line : form.report("instance")) text += line;
    return text;
}

// The events in the log since `from`, as "type at target".
std::vector<std::string> EventsSince(FormPage& form, std::size_t from, const std::string& prefix = "xforms-")
{
    std::vector<std::string> events;
    const std::vector<std::string> lines = form.report("events");
    for (std::size_t i = from; i < lines.size(); ++i) {
        const std::string type = lines[i].substr(0, lines[i].find('\t'));
        const std::string rest = lines[i].substr(lines[i].find('\t') + 1);
        if (type.rfind(prefix, 0) == 0) events.push_back(type + " at " + rest.substr(0, rest.find('\t')));
    }
    return events;
}

std::string ClassOf(FormPage& form, const std::string& id)
{
    return form.script("document.getElementById('" + id + "').className");
}

bool Has(const std::string& classes, const std::string& token)
{
    return (" " + classes + " ").find(" " + token + " ") != std::string::npos;
}

// The list box of a control: its options' labels and which the renderer
// marked selected.
std::string ListOf(FormPage& form, const std::string& id)
{
    return form.script(
        "(function(){var s=document.getElementById('" + id +
        "').renderValueElement.firstChild;var o=s.getElementsByTagName('option');var r=[];"
        "for(var i=0;i<o.length;i++)r.push(o[i].innerText+(o[i].getAttribute('selected')?'*':''));"
        "return s.tagName+':'+r.join(',');})()");
}

// Chooses the options with these labels in the control's list box, as a user does.
void Choose(FormPage& form, const std::string& id, const std::vector<std::string>& labels)
{
    form.script("document.getElementById('" + id + "').renderValueElement.firstChild.id='" + id + "-list'");
    DomElement* list = form.page().document().getElementById(id + "-list");
    ASSERT_NE(list, nullptr) << id;
    std::vector<DomElement*> chosen;
    for (DomElement* option : list->getElementsByTagName("option"))
        for (const std::string& label : labels)
            if (option->innerText() == label) chosen.push_back(option);
    ASSERT_EQ(chosen.size(), labels.size()) << id;
    UserInput(form.page()).chooseOptions(*form.page().objects().elementObject(*list), chosen);
}

ComPtr<IXFormsSelectItem> Item(FormPage& form, const std::string& id)
{
    ComPtr<IXFormsSelectItem> item = form.behavior<IXFormsSelectItem>(id);
    EXPECT_TRUE(item) << id;
    return item;
}

Variant ItemArray(FormPage& form, const std::vector<std::string>& ids)
{
    std::vector<Variant> items;
    for (const std::string& id : ids) items.emplace_back(form.element(id).query<IDispatch>());
    return Variant::Array(std::move(items));
}

bool IsSelected(IXFormsAbstractSelect* control, IXFormsSelectItem* item)
{
    VARIANT_BOOL selected = VARIANT_FALSE;
    EXPECT_EQ(control->isSelected(item, &selected), S_OK);
    return IsTrue(selected);
}

// Choosing in the list box writes the item's value to an element or an
// attribute, and the items raise select and deselect as the choice moves.
TEST(SelectionValues, ChoosingAnItemWritesItsValueAndRaisesSelectAndDeselect)
{
    struct Case {
        const char* control;
        const char* ref;
        std::vector<std::string> chosen;
        const char* written;  // instance text that must appear
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"select1",
         "size",
         {"Large"},
         "<size>l</size>",
         {"xforms-deselect at i-m", "xforms-select at i-l", "xforms-value-changed at c"}},
        {"select1",
         "@size",
         {"Small"},
         R"(size="s")",
         {"xforms-deselect at i-m", "xforms-select at i-s", "xforms-value-changed at c"}},
        {"select",
         "size",
         {"Small", "Large"},
         "<size>s l</size>",
         {"xforms-deselect at i-m", "xforms-select at i-s", "xforms-select at i-l",
          "xforms-value-changed at c"}},
        {"select", "@size", {}, R"(size="")", {"xforms-deselect at i-m", "xforms-value-changed at c"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.control) + " " + test.ref);
        FormPage form(Form(kOrder, std::string("<xforms:") + test.control + " id='c' ref='" + test.ref +
                                       "'><xforms:label>Size</xforms:label>" +
                                       Items({"s:Small", "m:Medium", "l:Large"}) +
                                       "</xforms:" + test.control + ">"));
        EXPECT_EQ(ListOf(form, "c"), "SELECT:Small,Medium*,Large");
        EXPECT_TRUE(IsTrue([&] {
            VARIANT_BOOL selected = VARIANT_FALSE;
            Item(form, "i-m")->get_selected(&selected);
            return selected;
        }()));
        const std::size_t before = form.report("events").size();
        Choose(form, "c", test.chosen);
        EXPECT_NE(Instance(form).find(test.written), std::string::npos) << Instance(form);
        std::vector<std::string> events;
        for (const std::string& event : EventsSince(form, before))
            if (event.find("select at") != std::string::npos ||
                event.find("value-changed") != std::string::npos)
                events.push_back(event);
        // The renderer's redraw raises select and deselect after the write.
        std::vector<std::string> sorted = events;
        std::vector<std::string> expected = test.events;
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected) << testing::PrintToString(events);
        // A closed selection with no item chosen is out of range.
        EXPECT_EQ(Has(ClassOf(form, "c"), "vq-out-of-range"), test.chosen.empty()) << ClassOf(form, "c");
    }
}

// The value list of select: tokens split at any run of blanks, each value
// written once, and an exact match of the whole token.
TEST(SelectionValues, SelectValueListIsTokenizedAndWrittenOnce)
{
    FormPage form(
        Form(R"(<order><t>a&#9;b  c</t><u>x</u><v/></order>)",
             "<xforms:select id='c' ref='t'>" + Items({"a:A", "b:B", "c:C"}) +
                 "<xforms:item id='i-ab'><xforms:label>AB</xforms:label><xforms:value>a b</xforms:value>"
                 "</xforms:item></xforms:select>"
                 "<xforms:select id='w' ref='u'><xforms:item id='w-a'><xforms:label>A</xforms:label>"
                 "<xforms:value>a</xforms:value></xforms:item><xforms:item id='w-b'><xforms:label>B"
                 "</xforms:label><xforms:value>b</xforms:value></xforms:item></xforms:select>"
                 "<xforms:select1 id='e' ref='v'><xforms:item id='e-empty'><xforms:label>none"
                 "</xforms:label><xforms:value></xforms:value></xforms:item><xforms:item id='e-x'>"
                 "<xforms:label>X</xforms:label><xforms:value>x</xforms:value></xforms:item>"
                 "</xforms:select1>"));
    ComPtr<IXFormsSelectMany> select = form.behavior<IXFormsSelectMany>("c");
    ASSERT_TRUE(select);
    for (const char* id : {"i-a", "i-b", "i-c"})
        EXPECT_TRUE(IsSelected(select.get(), Item(form, id).get())) << id;
    EXPECT_FALSE(IsSelected(select.get(), Item(form, "i-ab").get()));
    EXPECT_EQ(ListOf(form, "c"), "SELECT:A*,B*,C*,AB");

    // An empty select1 node matches the item with the empty value only.
    ComPtr<IXFormsSelectOne> empty = form.behavior<IXFormsSelectOne>("e");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(IsSelected(empty.get(), Item(form, "e-empty").get()));
    EXPECT_FALSE(IsSelected(empty.get(), Item(form, "e-x").get()));

    ComPtr<IXFormsSelectMany> writer = form.behavior<IXFormsSelectMany>("w");
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->selectItems(ItemArray(form, {"w-a", "w-b", "w-a"})), S_OK);
    EXPECT_NE(Instance(form).find("<u>a b</u>"), std::string::npos) << Instance(form);
    // Elements that are no items are passed over.
    std::vector<Variant> mixed = {Variant(BStr("w-b")), Variant(form.element("w-b").query<IDispatch>())};
    EXPECT_EQ(writer->selectItems(Variant::Array(mixed)), S_OK);
    EXPECT_NE(Instance(form).find("<u>b</u>"), std::string::npos) << Instance(form);
    EXPECT_EQ(writer->selectItems(ItemArray(form, {})), S_OK);
    EXPECT_NE(Instance(form).find("<u></u>"), std::string::npos) << Instance(form);
}

// A value no item has puts a closed selection out of range; an open one
// stays in range. "restricted" reads the selection attribute exactly.
TEST(SelectionValues, ValueOutsideTheItemsIsOutOfRangeUnlessTheSelectionIsOpen)
{
    struct Case {
        const char* control;
        const char* selection;  // attribute text, or null for none
        bool restricted;
    };
    const std::vector<Case> cases = {
        {"select1", nullptr, true}, {"select1", "open", false}, {"select1", "Open", true},
        {"select", "closed", true}, {"select", "open", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.control) + " " + (test.selection ? test.selection : "(none)"));
        const std::string selection =
            test.selection ? std::string(" selection='") + test.selection + "'" : "";
        FormPage form(Form(R"(<order><size>xl</size></order>)",
                           std::string("<xforms:") + test.control + " id='c' ref='size'" + selection + ">" +
                               Items({"s:Small", "m:Medium"}) + "</xforms:" + test.control + ">"));
        ComPtr<IXFormsAbstractSelect> select = form.behavior<IXFormsAbstractSelect>("c");
        ASSERT_TRUE(select);
        VARIANT_BOOL restricted = VARIANT_FALSE;
        EXPECT_EQ(select->get_restricted(&restricted), S_OK);
        EXPECT_EQ(IsTrue(restricted), test.restricted);
        EXPECT_EQ(Has(ClassOf(form, "c"), "vq-out-of-range"), test.restricted) << ClassOf(form, "c");
        EXPECT_EQ(ListOf(form, "c"), "SELECT:Small,Medium");
        // Choosing an item brings a closed selection back into range.
        Choose(form, "c", {"Medium"});
        EXPECT_TRUE(Has(ClassOf(form, "c"), "vq-in-range")) << ClassOf(form, "c");
        EXPECT_NE(Instance(form).find("<size>m</size>"), std::string::npos) << Instance(form);
    }
}

// A copy item puts a deep copy of its node in place of the bound node's
// children, asks the model to rebuild, and is selected while a child of
// the node serialises as its node does.
TEST(SelectionCopy, ChoosingACopyItemReplacesTheNodeContent)
{
    FormPage form(
        Form(R"(<order><box><paper/><ribbon/></box><kinds><wood grade="a"><chip/></wood>)"
             R"(<steel/></kinds></order>)",
             "<xforms:select1 id='c' ref='box'>"
             "<xforms:item id='wood'><xforms:label>Wood</xforms:label><xforms:copy ref='../kinds/wood'/>"
             "</xforms:item><xforms:item id='steel'><xforms:label>Steel</xforms:label>"
             "<xforms:copy ref='../kinds/steel'/></xforms:item></xforms:select1>"
             "<xforms:select id='many' ref='box'>"
             "<xforms:item id='m-wood'><xforms:label>Wood</xforms:label>"
             "<xforms:copy ref='../kinds/wood'/></xforms:item><xforms:item id='m-steel'>"
             "<xforms:label>Steel</xforms:label><xforms:copy ref='../kinds/steel'/></xforms:item>"
             "</xforms:select>"));
    ComPtr<IXFormsSelectOne> select = form.behavior<IXFormsSelectOne>("c");
    ASSERT_TRUE(select);
    EXPECT_FALSE(IsSelected(select.get(), Item(form, "wood").get()));
    EXPECT_TRUE(Has(ClassOf(form, "c"), "vq-out-of-range")) << ClassOf(form, "c");

    const std::size_t before = form.report("events").size();
    EXPECT_EQ(select->selectItem(Item(form, "wood").get()), S_OK);
    EXPECT_NE(Instance(form).find(R"(<box><wood grade="a"><chip/></wood></box>)"), std::string::npos)
        << Instance(form);
    const std::vector<std::string> expected = {"xforms-value-changed at c", "xforms-rebuild at m",
                                               "xforms-recalculate at m", "xforms-revalidate at m",
                                               "xforms-refresh at m"};
    std::vector<std::string> events;
    for (const std::string& event : EventsSince(form, before))
        if (event.find("select at") == std::string::npos &&
            event.find("model-construct") == std::string::npos)
            events.push_back(event);
    ASSERT_GE(events.size(), expected.size()) << testing::PrintToString(events);
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + expected.size()), expected)
        << testing::PrintToString(events);
    EXPECT_TRUE(IsSelected(select.get(), Item(form, "wood").get()));
    EXPECT_FALSE(IsSelected(select.get(), Item(form, "steel").get()));
    EXPECT_EQ(ListOf(form, "c"), "SELECT:Wood*,Steel");

    // select writes a copy of each chosen item's node.
    ComPtr<IXFormsSelectMany> many = form.behavior<IXFormsSelectMany>("many");
    ASSERT_TRUE(many);
    EXPECT_EQ(many->selectItems(ItemArray(form, {"m-steel", "m-wood"})), S_OK);
    EXPECT_NE(Instance(form).find(R"(<box><steel/><wood grade="a"><chip/></wood></box>)"), std::string::npos)
        << Instance(form);
    EXPECT_TRUE(IsSelected(many.get(), Item(form, "m-steel").get()));
}

// Items inside choices are offered like the others; the choices' label is
// its caption and is not shown in place.
TEST(SelectionChoices, ItemsInsideChoicesAreOfferedAndTheCaptionIsHidden)
{
    FormPage form(Form(kOrder, "<xforms:select1 id='c' ref='size'>" + Items({"s:Small"}) +
                                   "<xforms:choices id='big'><xforms:label id='cap'>Big ones</xforms:label>" +
                                   Items({"m:Medium", "l:Large"}) + "</xforms:choices></xforms:select1>"));
    EXPECT_EQ(ListOf(form, "c"), "SELECT:Small,Medium*,Large");
    EXPECT_EQ(form.script("document.getElementById('cap').runtimeStyle.display"), "none");
    Choose(form, "c", {"Large"});
    EXPECT_NE(Instance(form).find("<size>l</size>"), std::string::npos) << Instance(form);
}

// The appearance picks the renderer: a list box for select1 and select by
// default (and for minimal and compact), radio buttons or check boxes for
// full.
TEST(SelectionRenderers, AppearanceChoosesListBoxRadioButtonsOrCheckBoxes)
{
    struct Case {
        const char* control;
        const char* appearance;
        const char* shown;  // the list box, or the buttons' type and checked flags
    };
    const std::vector<Case> cases = {
        {"select1", nullptr, "SELECT:Small,Medium*"},
        {"select1", "minimal", "SELECT:Small,Medium*"},
        {"select1", "compact", "SELECT:Small,Medium*"},
        {"select1", "full", "radio:-,+"},
        {"select", nullptr, "SELECT:Small,Medium*"},
        {"select", "compact", "SELECT:Small,Medium*"},
        {"select", "full", "checkbox:-,+"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.control) + " " + (test.appearance ? test.appearance : "(default)"));
        const std::string appearance =
            test.appearance ? std::string(" appearance='") + test.appearance + "'" : "";
        FormPage form(Form(kOrder, std::string("<xforms:") + test.control + " id='c' ref='size'" +
                                       appearance + ">" + Items({"s:Small", "m:Medium"}) +
                                       "</xforms:" + test.control + ">"));
        const std::string buttons = form.script(
            "(function(){var b=document.getElementById('c').getElementsByTagName('input');var r=[];"
            "for(var i=0;i<b.length;i++)r.push(b[i].checked?'+':'-');"
            "return b.length?b[0].type+':'+r.join(','):'';})()");
        EXPECT_EQ(buttons.empty() ? ListOf(form, "c") : buttons, test.shown);
    }
}

// A click on a radio button or a check box writes the choice; a click on a
// read-only control writes nothing and the buttons show the node again.
TEST(SelectionRenderers, ClickingButtonsWritesTheChoiceUnlessReadOnly)
{
    FormPage form(
        Form(R"(<order><size>m</size><toppings>olive</toppings><fixed>m</fixed></order>)",
             "<xforms:select1 id='r' ref='size' appearance='full'>" + Items({"s:Small", "m:Medium"}) +
                 "</xforms:select1><xforms:select id='b' ref='toppings' appearance='full'>"
                 "<xforms:item id='olive'><xforms:label>Olive</xforms:label><xforms:value>olive"
                 "</xforms:value></xforms:item><xforms:item id='ham'><xforms:label>Ham</xforms:label>"
                 "<xforms:value>ham</xforms:value></xforms:item></xforms:select>"
                 "<xforms:select1 id='ro' ref='fixed' appearance='full'>"
                 "<xforms:item id='ro-s'><xforms:label>S</xforms:label><xforms:value>s</xforms:value>"
                 "</xforms:item><xforms:item id='ro-m'><xforms:label>M</xforms:label><xforms:value>m"
                 "</xforms:value></xforms:item></xforms:select1>",
             R"x(<xforms:bind nodeset="fixed" readonly="true()"/>)x"));
    auto button = [&](const std::string& item) -> CHTMLElement& {
        form.script("document.getElementById('" + item + "').getElementsByTagName('input')[0].id='" + item +
                    "-b'");
        DomElement* element = form.page().document().getElementById(item + "-b");
        EXPECT_NE(element, nullptr) << item;
        return *form.page().objects().elementObject(*element);
    };
    UserInput input(form.page());
    input.click(button("i-s"));
    EXPECT_NE(Instance(form).find("<size>s</size>"), std::string::npos) << Instance(form);
    input.click(button("ham"));
    EXPECT_NE(Instance(form).find("<toppings>olive ham</toppings>"), std::string::npos) << Instance(form);
    input.click(button("olive"));
    EXPECT_NE(Instance(form).find("<toppings>ham</toppings>"), std::string::npos) << Instance(form);

    const auto checked = [&](const std::string& item) {
        return form.script("document.getElementById('" + item +
                           "').getElementsByTagName('input')[0].checked");
    };
    EXPECT_EQ(checked("ro-m"), "true");
    const std::size_t before = form.report("events").size();
    input.click(button("ro-s"));
    EXPECT_NE(Instance(form).find("<fixed>m</fixed>"), std::string::npos) << Instance(form);
    EXPECT_EQ(checked("ro-s"), "false");
    EXPECT_EQ(checked("ro-m"), "true");
    EXPECT_TRUE(EventsSince(form, before, "xforms-value-changed").empty());
}

// Giving an item a context of its own (as an itemset does) clears its
// selected flag and raises "xforms-deselect" once; setting the flag again to
// the same value raises nothing.
TEST(SelectionItems, NewContextDeselectsAndTheFlagRaisesItsEventsOnce)
{
    FormPage form(Form(
        kOrder, "<xforms:select1 id='c' ref='size'>" + Items({"s:Small", "m:Medium"}) + "</xforms:select1>"));
    ComPtr<IXFormsSelectItem> medium = Item(form, "i-m");
    ComPtr<IXFormsSelectItem> small = Item(form, "i-s");
    ASSERT_TRUE(medium && small);
    VARIANT_BOOL bound = VARIANT_TRUE;
    EXPECT_EQ(small->IsBound(&bound), S_OK);
    EXPECT_FALSE(IsTrue(bound));

    std::size_t before = form.report("events").size();
    EXPECT_EQ(small->put_selected(VARIANT_FALSE), S_OK);
    EXPECT_EQ(medium->put_selected(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(EventsSince(form, before).empty()) << testing::PrintToString(EventsSince(form, before));

    ComPtr<IUnknown> node;
    ASSERT_EQ(form.behavior<IXFormsControl>("c")->get_contextNode(node.put()), S_OK);
    EXPECT_EQ(medium->SetContext(node.query<IXMLDOMNode>().get(), 2, 5), S_OK);
    EXPECT_EQ(EventsSince(form, before), std::vector<std::string>{"xforms-deselect at i-m"});
    EXPECT_EQ(medium->IsBound(&bound), S_OK);
    EXPECT_TRUE(IsTrue(bound));
    std::uint32_t position = 0, size = 0;
    medium->get_contextPosition(&position);
    medium->get_contextsize(&size);
    EXPECT_EQ(position, 2u);
    EXPECT_EQ(size, 5u);

    before = form.report("events").size();
    EXPECT_EQ(small->put_selected(VARIANT_TRUE), S_OK);
    EXPECT_EQ(EventsSince(form, before), std::vector<std::string>{"xforms-select at i-s"});
}

// A label's text that looks like markup is shown as text in the list, and
// the list's options stay one per item.
TEST(SelectionRenderers, LabelTextIsShownAsTextNotMarkup)
{
    FormPage form(Form(kOrder,
                       "<xforms:select1 id='c' ref='size'><xforms:item id='i-m'><xforms:label>"
                       "&lt;/option&gt;&lt;option&gt;R&amp;D &quot;x&quot;</xforms:label>"
                       "<xforms:value>m</xforms:value></xforms:item></xforms:select1>"));
    EXPECT_EQ(ListOf(form, "c"), "SELECT:</option><option>R&D \"x\"*");
}

// An order whose sizes are offered by an itemset: each size node gives an
// item with its text as label and its "v" attribute as value.
const std::string kSizes = R"(<order><size>m</size><sizes><s v="s">Small</s><s v="m">Medium</s>)"
                           R"(<s v="l">Large</s></sizes></order>)";

std::string SizeItemset(const std::string& control, const std::string& appearance = "")
{
    return "<xforms:" + control + " id='c' ref='size'" + appearance +
           "><xforms:label>Size</xforms:label><xforms:itemset id='set' nodeset='/order/sizes/s'>"
           "<xforms:label ref='.'/><xforms:value ref='@v'/></xforms:itemset></xforms:" +
           control + ">";
}

// Runs page script, then lets the generated elements reach document ready.
std::string Settled(FormPage& form, const std::string& code)
{
    std::string result = form.script(code);
    form.page().loop().settle();
    return result;
}

// The generated items and the markers inside the control, in document order:
// "I" for an item, "E" for a select-end.
std::string Generated(FormPage& form)
{
    return form.script(
        "(function(){var all=document.getElementById('c').getElementsByTagName('*'),r='';"
        "for(var i=0;i<all.length;i++){var t=all[i].tagName.toLowerCase();"
        "if(t=='item')r+='I';else if(t=='select-end')r+='E';}return r;})()");
}

// select1 and select offer one item per node of the itemset, labelled and
// valued by its node; the list shows them and the node's value selects one.
// Choosing a generated item writes its node's value.
TEST(SelectionItemsets, ItemsetOffersOneItemPerNodeAndAChoiceWritesItsValue)
{
    struct Case {
        const char* control;
        const char* appearance;
        const char* shownBefore;
        std::vector<std::string> chosen;
        const char* written;
        const char* shownAfter;
    };
    const std::vector<Case> cases = {
        {"select1",
         "",
         "SELECT:Small,Medium*,Large",
         {"Large"},
         "<size>l</size>",
         "SELECT:Small,Medium,Large*"},
        {"select",
         "",
         "SELECT:Small,Medium*,Large",
         {"Small", "Large"},
         "<size>s l</size>",
         "SELECT:Small*,Medium,Large*"},
        {"select1", " appearance='full'", "radio:-,+,-", {}, nullptr, nullptr},
        {"select", " appearance='full'", "checkbox:-,+,-", {}, nullptr, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.control) + test.appearance);
        FormPage form(Form(kSizes, SizeItemset(test.control, test.appearance)));
        // Three generated items, then one marker right after the itemset.
        EXPECT_EQ(Generated(form), "IIIE");
        EXPECT_EQ(form.script("document.getElementById('set').nextSibling.tagName.toLowerCase()"),
                  "select-end");
        const std::string buttons = form.script(
            "(function(){var b=document.getElementById('c').getElementsByTagName('input');var r=[];"
            "for(var i=0;i<b.length;i++)r.push(b[i].checked?'+':'-');"
            "return b.length?b[0].type+':'+r.join(','):'';})()");
        EXPECT_EQ(buttons.empty() ? ListOf(form, "c") : buttons, test.shownBefore);
        EXPECT_TRUE(Has(ClassOf(form, "c"), "vq-in-range")) << ClassOf(form, "c");
        if (!test.written) continue;
        Choose(form, "c", test.chosen);
        form.page().loop().settle();
        EXPECT_NE(Instance(form).find(test.written), std::string::npos) << Instance(form);
        EXPECT_EQ(ListOf(form, "c"), test.shownAfter);
    }
}

// Each generated item evaluates relative to its own node, at its position
// in the node-set (from 0) and with the node-set's size.
TEST(SelectionItemsets, GeneratedItemsAreBoundToTheirNodes)
{
    FormPage form(Form(kSizes, SizeItemset("select1")));
    ASSERT_EQ(ListOf(form, "c"), "SELECT:Small,Medium*,Large");
    std::vector<std::string> contexts;
    for (int i = 0; i < 3; ++i) {
        const std::string id = "g" + std::to_string(i);
        form.script("document.getElementById('set').children[" + std::to_string(i) + "].id='" + id + "'");
        ComPtr<IXFormsSelectItem> item = Item(form, id);
        ASSERT_TRUE(item);
        std::uint32_t position = 0, size = 0;
        ComPtr<IUnknown> node;
        item->get_contextPosition(&position);
        item->get_contextsize(&size);
        item->get_contextNode(node.put());
        BStr text;
        if (ComPtr<IXMLDOMNode> asNode = node.query<IXMLDOMNode>()) asNode->get_text(&text);
        contexts.push_back(std::to_string(position) + "/" + std::to_string(size) + " " + text.str());
    }
    EXPECT_EQ(contexts, (std::vector<std::string>{"0/3 Small", "1/3 Medium", "2/3 Large"}));
    // The third generated item, chosen through the control, writes "l".
    ComPtr<IXFormsSelectOne> select = form.behavior<IXFormsSelectOne>("c");
    ASSERT_TRUE(select);
    EXPECT_EQ(select->selectItem(Item(form, "g2").get()), S_OK);
    form.page().loop().settle();
    EXPECT_NE(Instance(form).find("<size>l</size>"), std::string::npos) << Instance(form);
    EXPECT_EQ(ListOf(form, "c"), "SELECT:Small,Medium,Large*");
}

// The itemset follows its node-set: nodes inserted and deleted by actions
// (or through the instance) add and remove items, the new items report
// back and the list is drawn again with exactly one option per node; one
// marker stays right after the itemset.
TEST(SelectionItemsets, ItemsetFollowsInsertAndDeleteOfNodes)
{
    FormPage form(Form(
        kSizes,
        SizeItemset("select1") +
            R"(<div xmlns:ev="http://www.w3.org/2001/xml-events"><xforms:trigger id="add">)"
            R"(<xforms:label>Add</xforms:label>)"
            R"x(<xforms:action ev:event="DOMActivate"><xforms:insert nodeset="/order/sizes/s" at="last()")x"
            R"x( position="after"/><xforms:setvalue ref="/order/sizes/s[last()]">XL</xforms:setvalue>)x"
            R"x(<xforms:setvalue ref="/order/sizes/s[last()]/@v">xl</xforms:setvalue></xforms:action>)x"
            R"(</xforms:trigger><xforms:trigger id="drop"><xforms:label>Drop</xforms:label>)"
            R"(<xforms:delete ev:event="DOMActivate" nodeset="/order/sizes/s" at="1"/></xforms:trigger>)"
            R"(</div>)"));
    ASSERT_EQ(ListOf(form, "c"), "SELECT:Small,Medium*,Large");
    const auto activate = [&](const std::string& id) {
        Settled(form, "document.getElementById('" + id + "').dispatchXFormsEvent('DOMActivate')");
        return ListOf(form, "c");
    };
    EXPECT_EQ(activate("add"), "SELECT:Small,Medium*,Large,XL");
    EXPECT_EQ(Generated(form), "IIIIE");
    // The new item's value is its own node's.
    Choose(form, "c", {"XL"});
    form.page().loop().settle();
    EXPECT_NE(Instance(form).find("<size>xl</size>"), std::string::npos) << Instance(form);
    EXPECT_EQ(ListOf(form, "c"), "SELECT:Small,Medium,Large,XL*");
    // Deleting the first node: the items move onto the next nodes and the
    // last item goes.
    EXPECT_EQ(activate("drop"), "SELECT:Medium,Large,XL*");
    EXPECT_EQ(activate("drop"), "SELECT:Large,XL*");
    EXPECT_EQ(Generated(form), "IIE");
    Choose(form, "c", {"Large"});
    form.page().loop().settle();
    EXPECT_NE(Instance(form).find("<size>l</size>"), std::string::npos) << Instance(form);
    // All nodes gone: no item, no option, and the closed selection is out
    // of range.
    activate("drop");
    EXPECT_EQ(activate("drop"), "SELECT:");
    EXPECT_EQ(Generated(form), "E");
    EXPECT_TRUE(Has(ClassOf(form, "c"), "vq-out-of-range")) << ClassOf(form, "c");
}

// Items written by one render pass and taken out again by the next, before
// they filled themselves, are not waited for: the list is still drawn, and
// later items still make it redraw.
TEST(SelectionItemsets, ItemsRemovedBeforeTheyFilledThemselvesAreNotWaitedFor)
{
    FormPage form(Form(kSizes, SizeItemset("select1")));
    ASSERT_EQ(ListOf(form, "c"), "SELECT:Small,Medium*,Large");
    const std::string addTwo =
        "var d=document.getElementById('m').getInstanceDocument('i'),l=d.selectSingleNode('/order/sizes');"
        "for(var i=0;i<2;i++){var s=d.createElement('s');s.text='N'+i;s.setAttribute('v','n'+i);"
        "l.appendChild(s);}";
    const std::string dropLastTwo = "l.removeChild(l.lastChild);l.removeChild(l.lastChild);";
    const std::string cycle =
        "var m=document.getElementById('m');m.rebuild();m.recalculate();m.revalidate();m.refresh();";
    // Both passes run before any new item reaches document ready.
    Settled(form, addTwo + cycle + dropLastTwo + cycle);
    EXPECT_EQ(Generated(form), "IIIE");
    EXPECT_EQ(ListOf(form, "c"), "SELECT:Small,Medium*,Large");
    EXPECT_EQ(Settled(form, addTwo + cycle + "String(l.childNodes.length)"), "5");
    EXPECT_EQ(Generated(form), "IIIIIE");
    EXPECT_EQ(ListOf(form, "c"), "SELECT:Small,Medium*,Large,N0,N1");
}

// Copy items generated by an itemset put a copy of their node in place of
// the bound node's content.
TEST(SelectionItemsets, GeneratedCopyItemsWriteACopyOfTheirNode)
{
    FormPage form(
        Form(R"(<order><box/><kinds><wood n="Wood"><chip/></wood><steel n="Steel"/></kinds></order>)",
             "<xforms:select1 id='c' ref='box'><xforms:itemset id='set' nodeset='/order/kinds/*'>"
             "<xforms:label ref='@n'/><xforms:copy ref='.'/></xforms:itemset></xforms:select1>"));
    EXPECT_EQ(ListOf(form, "c"), "SELECT:Wood,Steel");
    Choose(form, "c", {"Wood"});
    form.page().loop().settle();
    EXPECT_NE(Instance(form).find(R"(<box><wood n="Wood"><chip/></wood></box>)"), std::string::npos)
        << Instance(form);
    EXPECT_EQ(ListOf(form, "c"), "SELECT:Wood*,Steel");
}

// An itemset whose "bind" names no bind raises a binding exception and
// offers nothing; one whose "nodeset" does not compile reports the error.
TEST(SelectionItemsets, UnusableNodeSetIsReportedAndOffersNothing)
{
    struct Case {
        const char* attribute;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"bind='nothing'", "xforms-binding-exception"},
        {"nodeset='/order/sizes/s['", "xforms-compute-exception"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.attribute);
        FormPage form(
            Form(kSizes, std::string("<xforms:select1 id='c' ref='size'><xforms:itemset id='set' ") +
                             test.attribute +
                             "><xforms:label ref='.'/><xforms:value ref='@v'/></xforms:itemset>"
                             "</xforms:select1>"));
        EXPECT_EQ(Generated(form), "");
        std::string errors;
        for (const std::string& line : form.report("errors")) errors += line + "\n";
        EXPECT_NE(errors.find(test.error), std::string::npos) << errors;
    }
}

}  // namespace
