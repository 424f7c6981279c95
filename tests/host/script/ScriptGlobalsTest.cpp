/*
 * Tests how host objects appear to script and how script globals appear to the host. Window
 * members and elements by id are globals, method reads stay bound to their object, and assignments
 * and expandos reach host objects. Identity is kept, and script names hide window names.
 * ScriptGlobalObject drives the engine's global as IDispatchEx: it looks names up with or without
 * case, calls functions, reads and creates variables, and passes host lists into script.
 */
#include "platform/com/ErrorInfo.h"
#include "tests/host/script/ScriptEngineFixture.h"
#include "tests/host/script/ScriptTestList.h"

namespace {

using ScriptGlobals = ScriptEngineFixture;

TEST_F(ScriptGlobals, WindowMembersAndElementsByIdAreGlobals)
{
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"document.title", "Test page"},      {"no.innerHTML", "No"},
        {"group.parentNode.relevant", "yes"}, {"document.getElementById('no').innerHTML", "No"},
        {"typeof document.title", "string"},  {"typeof alert", "function"},
        {"typeof notAnywhere", "undefined"},
    };
    // group.parentNode is form1, whose relevant the fixture sets to "yes".
    for (const auto& c : cases) EXPECT_EQ(text(c.code), c.expected) << c.code;
}

TEST_F(ScriptGlobals, MethodsAreCalledAndPropertiesAreRead)
{
    run("alert('one'); alert(document.title)");
    EXPECT_EQ(window->log, (std::vector<std::string>{"one", "Test page"}));
    run("var activate = no.setActive");
    // Reading only yields a callable. The count stays 0 until the two calls that follow.
    EXPECT_EQ(no.activations, 0) << "reading a method must not call it";
    run("activate(); no.setActive()");
    EXPECT_EQ(no.activations, 2);
}

// A method read from an object calls that object, however often the same
// method of other objects of its kind was read and called before.
TEST_F(ScriptGlobals, AMethodCallsTheObjectItWasReadFrom)
{
    // Form counts first.setActive() and again(). no counts no.setActive(), fromNo() and
    // fromNo.call(group), because the object a method was read from wins over this. group counts
    // only its own call; its bare read adds nothing.
    run("var fromNo = no.setActive, first = document.getElementById('form1');"
        "first.setActive(); group.setActive; no.setActive(); fromNo(); group.setActive();"
        "var again = first.setActive; again(); fromNo.call(group)");
    EXPECT_EQ(no.activations, 3);
    EXPECT_EQ(form.activations, 2);
    EXPECT_EQ(group.activations, 1);
}

TEST_F(ScriptGlobals, AssignmentsReachHostProperties)
{
    run("document.title = 'Renamed'; no.innerHTML = 'Yes'; no.className = 'active'");
    EXPECT_EQ(document.title, "Renamed");
    EXPECT_EQ(no.innerHTML, "Yes");
    EXPECT_EQ(no.className, "active");
}

TEST_F(ScriptGlobals, UnknownNamesOnHostObjectsAreExpandos)
{
    // custom is no host property, so it is kept as an expando: 41 + 1 gives 42, in finds it, and
    // after delete it is undefined.
    EXPECT_EQ(text("no.custom = 41; no.custom + 1"), "42");
    EXPECT_EQ(text("'custom' in no"), "true");
    EXPECT_EQ(text("delete no.custom; typeof no.custom"), "undefined");
}

TEST_F(ScriptGlobals, SameHostObjectIsSameScriptObject)
{
    EXPECT_EQ(text("no === document.getElementById('no')"), "true");
    EXPECT_EQ(text("document === document"), "true");
    EXPECT_EQ(text("no.parentNode === group"), "true");
    EXPECT_EQ(text("no === group"), "false");
    // The mark set through no is seen through getElementById, so both reach one script object.
    EXPECT_EQ(text("no.mark = 'kept'; document.getElementById('no').mark"), "kept");
}

TEST_F(ScriptGlobals, AssignedAndDeclaredNamesStayForLaterScripts)
{
    run("function Spinner() { this.turns = 3; }");
    run("U = new Spinner(); var declared = 'v';");
    // U is assigned without a declaration and declared is made by var; both, and U's three turns
    // from Spinner, are visible in the next run.
    EXPECT_EQ(text("typeof U + ':' + U.turns + ':' + declared"), "object:3:v");
}

TEST_F(ScriptGlobals, WindowNamesThatTheWindowLacksAreTheScriptGlobals)
{
    run("var declared = 'd'; window.assigned = 'a'; window.document.title = 'via window'");
    // window.declared finds the var "d", assigned finds "a", and window.nothing is undefined,
    // giving "daundefined". The name assigned through window is then visible on the engine global.
    EXPECT_EQ(text("window.declared + assigned + typeof window.nothing"), "daundefined");
    EXPECT_EQ(document.title, "via window");
    ComPtr<IDispatchEx> global;
    ASSERT_EQ(engine->global(&global), S_OK);
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(global->GetDispID("assigned", fdexNameCaseSensitive, &id), S_OK);
}

TEST_F(ScriptGlobals, ScriptGlobalsHideWindowNames)
{
    run("var alert = function (text) { return 'mine:' + text; }");
    // The var hides the window's alert, so nothing is logged.
    EXPECT_EQ(text("alert('x')"), "mine:x");
    EXPECT_TRUE(window->log.empty());
}

TEST_F(ScriptGlobals, UndefinedNameIsAReferenceError)
{
    EXPECT_EQ(attempt("notAnywhere + 1"), E_FAIL);
    EXPECT_NE(errorText().find("ReferenceError"), std::string::npos) << errorText();
    EXPECT_NE(errorText().find("notAnywhere"), std::string::npos) << errorText();
}

TEST_F(ScriptGlobals, CallingAHostObjectCallsItsDefaultMember)
{
    EXPECT_EQ(text("document('abc')"), "echo:abc");
    // Concatenation turns document into "[object]" instead of calling its default member.
    EXPECT_EQ(text("'' + document"), "[object]") << "the default member is a method, not a value";
}

TEST_F(ScriptGlobals, FailedHostCallThrowsItsErrorInformation)
{
    // Caught, the host error's message has no place. Uncaught, the place is added.
    EXPECT_EQ(text("try { document.refuse(); 'no error' } catch (e) { e.message }"), "the document refused");
    EXPECT_EQ(attempt("document.refuse()"), E_FAIL);
    EXPECT_EQ(errorText(), "the document refused (page.js:1)");
}

class ScriptGlobalObject : public ScriptEngineFixture {
protected:
    ScriptGlobalObject()
    {
        // total calls list(i) through the list's default member and adds up each item's relevant
        // value.
        run("function Greet(name) { return 'hello ' + name; } var counter = 7;"
            "function total(list) { var sum = 0; for (var i = 0; i < list.length; i++) sum += "
            "list(i).relevant;"
            " return sum; }");
        EXPECT_EQ(engine->global(&global), S_OK);
    }

    ComPtr<IDispatchEx> global;
};

TEST_F(ScriptGlobalObject, NamesAreFoundWithOrWithoutCase)
{
    const struct {
        const char* name;
        std::uint32_t options;
        bool found;
    } cases[] = {
        {"Greet", fdexNameCaseSensitive, true},
        {"greet", fdexNameCaseSensitive, false},
        {"greet", 0, true},
        {"COUNTER", 0, true},
        {"missing", 0, false},
        {"document", fdexNameCaseSensitive, false},  // the window's, not a script global
    };
    for (const auto& c : cases) {
        DISPID id = DISPID_UNKNOWN;
        // Without fdexNameCaseSensitive, greet and COUNTER still match Greet and counter.
        EXPECT_EQ(SUCCEEDED(global->GetDispID(c.name, c.options, &id)), c.found) << c.name;
    }
}

TEST_F(ScriptGlobalObject, HostCallsGlobalFunctionsAndReadsGlobals)
{
    DISPID greet = DISPID_UNKNOWN;
    DISPID counter = DISPID_UNKNOWN;
    ASSERT_EQ(global->GetDispID("Greet", fdexNameCaseSensitive, &greet), S_OK);
    ASSERT_EQ(global->GetDispID("counter", fdexNameCaseSensitive, &counter), S_OK);
    Variant result;
    ASSERT_EQ(global->InvokeEx(greet, DISPATCH_METHOD, {Variant("you")}, &result), S_OK);
    EXPECT_EQ(result, Variant("hello you"));
    ASSERT_EQ(global->Invoke(counter, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result, Variant(7));
}

TEST_F(ScriptGlobalObject, HostPassesObjectsToScript)
{
    // With relevant 2 on no and 3 on form, total over the two-item list gives 5.
    no.relevant = Variant(2);
    form.relevant = Variant(3);
    auto list = MakeObject<ScriptTestList>(
        std::vector<ComPtr<IDispatch>>{ComPtr<IDispatch>(&no), ComPtr<IDispatch>(&form)});
    DISPID total = DISPID_UNKNOWN;
    ASSERT_EQ(global->GetDispID("total", fdexNameCaseSensitive, &total), S_OK);
    Variant result;
    ASSERT_EQ(global->InvokeEx(total, DISPATCH_METHOD, {Variant(ComPtr<IDispatch>(list))}, &result), S_OK);
    EXPECT_EQ(result, Variant(5));
}

TEST_F(ScriptGlobalObject, HostPutsAndEnsuresGlobals)
{
    DISPID made = DISPID_UNKNOWN;
    // fdexNameEnsure creates the missing name, so the put that follows has an id to target.
    ASSERT_EQ(global->GetDispID("madeByHost", fdexNameCaseSensitive | fdexNameEnsure, &made), S_OK);
    Variant ignored;
    ASSERT_EQ(global->InvokeEx(made, DISPATCH_PROPERTYPUT, {Variant(12)}, &ignored), S_OK);
    EXPECT_EQ(text("madeByHost * 2"), "24");
}

TEST_F(ScriptGlobalObject, GlobalIsTheSameObjectEveryTime)
{
    ComPtr<IDispatchEx> again;
    ASSERT_EQ(engine->global(&again), S_OK);
    // A second request for the global gives the same object as the first.
    EXPECT_EQ(IdentityOf(again), IdentityOf(global));
}

}  // namespace
