/*
 * Checks XForms actions end to end on a page: each test builds a form whose trigger "t" holds the
 * actions, dispatches DOMActivate at it from script, and reads back what the page reports. The
 * helpers below cut the reported instance down to the part under test, or reduce the event and
 * error reports to names, so expectations stay short strings. Tests cover the if, iterate and
 * while attributes, the action element and ev:handler, setvalue, insert, delete, duplicate,
 * destroy and message levels, and when the model's rebuild, recalculate and refresh follow a run.
 * Each FormPage is built afresh, so no test sees another's instance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/CMessageAction.h"
#include "engine/actions/XFormsActionBase.h"
#include "tests/engine/framework/FormPage.h"

namespace {

// The instance of every Form. Tests compare against its starting values: count "0", flag "1", note
// "n", and items a, b, c then total. "empty" has no children, so paths under it select nothing.
const char* const kData =
    R"x(<data><items kind="list"><item>a</item><item>b</item><item>c</item><total/></items>)x"
    R"x(<count>0</count><flag>1</flag><note>n</note><empty/></data>)x";

// A form over kData with `actions` inside a trigger "t" (they run when it is
// activated) and `more` after it.
std::string Form(const std::string& actions, const std::string& more = "")
{
    // The ev prefix is declared on the outer div so that ev:event, ev:handler and ev:target on the
    // actions resolve. Elements in `more` are siblings of the trigger, where the tests put outputs
    // and the target of an ev:handler.
    return R"x(<div xmlns:ev="http://www.w3.org/2001/xml-events"><xforms:model id="m"><xforms:instance id="i">)x" +
           std::string(kData) + R"x(</xforms:instance></xforms:model><xforms:trigger id="t">)x" +
           "<xforms:label>Go</xforms:label>" + actions + "</xforms:trigger>" + more + "</div>";
}

// Dispatches DOMActivate at the element through the page's script; the id defaults to the trigger
// that Form makes.
void Activate(FormPage& form, const std::string& id = "t")
{
    form.script("document.getElementById('" + id + "').dispatchXFormsEvent('DOMActivate')");
}

// The instance as the page reports it, from its first element after the
// root's start tag on: the root's namespace declarations are left out.
std::string Instance(FormPage& form)
{
    std::string text;
    for (const std::string& line : form.report("instance")) text += line;
    // The report's lines are joined here without separators. When "<items" is missing, the whole
    // text is answered. Otherwise the cut ends before the last "</data>", so "<data …><items
    // kind=\"list\">…<empty/></data>" gives "<items kind=\"list\">…<empty/>".
    const std::size_t start = text.find("<items");
    return start == std::string::npos ? text : text.substr(start, text.rfind("</data>") - start);
}

// The children of "items" as the instance shows them.
std::string Items(FormPage& form)
{
    const std::string text = Instance(form);
    // Skips past the first '>', the end of the start tag of items whatever its attributes. So
    // "<items kind=\"list\"><item>a</item>…<total/></items>" gives "<item>a</item>…<total/>".
    const std::size_t start = text.find('>') + 1;
    return text.substr(start, text.find("</items>") - start);
}

// The text of the element "name" in the instance.
std::string ValueOf(FormPage& form, const std::string& name)
{
    const std::string text = Instance(form);
    // Only the exact start tag "<name>" is found. An element with attributes, or one written as
    // "<name/>", gives the marker text, which no expectation equals.
    const std::size_t start = text.find("<" + name + ">");
    if (start == std::string::npos) return "(" + name + " not found or empty)";
    // The 2 skips '<' and '>'. For "count" in "<count>0</count>", the cut starts at "0" and ends
    // before "</count>".
    const std::size_t from = start + name.size() + 2;
    return text.substr(from, text.find("</" + name + ">") - from);
}

std::vector<std::string> EventsNamed(FormPage& form, const std::string& name)
{
    std::vector<std::string> events;
    // rfind(…, 0) == 0 is a prefix test. The tab after the name keeps "xforms-insert" from
    // matching a longer event name that starts the same way.
    for (const std::string& line : form.report("events"))
        if (line.rfind(name + "\t", 0) == 0) events.push_back(line);
    return events;
}

std::vector<std::string> Errors(FormPage& form)
{
    std::vector<std::string> errors;
    // Only the error's name, the text before the first tab, is kept, so tests compare names
    // without the details that follow.
    for (const std::string& line : form.report("errors")) errors.push_back(line.substr(0, line.find('\t')));
    return errors;
}

// What the control shows on the page, read from its rendered value element, as opposed to the
// node's value in the instance.
std::string Shown(FormPage& form, const std::string& id)
{
    return form.script("document.getElementById('" + id + "').renderValueElement.innerText");
}

// Conditional, iterated and repeated actions.

TEST(ActionFramework, IfRunsTheActionOnlyWhenItsConditionHolds)
{
    // A node-set condition holds when it selects anything: "items/item" lets the write through,
    // while "empty/x", like "flag = 2", does not.
    struct Case {
        const char* condition;
        const char* count;
    };
    const std::vector<Case> cases = {
        {"flag = 1", "7"}, {"flag = 2", "0"}, {"items/item", "7"}, {"empty/x", "0"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.condition);
        FormPage form(
            Form(std::string(R"x(<xforms:setvalue ev:event="DOMActivate" ref="count" value="7" if=")x") +
                 test.condition + "\"/>"));
        Activate(form);
        EXPECT_EQ(ValueOf(form, "count"), test.count);
        EXPECT_TRUE(Errors(form).empty());
    }
}

// A guard that cannot be read must not let a delete through.
TEST(ActionFramework, AnIfThatDoesNotCompileRunsNothingAndIsReported)
{
    // The condition "((" cannot be compiled. The items stay as they were, no xforms-delete is
    // dispatched, and exactly one compute exception is reported.
    FormPage form(Form(R"x(<xforms:delete ev:event="DOMActivate" nodeset="items/item" at="1" if="(("/>)x"));
    Activate(form);
    EXPECT_EQ(Items(form), "<item>a</item><item>b</item><item>c</item><total/>");
    EXPECT_TRUE(EventsNamed(form, "xforms-delete").empty());
    EXPECT_EQ(Errors(form), std::vector<std::string>{"xforms-compute-exception"});
}

// Each node of "iterate" is the context of one pass: its position and the
// node-set's size are those of the iteration.
TEST(ActionFramework, IterateRunsOncePerNodeWithThatNodeAsContext)
{
    // Each pass appends its own position and the node-set's size to the item's text, so "a"
    // becomes "a1/3" and "c" becomes "c3/3".
    FormPage form(Form(
        R"x(<xforms:setvalue ev:event="DOMActivate" iterate="items/item" ref="." value="concat(., position(), '/', last())"/>)x"));
    Activate(form);
    EXPECT_EQ(Items(form), "<item>a1/3</item><item>b2/3</item><item>c3/3</item><total/>");
}

TEST(ActionFramework, ChildActionsOfAnIteratingActionBindRelativeToTheCurrentNode)
{
    // From an item, "../../count" climbs to items and then to data. The three passes each add one
    // to count, taking it from 0 to 3, while "." is the pass's own item.
    FormPage form(Form(R"x(<xforms:action ev:event="DOMActivate" iterate="items/item">)x"
                       R"x(<xforms:setvalue ref="." value="concat(., '!')"/>)x"
                       R"x(<xforms:setvalue ref="../../count" value=". + 1"/></xforms:action>)x"));
    Activate(form);
    EXPECT_EQ(Items(form), "<item>a!</item><item>b!</item><item>c!</item><total/>");
    EXPECT_EQ(ValueOf(form, "count"), "3");
}

TEST(ActionFramework, IterateOverAnEmptyNodeSetRunsNothing)
{
    // Relative to an item, "../count" would be count. The empty node-set gives no pass, so count
    // keeps "0".
    FormPage form(
        Form(R"x(<xforms:setvalue ev:event="DOMActivate" iterate="empty/x" ref="../count" value="9"/>)x"
             R"x(<xforms:setvalue ev:event="DOMActivate" ref="flag" value="2"/>)x"));
    Activate(form);
    EXPECT_EQ(ValueOf(form, "count"), "0");
    // The model is not left inside a deferred update: the next action's
    // change is refreshed at once.
    EXPECT_EQ(ValueOf(form, "flag"), "2");
}

TEST(ActionFramework, WhileRepeatsTheBodyWhileItsConditionHolds)
{
    // The condition is "count < 5", escaped for the attribute. Passes raise count one at a time
    // and stop once it reaches 5, and output o must show that last value too.
    FormPage form(
        Form(R"x(<xforms:setvalue ev:event="DOMActivate" ref="count" value=". + 1" while="count &lt; 5"/>)x",
             R"x(<xforms:output id="o" ref="count"/>)x"));
    Activate(form);
    EXPECT_EQ(ValueOf(form, "count"), "5");
    EXPECT_EQ(Shown(form, "o"), "5");
}

TEST(ActionFramework, WhileWithIterateRepeatsForEachNodeInItsOwnContext)
{
    // For each item, the while loop repeats in that item's context until its text is three
    // characters long: "a" becomes "ax", then "axx", then the next item starts.
    FormPage form(Form(
        R"x(<xforms:action ev:event="DOMActivate" iterate="items/item" while="string-length(.) &lt; 3">)x"
        R"x(<xforms:setvalue ref="." value="concat(., 'x')"/></xforms:action>)x"));
    Activate(form);
    EXPECT_EQ(Items(form), "<item>axx</item><item>bxx</item><item>cxx</item><total/>");
}

// An endless loop ends with a compute exception instead of holding the page.
TEST(ActionFramework, AWhileThatNeverEndsStopsAtTheLoopBudget)
{
    // The condition always holds, so count rises once per pass and its final value equals the loop
    // budget. The stop is reported as one compute exception.
    FormPage form(
        Form(R"x(<xforms:setvalue ev:event="DOMActivate" ref="count" value=". + 1" while="true()"/>)x"));
    Activate(form);
    EXPECT_EQ(ValueOf(form, "count"), std::to_string(XFormsActionBase::kMostLoopPasses));
    EXPECT_EQ(Errors(form), std::vector<std::string>{"xforms-compute-exception"});
}

TEST(ActionFramework, AWhileThatDoesNotCompileRunsNothing)
{
    // A while condition that cannot be compiled runs no pass at all, so count stays "0".
    FormPage form(
        Form(R"x(<xforms:setvalue ev:event="DOMActivate" ref="count" value=". + 1" while="(("/>)x"));
    Activate(form);
    EXPECT_EQ(ValueOf(form, "count"), "0");
    EXPECT_EQ(Errors(form), std::vector<std::string>{"xforms-compute-exception"});
}

TEST(ActionFramework, TheActionElementRunsEveryChildWhateverItsSiblingsDid)
{
    // Four children: the first targets a missing element and writes nothing, and the second's if
    // is false. The third and fourth still run; the last writes its own text because it has no
    // value attribute.
    FormPage form(
        Form(R"x(<xforms:action ev:event="DOMActivate">)x"
             R"x(<xforms:setvalue ref="note" value="'first'" ev:target="nowhere"/>)x"
             R"x(<xforms:setvalue ref="count" value="1" if="false()"/>)x"
             R"x(<xforms:setvalue ref="flag" value="'third'"/>)x"
             R"x(<xforms:setvalue ref="items/item[1]">by text</xforms:setvalue></xforms:action>)x"));
    Activate(form);
    EXPECT_EQ(ValueOf(form, "note"), "n");
    EXPECT_EQ(ValueOf(form, "count"), "0");
    EXPECT_EQ(ValueOf(form, "flag"), "third");
    EXPECT_EQ(Items(form), "<item>by text</item><item>b</item><item>c</item><total/>");
}

TEST(ActionFramework, AHandlerThatNamesNothingRunnableDoesNothing)
{
    // ev:handler names the element that runs in place of the one carrying it. "nothing" runs
    // nothing, and "#other" runs the setvalue in `more`, which writes flag. So count keeps "0" and
    // flag becomes "6".
    FormPage form(
        Form(R"x(<xforms:setvalue ev:event="DOMActivate" ev:handler="nothing" ref="count" value="4"/>)x"
             R"x(<xforms:setvalue ev:event="DOMActivate" ev:handler="#other" ref="count" value="5"/>)x",
             R"x(<xforms:setvalue id="other" ref="flag" value="6"/>)x"));
    Activate(form);
    EXPECT_EQ(ValueOf(form, "count"), "0");
    EXPECT_EQ(ValueOf(form, "flag"), "6");
}

// setvalue

TEST(SetValue, WritesTheValueOrTheElementTextAndTheBoundControlShowsIt)
{
    struct Case {
        const char* action;
        const char* written;
    };
    // The rows, in order: the value is evaluated from the bound node (../count); element text
    // stands in when there is no value; 1 div 0 is written as "Infinity"; having neither writes
    // ""; and a ref that selects nothing leaves note "n" without an error.
    const std::vector<Case> cases = {
        {R"x(<xforms:setvalue ev:event="DOMActivate" ref="note" value="concat(../count, '-', ../flag)"/>)x",
         "0-1"},
        {R"x(<xforms:setvalue ev:event="DOMActivate" ref="note">typed text</xforms:setvalue>)x",
         "typed text"},
        {R"x(<xforms:setvalue ev:event="DOMActivate" ref="note" value="1 div 0"/>)x", "Infinity"},
        {R"x(<xforms:setvalue ev:event="DOMActivate" ref="note"/>)x", ""},
        {R"x(<xforms:setvalue ev:event="DOMActivate" ref="nothing" value="'x'"/>)x", "n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.action);
        FormPage form(Form(test.action, R"x(<xforms:output id="o" ref="note"/>)x"));
        Activate(form);
        EXPECT_EQ(ValueOf(form, "note"), test.written);
        EXPECT_TRUE(Errors(form).empty());
    }
}

TEST(SetValue, AValueThatCannotBeEvaluatedWritesNothing)
{
    // An unknown function fails at evaluation. The node keeps "n" and one compute exception is
    // reported.
    FormPage form(
        Form(R"x(<xforms:setvalue ev:event="DOMActivate" ref="note" value="unknown-function()"/>)x"));
    Activate(form);
    EXPECT_EQ(ValueOf(form, "note"), "n");
    EXPECT_EQ(Errors(form), std::vector<std::string>{"xforms-compute-exception"});
}

TEST(SetValue, RecalculatesSoThatCalculatedNodesAndOutputsFollow)
{
    // b is calculated as a * 2, so a = 1 gives 2 on load. Setting a to 21 must recalculate and
    // refresh before the output shows 42.
    FormPage form(
        R"x(<div xmlns:ev="http://www.w3.org/2001/xml-events"><xforms:model id="m"><xforms:instance>)x"
        R"x(<data><a>1</a><b/></data></xforms:instance><xforms:bind nodeset="b" calculate="../a * 2"/>)x"
        R"x(</xforms:model><xforms:output id="o" ref="b"/><xforms:trigger id="t"><xforms:label>Go</xforms:label>)x"
        R"x(<xforms:setvalue ev:event="DOMActivate" ref="a" value="21"/></xforms:trigger></div>)x");
    EXPECT_EQ(Shown(form, "o"), "2");
    Activate(form);
    EXPECT_EQ(Shown(form, "o"), "42");
}

// insert

struct InsertCase {
    // XPath expression text for the insert's at attribute.
    const char* at;
    // "before" or "after".
    const char* position;
    const char* items;  // the children of items afterwards
};

TEST(Insert, PlacesACopyOfTheLastNodeBeforeOrAfterTheNodeAtAt)
{
    // In every row the copy reads "c", the last node. So an insert after b and an insert after c
    // give the same children, and only the "before" rows and the rows at 1 show where the copy
    // went. From those rows: 0, -4 and minus infinity act as 1, and the huge number acts as 3,
    // putting the copy before c.
    const std::vector<InsertCase> cases = {
        {"1", "before", "<item>c</item><item>a</item><item>b</item><item>c</item><total/>"},
        {"1", "after", "<item>a</item><item>c</item><item>b</item><item>c</item><total/>"},
        {"2", "before", "<item>a</item><item>c</item><item>b</item><item>c</item><total/>"},
        {"2", "after", "<item>a</item><item>b</item><item>c</item><item>c</item><total/>"},
        // After the last node, before the sibling that is not in the node-set.
        {"3", "after", "<item>a</item><item>b</item><item>c</item><item>c</item><total/>"},
        {"0", "before", "<item>c</item><item>a</item><item>b</item><item>c</item><total/>"},
        {"-4", "after", "<item>a</item><item>c</item><item>b</item><item>c</item><total/>"},
        {"99", "after", "<item>a</item><item>b</item><item>c</item><item>c</item><total/>"},
        {"2.9", "after", "<item>a</item><item>b</item><item>c</item><item>c</item><total/>"},
        // Numbers a page may give that are no position.
        {"number('x')", "after", "<item>a</item><item>b</item><item>c</item><item>c</item><total/>"},
        {"1000000000000000000000000000000", "before",
         "<item>a</item><item>b</item><item>c</item><item>c</item><total/>"},
        {"-1 div 0", "before", "<item>c</item><item>a</item><item>b</item><item>c</item><total/>"},
        {"1 div 0", "after", "<item>a</item><item>b</item><item>c</item><item>c</item><total/>"},
    };
    for (const InsertCase& test : cases) {
        SCOPED_TRACE(std::string(test.at) + " " + test.position);
        FormPage form(
            Form(std::string(R"x(<xforms:insert ev:event="DOMActivate" nodeset="items/item" at=")x") +
                 test.at + "\" position=\"" + test.position + "\"/>"));
        Activate(form);
        EXPECT_EQ(Items(form), test.items);
        // Each activation dispatches exactly one xforms-insert, and none of the odd positions is
        // reported as an error.
        EXPECT_EQ(EventsNamed(form, "xforms-insert").size(), 1u);
        EXPECT_TRUE(Errors(form).empty());
    }
}

TEST(Insert, TheCopyIsOfTheLastNodeAsFirstSeenAndTheFormIsRebuilt)
{
    // The setvalue ahead of the insert makes item 3 read "z", yet the expected copy still reads
    // "c". The output counting items moves from 3 to 4 only once the form is rebuilt.
    FormPage form(
        Form(R"x(<xforms:setvalue ev:event="DOMActivate" ref="items/item[3]" value="'z'"/>)x"
             R"x(<xforms:insert ev:event="DOMActivate" nodeset="items/item" at="1" position="before"/>)x",
             R"x(<xforms:output id="o" value="count(items/item)"/>)x"));
    EXPECT_EQ(Shown(form, "o"), "3");
    Activate(form);
    EXPECT_EQ(Items(form), "<item>c</item><item>a</item><item>b</item><item>z</item><total/>");
    EXPECT_EQ(Shown(form, "o"), "4");
    // Only insert, rebuild and refresh events are kept, in report order. The last three must come
    // in that order; earlier entries are not checked.
    const std::vector<std::string> events = form.report("events");
    std::vector<std::string> order;
    for (const std::string& line : events) {
        const std::string name = line.substr(0, line.find('\t'));
        if (name == "xforms-insert" || name == "xforms-rebuild" || name == "xforms-refresh")
            order.push_back(name);
    }
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(order.end() - 3, order.end()),
              (std::vector<std::string>{"xforms-insert", "xforms-rebuild", "xforms-refresh"}));
}

// The model's events follow the whole run, not each action: a listener of
// xforms-rebuild hears it after the run's last action.
TEST(ActionFramework, TheModelsEventsFollowTheOutermostRunOnce)
{
    // Modal messages listen on the model for xforms-rebuild and xforms-recalculate. The run
    // inserts, sets a value, deletes, then shows "done". The expected alerts put "done" first,
    // then each model event once. Items go from a b c to a c b c after the insert, then to c b c
    // after deleting item 1.
    FormPage form(
        R"x(<div xmlns:ev="http://www.w3.org/2001/xml-events"><xforms:model id="m"><xforms:instance>)x" +
        std::string(kData) +
        R"x(</xforms:instance><xforms:message level="modal" ev:event="xforms-rebuild">rebuild</xforms:message>)x"
        R"x(<xforms:message level="modal" ev:event="xforms-recalculate">recalculate</xforms:message>)x"
        R"x(</xforms:model><xforms:trigger id="t"><xforms:label>Go</xforms:label>)x"
        R"x(<xforms:action ev:event="DOMActivate"><xforms:insert nodeset="items/item" at="1" position="after"/>)x"
        R"x(<xforms:setvalue ref="count" value="1"/><xforms:delete nodeset="items/item" at="1"/>)x"
        R"x(<xforms:message level="modal">done</xforms:message></xforms:action></xforms:trigger></div>)x");
    // Alerts raised while the page loaded are dropped, so only those of the activation are
    // compared.
    form.messages.clear();
    Activate(form);
    EXPECT_EQ(form.messages,
              (std::vector<std::string>{"alert: done", "alert: rebuild", "alert: recalculate"}));
    EXPECT_EQ(Items(form), "<item>c</item><item>b</item><item>c</item><total/>");
}

// Neither an empty node-set nor a missing position inserts anything or dispatches xforms-insert.
TEST(Insert, IntoAnEmptyNodeSetOrWithoutPositionNothingHappens)
{
    for (const char* action :
         {R"x(<xforms:insert ev:event="DOMActivate" nodeset="empty/x" at="1" position="after"/>)x",
          R"x(<xforms:insert ev:event="DOMActivate" nodeset="items/item" at="1"/>)x"}) {
        SCOPED_TRACE(action);
        FormPage form(Form(action));
        Activate(form);
        EXPECT_EQ(Items(form), "<item>a</item><item>b</item><item>c</item><total/>");
        EXPECT_TRUE(EventsNamed(form, "xforms-insert").empty());
    }
}

// delete

TEST(Delete, RemovesTheNodeAtAtAndNothingOutsideTheNodeSet)
{
    // Unlike insert, a position outside 1 to 3 is not moved to an end: 0, 4, NaN, the huge number
    // and minus infinity delete nothing and dispatch nothing. 3.7 removes the third item while 4
    // removes nothing, so the fraction is not rounded up.
    struct Case {
        const char* at;
        const char* items;
        bool deleted;
    };
    const std::vector<Case> cases = {
        {"1", "<item>b</item><item>c</item><total/>", true},
        {"2", "<item>a</item><item>c</item><total/>", true},
        {"3", "<item>a</item><item>b</item><total/>", true},
        {"3.7", "<item>a</item><item>b</item><total/>", true},
        {"0", "<item>a</item><item>b</item><item>c</item><total/>", false},
        {"4", "<item>a</item><item>b</item><item>c</item><total/>", false},
        {"number('x')", "<item>a</item><item>b</item><item>c</item><total/>", false},
        {"1000000000000000000000000000000", "<item>a</item><item>b</item><item>c</item><total/>", false},
        {"-1 div 0", "<item>a</item><item>b</item><item>c</item><total/>", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.at);
        FormPage form(
            Form(std::string(R"x(<xforms:delete ev:event="DOMActivate" nodeset="items/item" at=")x") +
                 test.at + "\"/>"));
        Activate(form);
        EXPECT_EQ(Items(form), test.items);
        EXPECT_EQ(EventsNamed(form, "xforms-delete").size(), test.deleted ? 1u : 0u);
        EXPECT_TRUE(Errors(form).empty());
    }
}

TEST(Delete, EveryNodeOneByOneThenNothingIsLeftToDelete)
{
    // last() is evaluated at each activation, so the output reads 2, 1, 0. The fourth activation
    // finds no item, dispatches nothing, and leaves total, which is not in the node-set.
    FormPage form(Form(R"x(<xforms:delete ev:event="DOMActivate" nodeset="items/item" at="last()"/>)x",
                       R"x(<xforms:output id="o" value="count(items/item)"/>)x"));
    for (const char* left : {"2", "1", "0", "0"}) {
        Activate(form);
        EXPECT_EQ(Shown(form, "o"), left);
    }
    EXPECT_EQ(Items(form), "<total/>");
    EXPECT_EQ(EventsNamed(form, "xforms-delete").size(), 3u);
}

// duplicate and destroy

TEST(Duplicate, CopiesTheOriginIntoTheBoundNodeBeforeTheNodeOfBefore)
{
    struct Case {
        const char* attributes;
        const char* items;
        std::size_t events;
    };
    // The origin is copied as a child of the bound node "items", before the node that "before"
    // selects. With no before, it goes after the last child, as the note row shows. An origin that
    // selects nothing copies nothing and raises no error.
    const std::vector<Case> cases = {
        {R"x(origin="items/item[1]" before="total")x",
         "<item>a</item><item>b</item><item>c</item><item>a</item><total/>", 1},
        {R"x(origin="note")x", "<item>a</item><item>b</item><item>c</item><total/><note>n</note>", 1},
        {R"x(origin="items/item[2]" before="item[1]")x",
         "<item>b</item><item>a</item><item>b</item><item>c</item><total/>", 1},
        // "before" is read from the bound node; a node that is not its child
        // places nothing.
        {R"x(origin="note" before="../count")x", "<item>a</item><item>b</item><item>c</item><total/>", 0},
        {R"x(origin="empty/x")x", "<item>a</item><item>b</item><item>c</item><total/>", 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.attributes);
        FormPage form(Form(std::string(R"x(<xforms:duplicate ev:event="DOMActivate" ref="items" )x") +
                           test.attributes + "/>"));
        Activate(form);
        EXPECT_EQ(Items(form), test.items);
        EXPECT_EQ(EventsNamed(form, "xforms-duplicate").size(), test.events);
        EXPECT_TRUE(Errors(form).empty());
    }
}

TEST(Duplicate, AnAttributeIsCopiedOntoTheBoundElement)
{
    // An attribute origin lands as an attribute of the bound element: note gains kind="list" and
    // keeps its text.
    FormPage form(Form(R"x(<xforms:duplicate ev:event="DOMActivate" ref="note" origin="items/@kind"/>)x"));
    Activate(form);
    EXPECT_NE(Instance(form).find(R"x(<note kind="list">n</note>)x"), std::string::npos) << Instance(form);
}

TEST(Duplicate, WithoutOriginTheRunStopsWithAComputeException)
{
    // Without an origin, the duplicate inside the action stops the run: nothing is copied and one
    // compute exception is reported.
    FormPage form(
        Form(R"x(<xforms:action ev:event="DOMActivate"><xforms:duplicate ref="items"/></xforms:action>)x"));
    Activate(form);
    EXPECT_EQ(Items(form), "<item>a</item><item>b</item><item>c</item><total/>");
    EXPECT_EQ(Errors(form), std::vector<std::string>{"xforms-compute-exception"});
}

TEST(Destroy, RemovesTheBoundNodeOfEachKindThatCanBeRemoved)
{
    struct Case {
        const char* ref;
        const char* items;
        std::size_t events;
    };
    // A text node is not removed and dispatches nothing, and neither does a ref that selects
    // nothing. An element is removed wherever it stands among its siblings, including the last
    // one, total.
    const std::vector<Case> cases = {
        {"items/item[1]", "<item>b</item><item>c</item><total/>", 1},
        {"items/item[3]", "<item>a</item><item>b</item><total/>", 1},
        {"items/total", "<item>a</item><item>b</item><item>c</item>", 1},
        {"items/item[2]/text()", "<item>a</item><item>b</item><item>c</item><total/>", 0},
        {"items/item[9]", "<item>a</item><item>b</item><item>c</item><total/>", 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.ref);
        FormPage form(
            Form(std::string(R"x(<xforms:destroy ev:event="DOMActivate" ref=")x") + test.ref + "\"/>"));
        Activate(form);
        EXPECT_EQ(Items(form), test.items);
        EXPECT_EQ(EventsNamed(form, "xforms-destroy").size(), test.events);
    }
}

TEST(Destroy, AnAttributeLeavesItsElement)
{
    FormPage form(Form(R"x(<xforms:destroy ev:event="DOMActivate" ref="items/@kind"/>)x"));
    Activate(form);
    // Instance starts at "<items", so finding exactly "<items>" at offset 0 means kind was removed
    // and no attribute is left.
    EXPECT_EQ(Instance(form).rfind("<items>", 0), 0u) << Instance(form);
    EXPECT_EQ(EventsNamed(form, "xforms-destroy").size(), 1u);
}

// message

TEST(Message, ModalShowsTheTextOrTheBoundValueInTheWindowsAlert)
{
    // Markup inside the message is flattened to its text, "Saved now"; with a ref, the bound
    // node's value is shown instead. Each alert reaches form.messages with the "alert: " prefix,
    // in document order.
    FormPage form(
        Form(R"x(<xforms:message ev:event="DOMActivate" level="modal">Saved <b>now</b></xforms:message>)x"
             R"x(<xforms:message ev:event="DOMActivate" level="modal" ref="items/item[2]"/>)x"));
    Activate(form);
    EXPECT_EQ(form.messages, (std::vector<std::string>{"alert: Saved now", "alert: b"}));
}

// Texts of the shown message boxes of a level. It looks at divs whose class list holds "vq-" plus
// the level as a whole token (found by padding with spaces) and that are not hidden by display
// none. Each box's first child gives the text; the texts are joined with '|', and the answer is ""
// when there are none.
std::string MessagesOnPage(FormPage& form, const std::string& level)
{
    return form.script(
        "(function(){var all=document.getElementsByTagName('div'),text=[];"
        "for(var i=0;i<all.length;i++)if((' '+all[i].className+' ').indexOf(' vq-" +
        level +
        " ')>=0&&all[i].style.display!='none')text.push(all[i].firstChild.innerText);"
        "return text.join('|');})()");
}

TEST(Message, ModelessStaysOnThePageUntilClosedAndWaitsForNobody)
{
    // Modeless boxes raise no alert and do not hold up the run: the setvalue between them still
    // writes count. The escaped text shows as the literal "<b>x</b>". Clicking the page's second
    // button closes the first box, "n", and leaves the other.
    FormPage form(Form(
        R"x(<xforms:message ev:event="DOMActivate" level="modeless" ref="note"/>)x"
        R"x(<xforms:setvalue ev:event="DOMActivate" ref="count" value="1"/>)x"
        R"x(<xforms:message ev:event="DOMActivate" level="modeless">&lt;b&gt;x&lt;/b&gt;</xforms:message>)x"));
    Activate(form);
    EXPECT_TRUE(form.messages.empty());
    EXPECT_EQ(ValueOf(form, "count"), "1");
    EXPECT_EQ(MessagesOnPage(form, "modeless"), "n|<b>x</b>");
    form.script("document.getElementsByTagName('button')[1].click()");
    EXPECT_EQ(MessagesOnPage(form, "modeless"), "<b>x</b>");
}

TEST(Message, EphemeralGoesAwayByItselfAndOtherLevelsShowNothing)
{
    // Only the exact level "ephemeral" shows a box. "Modal", which differs in case, and a missing
    // level show neither an alert nor a box. Advancing the page's loop by kEphemeralMilliseconds
    // removes the ephemeral box.
    FormPage form(Form(R"x(<xforms:message ev:event="DOMActivate" level="ephemeral">Tip</xforms:message>)x"
                       R"x(<xforms:message ev:event="DOMActivate" level="Modal">not shown</xforms:message>)x"
                       R"x(<xforms:message ev:event="DOMActivate">not shown either</xforms:message>)x"));
    Activate(form);
    EXPECT_TRUE(form.messages.empty());
    EXPECT_EQ(MessagesOnPage(form, "ephemeral"), "Tip");
    form.loop().advance(CMessageAction::kEphemeralMilliseconds);
    EXPECT_EQ(MessagesOnPage(form, "ephemeral"), "");
    EXPECT_EQ(MessagesOnPage(form, "modeless"), "");
}

}  // namespace
