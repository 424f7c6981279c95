/*
 * Checks XForms controls as a page renders them: each test builds a form over an order line, reads
 * the rendered HTML through script, and reads the instance and dispatched events from the page's
 * reports. User input goes through UserInput, which types, clicks and focuses on the page object
 * that Widget finds for a control. Tests cover control kinds and widgets, state class tokens and
 * their replacement, typed values reaching the instance and calculations, check boxes, triggers
 * and submit, labels and hints, and upload with its file helpers. FileAnswer answers the file
 * dialog for upload tests and is declared before the click it serves.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/controls/IXFormsControl.h"
#include "engine/controls/UploadFile.h"
#include "engine/framework/StateClassTokens.h"
#include "host/events/UserInput.h"
#include "host/page/CHTMLElement.h"
#include "host/page/PageObjects.h"
#include "platform/os/DialogService.h"
#include "tests/engine/framework/FormPage.h"

namespace {

// Declares the xsd prefix on the outer div so that type="xsd:…" in the binds resolves.
const std::string kXsd = R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema")";

// A form over an order line with the binds and controls given.
std::string Form(const std::string& binds, const std::string& controls)
{
    // Starting values the tests rely on: qty 2 and price 5 on line, name "Tea", note "n", amount
    // 3, and an empty total and file, the last used by upload. Binds go inside the model, after
    // the instance.
    return R"(<div )" + kXsd +
           R"(><xforms:model id="m"><xforms:instance><order><line qty="2" price="5"><name>Tea</name>)"
           R"(<note>n</note><amount>3</amount></line><total/><file/></order></xforms:instance>)" +
           binds + "</xforms:model>" + controls + "</div>";
}

std::string Script(FormPage& form, const std::string& code)
{
    return form.script(code);
}

// The text a control shows: the element inside it that carries " vq-value"
// (a field's value, else its text).
std::string Shown(FormPage& form, const std::string& id)
{
    // The class list is padded with spaces so only the whole token "vq-value" matches. Fields
    // answer their value property, other elements their text, and a control without such an
    // element gives the marker text.
    return form.script("(function(){var all=document.getElementById('" + id +
                       "').getElementsByTagName('*');for(var i=0;i<all.length;i++){var e=all[i];"
                       "if((' '+e.className+' ').indexOf(' vq-value ')>=0)"
                       "return (e.tagName=='INPUT'||e.tagName=='TEXTAREA')?e.value:e.innerText;}"
                       "return '(no value element)';})()");
}

std::string ClassOf(FormPage& form, const std::string& id)
{
    return form.script("document.getElementById('" + id + "').className");
}

bool Has(const std::string& classes, const std::string& token)
{
    // Appending a space lets a token at the end of the list match as well: Has("a vq-valid",
    // "vq-valid") finds "vq-valid " in "a vq-valid ".
    return (classes + " ").find(token + " ") != std::string::npos;
}

std::string Instance(FormPage& form)
{
    std::string text;
    for (const std::string& line : form.report("instance")) text += line;
    return text;
}

// The widget of a control, for user input: the element that shows its value.
CHTMLElement& Widget(FormPage& form, const std::string& id)
{
    // The value element's first child gets the id "<id>-widget" from script so the native side can
    // find it in the document; later script in the tests uses that id too, as with qty-widget and
    // c-widget. The element is then mapped to the page object that UserInput acts on.
    form.script("document.getElementById('" + id + "').renderValueElement.firstChild.id='" + id + "-widget'");
    DomElement* widget = form.page().document().getElementById(id + "-widget");
    EXPECT_NE(widget, nullptr) << id;
    return *form.page().objects().elementObject(*widget);
}

std::vector<std::string> EventsAt(FormPage& form, const std::string& prefix)
{
    // Any line that contains `prefix` counts, so "DOMFocus" collects both DOMFocusIn and
    // DOMFocusOut. Only the event name before the tab is kept.
    std::vector<std::string> events;
    for (const std::string& line : form.report("events"))
        if (line.find(prefix) != std::string::npos) events.push_back(line.substr(0, line.find('\t')));
    return events;
}

struct KindCase {
    const char* control;
    const char* ref;
    const char* widget;  // tag of the element that shows the value
    // The value the control is expected to show.
    const char* shown;
};

TEST(ControlKinds, EachKindShowsItsNodeBoundToAnElementOrAnAttribute)
{
    // Each kind is tried bound to an element and to an attribute of the same line. Every case must
    // show the value, use the expected tag, and start with vq-valid.
    const std::vector<KindCase> cases = {
        {"input", "line/name", "INPUT", "Tea"},     {"input", "line/@qty", "INPUT", "2"},
        {"secret", "line/name", "INPUT", "Tea"},    {"secret", "line/@qty", "INPUT", "2"},
        {"textarea", "line/note", "TEXTAREA", "n"}, {"textarea", "line/@price", "TEXTAREA", "5"},
        {"range", "line/amount", "INPUT", "3"},     {"range", "line/@qty", "INPUT", "2"},
        {"output", "line/name", "SPAN", "Tea"},     {"output", "line/@price", "SPAN", "5"},
    };
    for (const KindCase& test : cases) {
        SCOPED_TRACE(std::string(test.control) + " " + test.ref);
        FormPage form(Form("", std::string("<xforms:") + test.control + " id='c' ref='" + test.ref +
                                   "'><xforms:label>L</xforms:label></xforms:" + test.control + ">"));
        EXPECT_EQ(Shown(form, "c"), test.shown);
        // Here the match is any class containing "vq-value", and the answer is the tag of the
        // first such element.
        EXPECT_EQ(Script(form,
                         "(function(){var all=document.getElementById('c').getElementsByTagName('*');"
                         "for(var i=0;i<all.length;i++)if(all[i].className.indexOf('vq-value')>=0)"
                         "return all[i].tagName;})()"),
                  test.widget);
        EXPECT_TRUE(Has(ClassOf(form, "c"), "vq-valid")) << ClassOf(form, "c");
    }
}

TEST(ControlKinds, SecretIsAPasswordFieldAndInputOfABooleanIsACheckBox)
{
    // A boolean-typed node makes input a check box, but appearance="full" keeps a text field for
    // the same node.
    FormPage form(Form(R"(<xforms:bind nodeset="line/note" type="xsd:boolean"/>)",
                       R"(<xforms:secret id="s" ref="line/name"/><xforms:input id="b" ref="line/note"/>)"
                       R"(<xforms:input id="f" ref="line/note" appearance="full"/>)"));
    EXPECT_EQ(Script(form, "document.getElementById('s').renderValueElement.firstChild.type"), "password");
    EXPECT_EQ(Script(form, "document.getElementById('b').renderValueElement.firstChild.type"), "checkbox");
    EXPECT_EQ(Script(form, "document.getElementById('f').renderValueElement.firstChild.type"), "text");
}

// The state tokens follow the node's properties, and change when a value
// typed into another control changes them.
TEST(ControlStates, TokensShowThePropertiesAndFollowAnEditElsewhere)
{
    // All of name's properties depend on qty: readonly when qty > 5, required when qty = 2,
    // relevant unless qty = 7, and valid while qty < 9. With qty 2 on load, that means readwrite,
    // required, enabled and valid.
    FormPage form(
        Form(R"(<xforms:bind nodeset="line/name" readonly="../@qty &gt; 5" required="../@qty = 2")"
             R"( relevant="../@qty != 7" constraint="../@qty &lt; 9"/>)",
             R"(<xforms:input id="qty" ref="line/@qty"/><xforms:input id="name" ref="line/name"/>)"));
    std::string classes = ClassOf(form, "name");
    EXPECT_TRUE(Has(classes, "vq-readwrite") && Has(classes, "vq-required") && Has(classes, "vq-enabled") &&
                Has(classes, "vq-valid"))
        << classes;

    UserInput input(form.page());
    struct Step {
        const char* typed;
        std::vector<const char*> tokens;
    };
    // Trace per typed qty: 6 makes name readonly and optional. 7 also disables it. 9 keeps it
    // readonly and enabled but invalid, since 9 < 9 fails. 2 brings back the load state.
    const std::vector<Step> steps = {
        {"6", {"vq-readonly", "vq-optional", "vq-enabled", "vq-valid"}},
        {"7", {"vq-readonly", "vq-optional", "vq-disabled", "vq-valid"}},
        {"9", {"vq-readonly", "vq-optional", "vq-enabled", "vq-invalid"}},
        {"2", {"vq-readwrite", "vq-required", "vq-enabled", "vq-valid"}},
    };
    for (const Step& step : steps) {
        // The widget is looked up again at each step and its text cleared, so the typed characters
        // make up the whole new value.
        CHTMLElement& field = Widget(form, "qty");
        form.script("document.getElementById('qty-widget').value=''");
        input.typeText(field, step.typed);
        classes = ClassOf(form, "name");
        for (const char* token : step.tokens)
            EXPECT_TRUE(Has(classes, token)) << step.typed << ": " << classes;
        // Each pair holds one token only.
        EXPECT_NE(Has(classes, "vq-readonly"), Has(classes, "vq-readwrite")) << classes;
        EXPECT_NE(Has(classes, "vq-valid"), Has(classes, "vq-invalid")) << classes;
    }
}

TEST(ControlValues, TypedInputReachesTheInstanceAndTheCalculatedOutputs)
{
    // amount = qty * price and total = sum of amounts. On load, 2 * 5 gives 10 for both; typing 7
    // gives 35 for both.
    FormPage form(
        Form(R"(<xforms:bind nodeset="line/amount" calculate="../@qty * ../@price"/>)"
             R"x(<xforms:bind nodeset="total" calculate="sum(../line/amount)"/>)x",
             R"(<xforms:input id="qty" ref="line/@qty"/><xforms:output id="amount" ref="line/amount"/>)"
             R"(<xforms:output id="total" ref="total"/><xforms:input id="calc" ref="line/amount"/>)"));
    EXPECT_EQ(Shown(form, "amount"), "10");
    EXPECT_EQ(Shown(form, "total"), "10");
    UserInput input(form.page());
    form.script("document.getElementById('qty').renderValueElement.firstChild.value=''");
    input.typeText(Widget(form, "qty"), "7");
    EXPECT_NE(Instance(form).find(R"(qty="7")"), std::string::npos) << Instance(form);
    EXPECT_EQ(Shown(form, "amount"), "35");
    EXPECT_EQ(Shown(form, "total"), "35");
    // A calculated node is readonly, and its field says so.
    EXPECT_TRUE(Has(ClassOf(form, "calc"), "vq-readonly")) << ClassOf(form, "calc");
    // No element ever gets the id "calc-widget" here, so the expression falls through to the
    // readOnly property of the calc field.
    EXPECT_EQ(Script(form,
                     "document.getElementById('calc-widget') ? 1 : "
                     "document.getElementById('calc').renderValueElement.firstChild.readOnly"),
              "true");
}

TEST(ControlValues, UnboundOutputShowsItsValueExpressionAndFollowsChanges)
{
    // An output with only a value shows the expression's result and is evaluated again after
    // input. With both ref and value, the expected "Tea" shows that the ref wins.
    FormPage form(Form("", R"(<xforms:input id="qty" ref="line/@qty"/>)"
                           R"x(<xforms:output id="o" value="concat('qty ', line/@qty)"/>)x"
                           R"(<xforms:output id="both" ref="line/name" value="'ignored'"/>)"));
    EXPECT_EQ(Shown(form, "o"), "qty 2");
    EXPECT_EQ(Shown(form, "both"), "Tea");
    form.script("document.getElementById('qty').renderValueElement.firstChild.value=''");
    UserInput(form.page()).typeText(Widget(form, "qty"), "4");
    EXPECT_EQ(Shown(form, "o"), "qty 4");
}

TEST(ControlValues, AlertIsShownWhileTheValueIsInvalid)
{
    // qty is typed as an integer. "2" on load keeps the alert hidden; "many" shows it and marks
    // qty invalid; "3" hides it again, with vq-visible gone.
    FormPage form(Form(R"(<xforms:bind nodeset="line/@qty" type="xsd:integer"/>)",
                       R"(<xforms:input id="qty" ref="line/@qty"><xforms:label>Qty</xforms:label>)"
                       R"(<xforms:alert id="alert">Not a number</xforms:alert></xforms:input>)"));
    EXPECT_TRUE(Has(ClassOf(form, "alert"), "vq-hidden")) << ClassOf(form, "alert");
    UserInput input(form.page());
    form.script("document.getElementById('qty').renderValueElement.firstChild.value=''");
    input.typeText(Widget(form, "qty"), "many");
    EXPECT_TRUE(Has(ClassOf(form, "alert"), "vq-visible")) << ClassOf(form, "alert");
    EXPECT_TRUE(Has(ClassOf(form, "qty"), "vq-invalid")) << ClassOf(form, "qty");
    form.script("document.getElementById('qty').renderValueElement.firstChild.value=''");
    input.typeText(Widget(form, "qty"), "3");
    EXPECT_TRUE(Has(ClassOf(form, "alert"), "vq-hidden")) << ClassOf(form, "alert");
    EXPECT_FALSE(Has(ClassOf(form, "alert"), "vq-visible")) << ClassOf(form, "alert");
}

TEST(StateTokens, TheOtherTokenIsReplacedWhereItStands)
{
    struct Case {
        const char* before;
        bool valid;
        const char* after;
        bool changed;
    };
    // Apply answers whether the list changed. The opposite token is replaced where it stands, so
    // "wide" keeps its place. With neither present, the wanted token is appended; with both
    // present, the opposite is dropped. "vq-invalidated" is a different token, so it is kept and
    // vq-valid appended.
    const std::vector<Case> cases = {
        {"field vq-invalid", true, "field vq-valid", true},
        {"field vq-invalid wide", true, "field vq-valid wide", true},
        {"field", false, "field vq-invalid", true},
        {"field vq-valid", true, "field vq-valid", false},
        {"field vq-valid vq-invalid", true, "field vq-valid", true},
        {"field vq-invalidated", true, "field vq-invalidated vq-valid", true},
    };
    for (const Case& test : cases) {
        std::string classes = test.before;
        EXPECT_EQ(state_class_tokens::Apply(classes, state_class_tokens::kValid, test.valid), test.changed)
            << test.before;
        EXPECT_EQ(classes, test.after) << test.before;
    }
}

TEST(ControlEdges, UnboundControlHasNoStateTokensButItsValueElementIsMarked)
{
    // An unbound control takes no state tokens, yet its value element is still made and carries
    // the class " vq-value", leading space included.
    FormPage form(Form("", R"(<xforms:input id="free"/>)"));
    const std::string classes = ClassOf(form, "free");
    for (const char* token : {"vq-valid", "vq-invalid", "vq-readonly", "vq-readwrite", "vq-enabled"})
        EXPECT_FALSE(Has(classes, token)) << classes;
    EXPECT_EQ(Script(form, "document.getElementById('free').renderValueElement.firstChild.className"),
              " vq-value");
}

// The same text again changes nothing; a write the node refuses raises
// nothing and the field shows the node's value again.
TEST(ControlEdges, SameTextOrARefusedWriteDispatchesNothing)
{
    FormPage form(
        Form(R"x(<xforms:bind nodeset="line/note" readonly="true()"/>)x",
             R"(<xforms:input id="name" ref="line/name"/><xforms:input id="note" ref="line/note"/>)"));
    // setValue with the text the node already holds dispatches nothing, so the event report keeps
    // its size.
    ComPtr<IXFormsControl> name = form.behavior<IXFormsControl>("name");
    const std::size_t before = form.report("events").size();
    EXPECT_EQ(name->setValue(Variant(BStr("Tea"))), S_OK);
    EXPECT_EQ(form.report("events").size(), before);

    // The note is readonly. The field's text is changed first; the write is then refused without
    // an error result or an event, the instance keeps "n", and the field is reset to show it.
    ComPtr<IXFormsControl> note = form.behavior<IXFormsControl>("note");
    form.script("document.getElementById('note').renderValueElement.firstChild.value='typed'");
    EXPECT_EQ(note->setValue(Variant(BStr("typed"))), S_OK);
    EXPECT_EQ(form.report("events").size(), before);
    EXPECT_NE(Instance(form).find("<note>n</note>"), std::string::npos) << Instance(form);
    EXPECT_EQ(Shown(form, "note"), "n");

    // An empty string differs from "Tea" and is written. This is the only xforms-value-changed so
    // far, so the earlier calls raised none.
    EXPECT_EQ(name->setValue(Variant(BStr(""))), S_OK);
    EXPECT_EQ(EventsAt(form, "xforms-value-changed").size(), 1u);
}

TEST(ControlEdges, ValueElementAndRenderingMembers)
{
    FormPage form(Form("", R"(<xforms:input id="c" ref="line/name"/>)"));
    // getValueElement answers S_FALSE here and leaves the pointer null. The control itself is
    // refused as a value element, and setInRange(false) adds vq-out-of-range to the control.
    ComPtr<IXFormsControl> control = form.behavior<IXFormsControl>("c");
    ComPtr<IUnknown> untouched;
    EXPECT_EQ(control->getValueElement(untouched.put()), S_FALSE);
    EXPECT_EQ(untouched.get(), nullptr);
    EXPECT_EQ(control->setValueElement(static_cast<IUnknown*>(control.get())), E_INVALIDARG);
    EXPECT_EQ(control->setInRange(VARIANT_FALSE), S_OK);
    EXPECT_TRUE(Has(ClassOf(form, "c"), "vq-out-of-range")) << ClassOf(form, "c");
}

TEST(Buttons, TriggerShowsItsLabelAndAClickActivatesIt)
{
    // A trigger renders a BUTTON holding its label text, the minimal one shows the same text, and
    // the label element itself is hidden through runtimeStyle. A click on the button gives one
    // DOMActivate. The click on the minimal one answers false yet still activates, making two.
    FormPage form(Form("",
                       R"(<xforms:trigger id="t"><xforms:label id="l">Go</xforms:label></xforms:trigger>)"
                       R"(<xforms:trigger id="link" appearance="minimal"><xforms:label>More</xforms:label>)"
                       R"(</xforms:trigger>)"));
    EXPECT_EQ(Script(form, "document.getElementById('t').renderValueElement.firstChild.tagName"), "BUTTON");
    EXPECT_EQ(Script(form, "document.getElementById('t').renderValueElement.firstChild.innerText"), "Go");
    EXPECT_EQ(Script(form, "document.getElementById('link').renderValueElement.firstChild.innerText"),
              "More");
    EXPECT_EQ(Script(form, "document.getElementById('l').runtimeStyle.display"), "none");
    UserInput input(form.page());
    input.click(Widget(form, "t"));
    EXPECT_EQ(EventsAt(form, "DOMActivate").size(), 1u);
    EXPECT_TRUE(input.click(Widget(form, "link")) == false);
    EXPECT_EQ(EventsAt(form, "DOMActivate").size(), 2u);
}

// Only "true" and "1" tick the box; a click writes "true" or "false", and a
// click on the box of a readonly node is cancelled and writes nothing.
TEST(CheckBox, ShowsTheBooleanAndAClickWritesIt)
{
    struct Case {
        const char* value;
        const char* readonly;
        const char* ticked;
        const char* afterClick;  // the node's value
        const char* tickedAfter;
    };
    // Only "1" and "true" start ticked; "TRUE" and "yes" start unticked. A click flips the box and
    // writes "true" or "false". On the readonly node the click writes nothing, so "1" stays and
    // the box stays ticked.
    const std::vector<Case> cases = {
        {"1", "false()", "true", "false", "false"},   {"true", "false()", "true", "false", "false"},
        {"TRUE", "false()", "false", "true", "true"}, {"yes", "false()", "false", "true", "true"},
        {"1", "true()", "true", "1", "true"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.value) + " readonly " + test.readonly);
        FormPage form(
            R"x(<div )x" + kXsd + R"x(><xforms:model><xforms:instance><d><b>)x" + test.value +
            R"x(</b></d></xforms:instance><xforms:bind nodeset="b" type="xsd:boolean" readonly=")x" +
            test.readonly + R"x("/></xforms:model><xforms:input id="c" ref="b"/></div>)x");
        EXPECT_EQ(Script(form, "document.getElementById('c').renderValueElement.firstChild.checked"),
                  test.ticked);
        UserInput(form.page()).click(Widget(form, "c"));
        EXPECT_NE(Instance(form).find(std::string("<b>") + test.afterClick + "</b>"), std::string::npos)
            << Instance(form);
        EXPECT_EQ(Script(form, "document.getElementById('c-widget').checked"), test.tickedAfter);
    }
}

TEST(TextField, FocusEnteringAndLeavingIsReportedAtTheControl)
{
    // Focus moves from an input to a textarea to another input. The report must hold exactly
    // DOMFocusIn, DOMFocusOut, DOMFocusIn, in that order.
    FormPage form(Form("",
                       R"x(<xforms:input id="a" ref="line/name"/><xforms:textarea id="t" ref="line/note"/>)x"
                       R"x(<xforms:input id="b" ref="line/@qty"/>)x"));
    UserInput input(form.page());
    input.focus(Widget(form, "a"));
    input.focus(Widget(form, "t"));
    input.focus(Widget(form, "b"));
    std::vector<std::string> focus = EventsAt(form, "DOMFocus");
    EXPECT_EQ(focus, (std::vector<std::string>{"DOMFocusIn", "DOMFocusOut", "DOMFocusIn"}));
}

TEST(Buttons, LinkOfANonRelevantTriggerDoesNothing)
{
    // A trigger bound to a non-relevant node carries vq-disabled: the click answers false and no
    // DOMActivate is dispatched.
    FormPage form(Form(R"x(<xforms:bind nodeset="line/note" relevant="false()"/>)x",
                       R"x(<xforms:trigger id="link" ref="line/note" appearance="minimal">)x"
                       R"x(<xforms:label>More</xforms:label></xforms:trigger>)x"));
    EXPECT_FALSE(UserInput(form.page()).click(Widget(form, "link")));
    EXPECT_TRUE(EventsAt(form, "DOMActivate").empty());
    EXPECT_TRUE(Has(ClassOf(form, "link"), "vq-disabled")) << ClassOf(form, "link");
}

TEST(ControlEdges, AnAuthorsValueElementIsReused)
{
    // A span the author marks " vq-value" is used as the value element: no second span is added,
    // and it shows "Tea".
    FormPage form(Form("",
                       R"x(<xforms:output id="o" ref="line/name"><span id="mine" class=" vq-value"></span>)x"
                       R"x(</xforms:output>)x"));
    EXPECT_EQ(Script(form, "document.getElementById('o').getElementsByTagName('span').length"), "1");
    EXPECT_EQ(Script(form, "document.getElementById('o').renderValueElement.innerText"), "Tea");
}

TEST(Buttons, SubmitNamingNoSubmissionRaisesABindingException)
{
    // A submit without a submission attribute raises no binding exception. One naming "nowhere" is
    // reported among the errors, with that name in the line.
    FormPage form(Form(
        "", R"(<xforms:submit id="s" submission="nowhere"><xforms:label>Send</xforms:label>)"
            R"(</xforms:submit><xforms:submit id="quiet"><xforms:label>Q</xforms:label></xforms:submit>)"));
    UserInput input(form.page());
    input.click(Widget(form, "quiet"));
    EXPECT_TRUE(EventsAt(form, "xforms-binding-exception").empty());
    input.click(Widget(form, "s"));
    bool reported = false;
    for (const std::string& line : form.report("errors"))
        reported = reported || line.find("nowhere") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST(TextElements, HintBecomesTheTooltipAndABoundLabelShowsItsNode)
{
    // The label's ref is relative to the control's node, the qty attribute, so "../name" reaches
    // "Tea", which replaces the label's own "x". The hint becomes the title of the value element.
    FormPage form(
        Form("", R"(<xforms:input id="c" ref="line/@qty"><xforms:label id="l" ref="../name">x</xforms:label>)"
                 R"(<xforms:hint>How many</xforms:hint></xforms:input>)"));
    EXPECT_EQ(Script(form, "document.getElementById('c').renderValueElement.title"), "How many");
    EXPECT_EQ(Script(form, "document.getElementById('l').innerText"), "Tea");
}

// Answers the next file dialog with the path given ("" cancels).
struct FileAnswer {
    // The path is captured by value. An empty path answers S_FALSE, which the upload tests use as
    // a cancel; otherwise the path is handed back with S_OK.
    explicit FileAnswer(std::string path)
    {
        dialog_service::SetHandler({[path](const dialog_service::FileDialogRequest&, std::string& chosen) {
                                        if (path.empty()) return S_FALSE;
                                        chosen = path;
                                        return S_OK;
                                    },
                                    nullptr});
    }
    // An empty handler is set back so that later tests get no leftover answer.
    ~FileAnswer() { dialog_service::SetHandler({}); }
};

std::string UploadForm(const std::string& extraBinds = "")
{
    // file holds base64Binary. The chosen file's name goes to line/name and its media type to
    // line/note, both reached from file through "../line".
    return Form(
        R"(<xforms:bind nodeset="file" type="xsd:base64Binary"/>)" + extraBinds,
        R"(<xforms:upload id="u" ref="file"><xforms:label>File</xforms:label>)"
        R"(<xforms:filename ref="../line/name"/><xforms:mediatype ref="../line/note"/></xforms:upload>)");
}

TEST(Upload, AChosenFileIsStoredWithItsNameAndType)
{
    const std::string path = ::testing::TempDir() + "upload-sample.txt";
    // The length 8 keeps the NUL inside the string, so the file holds eight bytes with a zero in
    // the middle.
    std::ofstream(path, std::ios::binary) << std::string("hi\0there", 8);
    FileAnswer answer(path);
    FormPage form(UploadForm());
    UserInput(form.page()).click(Widget(form, "u"));
    const std::string instance = Instance(form);
    // The expected text is the Base64 form of those eight bytes. The name is the file name without
    // its folder, and no "dt:" attribute is written into the instance.
    EXPECT_NE(instance.find("<file>aGkAdGhlcmU=</file>"), std::string::npos) << instance;
    EXPECT_NE(instance.find("<name>upload-sample.txt</name>"), std::string::npos) << instance;
    EXPECT_NE(instance.find("<note>text/plain</note>"), std::string::npos) << instance;
    EXPECT_EQ(instance.find("dt:"), std::string::npos) << instance;
    EXPECT_EQ(EventsAt(form, "xforms-value-changed").size(), 1u);
    std::remove(path.c_str());
}

TEST(Upload, CancelledOrReadonlyUploadChangesNothing)
{
    const std::string path = ::testing::TempDir() + "upload-readonly.bin";
    std::ofstream(path, std::ios::binary) << "data";
    struct Case {
        const char* name;
        std::string answer;
        std::string binds;
    };
    for (const Case& test :
         std::vector<Case>{{"cancelled", "", ""},
                           {"readonly", path, R"x(<xforms:bind nodeset="file" readonly="true()"/>)x"}}) {
        SCOPED_TRACE(test.name);
        // An empty answer cancels the dialog, and a path with a readonly file bind is refused.
        // Either way the instance text must equal the one read before the click, and no value
        // change is dispatched.
        FileAnswer answer(test.answer);
        FormPage form(UploadForm(test.binds));
        const std::string before = Instance(form);
        UserInput(form.page()).click(Widget(form, "u"));
        EXPECT_EQ(Instance(form), before);
        EXPECT_TRUE(EventsAt(form, "xforms-value-changed").empty());
    }
    std::remove(path.c_str());
}

TEST(UploadFile, ReadsExactlyAndRefusesFilesAboveTheLimit)
{
    const std::string path = ::testing::TempDir() + "upload-exact.bin";
    std::string content;
    // 70000 bytes, each i * 7 cut to a char, so zeros and every other byte value occur in the
    // content.
    for (int i = 0; i < 70000; ++i) content += static_cast<char>(i * 7);
    std::ofstream(path, std::ios::binary) << content;
    std::string bytes;
    // With the default limit, the whole file is read back byte for byte. With a limit of 1000 the
    // answer is TooLarge and bytes is left empty, though it held the content before. A missing
    // file is Unreadable.
    EXPECT_EQ(upload_file::ReadWhole(path, bytes), upload_file::ReadResult::Read);
    EXPECT_EQ(bytes, content);
    EXPECT_EQ(upload_file::ReadWhole(path, bytes, 1000), upload_file::ReadResult::TooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(upload_file::ReadWhole(path + ".missing", bytes), upload_file::ReadResult::Unreadable);
    std::remove(path.c_str());
    // Base64 of two bytes is three characters padded with one '='. Hex writes two upper-case
    // digits per byte: 0x01 as "01" and 0xAB as "AB".
    EXPECT_EQ(upload_file::Base64("ab"), "YWI=");
    EXPECT_EQ(upload_file::Hex(std::string("\x01\xAB", 2)), "01AB");
}

}  // namespace
