/*
 * Tests script functions handed to the host through keep and call, used as dispatch callbacks
 * through their default member. The same function reaches the host as the same object, and stays
 * alive across later runs and across engines. A script error comes back as a failed HRESULT and is
 * reported only when it leaves the outermost run. CallBack invokes a kept callback, checks its
 * result code and prints the pending error information on a mismatch.
 */
#include "platform/com/ErrorInfo.h"
#include "tests/host/script/ScriptEngineFixture.h"

namespace {

using ScriptCallbacks = ScriptEngineFixture;

Variant CallBack(IDispatch* callback, const DispatchArguments& arguments, HRESULT expected = S_OK)
{
    Variant result;
    EXPECT_EQ(callback->Invoke(DISPID_VALUE, DISPATCH_METHOD, arguments, &result), expected)
        << error_info::Peek();
    return result;
}

TEST_F(ScriptCallbacks, HostCallsAScriptFunctionItReceived)
{
    run("var factor = 6; keep(function (n) { alert('called with ' + n); return factor * n; })");
    ASSERT_EQ(window->callbacks.size(), 1u);
    // factor 6 times the argument 7 gives 42. The logged alert shows the call ran the script's own
    // code.
    EXPECT_EQ(CallBack(window->callbacks[0].get(), {Variant(7)}), Variant(42));
    EXPECT_EQ(window->log, std::vector<std::string>{"called with 7"});
}

TEST_F(ScriptCallbacks, SameFunctionReachesHostAsSameObject)
{
    run("function listener() {} keep(listener); keep(listener); keep(function () {})");
    ASSERT_EQ(window->callbacks.size(), 3u);
    // Both keeps of listener give one identity; a separate function literal gives another.
    EXPECT_EQ(IdentityOf(window->callbacks[0]), IdentityOf(window->callbacks[1]));
    EXPECT_NE(IdentityOf(window->callbacks[0]), IdentityOf(window->callbacks[2]));
}

TEST_F(ScriptCallbacks, CallbackOutlivesTheScriptThatMadeIt)
{
    run("(function () { var calls = 0; keep(function () { return ++calls; }); })()");
    // Many short-lived objects invite a collection. The closure must survive it with its counter
    // intact, so the second call returns 2.
    run("var garbage = []; for (var i = 0; i < 10000; i++) garbage.push({ i: i }); garbage = null");
    CallBack(window->callbacks[0].get(), {});
    EXPECT_EQ(CallBack(window->callbacks[0].get(), {}), Variant(2));
}

TEST_F(ScriptCallbacks, ScriptCallsHostWhichCallsScriptBack)
{
    // The title "Test page" joined to 2 + 3 gives "Test page:5". The second line nests two host
    // calls, and the innermost value comes all the way out.
    EXPECT_EQ(text("call(function (a, b) { return document.title + ':' + (a + b); }, 2, 3)"), "Test page:5");
    EXPECT_EQ(text("call(function () { return call(function () { return 'deep'; }); })"), "deep");
}

TEST_F(ScriptCallbacks, CallbackThatThrowsFailsItsCall)
{
    run("keep(function () { throw new TypeError('bad callback'); })");
    CallBack(window->callbacks[0].get(), {}, E_FAIL);
    // The throw leaves the only run in progress, the host's Invoke, so it is reported once with
    // its file and line.
    ASSERT_EQ(reported.size(), 1u) << "an error leaving the outermost run is reported";
    EXPECT_EQ(reported[0], "TypeError: bad callback (test.js:1)");
}

TEST_F(ScriptCallbacks, ErrorOfANestedRunReachesTheScriptAroundIt)
{
    EXPECT_EQ(
        text("try { call(function () { throw new Error('inner'); }) } catch (e) { 'caught ' + e.message }"),
        "caught inner (test.js:1)");
    EXPECT_TRUE(reported.empty()) << "a caught error is not reported";
}

TEST_F(ScriptCallbacks, NonFunctionObjectCannotBeCalled)
{
    run("keep({ notAFunction: true })");
    CallBack(window->callbacks[0].get(), {}, E_FAIL);
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(ScriptCallbacks, FunctionOfOneEngineIsCalledFromAnother)
{
    auto otherWindow = MakeObject<ScriptTestWindow>();
    ScriptEngine other{ComPtr<IDispatch>(otherWindow)};
    run("var here = 'first engine'; keep(function (suffix) { return here + suffix; })");
    // The second engine receives the callback as its window's value. The call resolves here in the
    // first engine's scope, so the result names the first engine.
    otherWindow->value = Variant(window->callbacks[0]);
    Variant result;
    ASSERT_EQ(other.execute("var here = 'second engine'; value('!')", "other.js", 1, &result), S_OK);
    EXPECT_EQ(result, Variant("first engine!"));
}

TEST_F(ScriptCallbacks, ScriptMayDestroyItsEngineWhileRunning)
{
    // Resetting the engine from inside a host call must still let the running script finish and
    // hand back its value.
    window->onHook = [this] { engine.reset(); };
    Variant result;
    EXPECT_EQ(engine->execute("hook(); 'finished'", "test.js", 1, &result), S_OK);
    EXPECT_EQ(engine, nullptr);
    EXPECT_EQ(result, Variant("finished"));
}

}  // namespace
