/*
 * Tests how the engine fails. Errors carry page.js line numbers counted from the first line. A
 * time budget aborts runaway script with E_ABORT, even in native work, nested host calls or
 * host-invoked callbacks. Recursion and deep nesting raise RangeError, host re-entry is capped at
 * 64 levels, and a memory limit stops hoarding script. expectFailure checks the result code and
 * the error text, that the text was reported exactly once, and that the engine still runs
 * afterwards.
 */
#include <chrono>

#include "platform/com/ErrorInfo.h"
#include "tests/host/script/ScriptEngineFixture.h"

namespace {

using namespace std::chrono_literals;

class ScriptErrors : public ScriptEngineFixture {
protected:
    // The script failed with code, its error text holds fragment, that text
    // was reported once, and the engine still runs scripts.
    void expectFailure(std::string_view code, HRESULT expected, const std::string& fragment)
    {
        // Cleared first, so reports from earlier cases are not counted.
        reported.clear();
        EXPECT_EQ(attempt(code), expected) << code;
        EXPECT_NE(errorText().find(fragment), std::string::npos) << code << " gave: " << errorText();
        EXPECT_EQ(reported, std::vector<std::string>{errorText()}) << code;
        // A later successful 1 + 1 shows the engine recovered from the failure.
        EXPECT_EQ(run("1 + 1"), Variant(2)) << "after " << code;
    }
};

TEST_F(ScriptErrors, BadScriptsFailWithMessageAndPlace)
{
    const struct {
        const char* code;
        const char* message;
        const char* place;
    } cases[] = {
        {"var = 1;", "SyntaxError", "(page.js:1)"},
        {"\n\nthrow new Error('boom')", "boom", "(page.js:3)"},
        {"\nthrow 'plain text'", "uncaught exception: plain text", "(page.js:2)"},
        {"\n\n\nnull.x", "TypeError", "(page.js:4)"},
        {"missingFunction()", "ReferenceError", "(page.js:1)"},
        {"var o = { toString: function () { throw 'again'; } };\nthrow o", "uncaught exception",
         "(page.js:2)"},
    };
    // Leading newlines set each case's line: two before the throw give page.js:3, three before
    // null.x give page.js:4. The last case throws an object whose toString itself throws, so only
    // the generic text can be checked.
    for (const auto& c : cases) {
        expectFailure(c.code, E_FAIL, c.message);
        EXPECT_NE(errorText().find(c.place), std::string::npos) << c.code << " gave: " << errorText();
    }
}

TEST_F(ScriptErrors, LinesCountFromTheFirstLineOnThePage)
{
    const struct {
        int firstLine;
        const char* expected;
    } cases[] = {{1, "x (page.js:2)"}, {10, "x (page.js:11)"}};
    for (const auto& c : cases) {
        EXPECT_EQ(attempt("var a = 1;\nthrow new Error('x')", c.firstLine), E_FAIL);
        EXPECT_EQ(errorText(), c.expected);
    }
}

TEST_F(ScriptErrors, ErrorInAFunctionNamesWhereTheFunctionIs)
{
    ASSERT_EQ(engine->execute("function fail() {\n  throw new Error('late');\n}", "library.js", 1, nullptr),
              S_OK);
    expectFailure("fail()", E_FAIL, "late (library.js:2)");
}

TEST_F(ScriptErrors, RunawayScriptIsStopped)
{
    engine->setTimeBudget(200ms);
    expectFailure("while (true) {}", E_ABORT, "script ran longer than 200 ms and was stopped (page.js:1)");
}

TEST_F(ScriptErrors, RunawayScriptCannotCatchItsWayOut)
{
    engine->setTimeBudget(200ms);
    // Passing requires that neither the catch nor the continue in finally can resume the loop once
    // the stop is raised.
    expectFailure("for (;;) { try { while (true) {} } catch (e) {} finally { continue; } }", E_ABORT,
                  "was stopped");
}

TEST_F(ScriptErrors, RunawayInsideANestedCallStopsEveryLevel)
{
    engine->setTimeBudget(200ms);
    expectFailure("try { call(function () {\n while (true) {} }) } catch (e) {}\n alert('after')", E_ABORT,
                  "was stopped");
    // The empty log shows alert('after') never ran: the abort crossed the host call and the
    // surrounding try.
    EXPECT_TRUE(window->log.empty());
}

// Work that runs few instructions of its own (native joins, compiles,
// regular expression backtracking) is stopped by the same budget.
TEST_F(ScriptErrors, RunawayNativeWorkIsStopped)
{
    engine->setTimeBudget(200ms);
    // Each of 12 levels quotes the previous code and evaluates it twice, so one loop pass runs
    // 4096 evaluations of "1" plus their compiles.
    const std::string nestedEval = [] {
        std::string code = "1";
        for (int level = 0; level < 12; ++level) {
            std::string quoted;
            for (char c : code) quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
            code = "eval(\"" + quoted + "\") + eval(\"" + quoted + "\")";
        }
        return "for (;;) { " + code + " }";
    }();
    // Covers a join loop, the same loop inside try, one huge join, two backtracking patterns on 40
    // and 60 a's ending in c, and the nested evals.
    const std::string slowNative[] = {
        "while (true) { new Array(100000).join('y') }",
        "while (true) { try { new Array(100000).join('y') } catch (e) {} }",
        "new Array(1 << 28).join('x')",
        "/(a+)+b/.test('" + std::string(40, 'a') + "c')",
        "/(a|aa)+b/.test('" + std::string(60, 'a') + "c')",
        nestedEval,
    };
    for (const std::string& code : slowNative) expectFailure(code, E_ABORT, "was stopped");
}

TEST_F(ScriptErrors, RunawayCallbackCalledByTheHostIsStopped)
{
    engine->setTimeBudget(200ms);
    run("keep(function () { while (true) {} })");
    Variant result;
    // Even when the host invokes the callback outside any run, the budget applies and the call
    // returns E_ABORT. The check after it shows the engine still works.
    EXPECT_EQ(window->callbacks[0]->Invoke(DISPID_VALUE, DISPATCH_METHOD, {}, &result), E_ABORT);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(text("'still running'"), "still running");
}

TEST_F(ScriptErrors, FinalizerOutsideARunIsStoppedAtOnce)
{
    // Only the engine's end collects the cycle, outside any run of script.
    run("var a = {}; Duktape.fin(a, function () { alert('finalized'); for (;;) {} }); a.self = a; a = null");
    // The empty log shows the finalizer was stopped before its alert could run.
    engine.reset();
    EXPECT_TRUE(window->log.empty());
}

TEST_F(ScriptErrors, DeepRecursionIsAnError)
{
    const char* recursions[] = {
        "function f() { f(); } f()",
        "var o = { toString: function () { return '' + o; } }; '' + o",
        "var o = {}; Object.defineProperty(o, 'x', { get: function () { return o.x; } }); o.x",
        "function f() { return [1].map(f); } f()",
        "var p = new Proxy({}, { get: function (target, key) { return p[key]; } }); p.x",
    };
    // Recursion through plain calls, toString, a getter, a native map callback and a Proxy trap
    // must each end in RangeError.
    for (const char* code : recursions) expectFailure(code, E_FAIL, "RangeError");
}

TEST_F(ScriptErrors, RecursionThroughTheHostIsLimited)
{
    // Each level of f re-enters through the host's call, so the host's nesting limit of 64 is what
    // fails it.
    expectFailure("function f() { call(f); } f()", E_FAIL, "nested more than 64 deep");
}

TEST_F(ScriptErrors, DeeplyNestedInputIsAnError)
{
    // 100000 levels of parentheses, brackets and JSON arrays, and 50000 regular expression groups,
    // must each fail with RangeError.
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    const std::string deepArray = std::string(100000, '[') + std::string(100000, ']');
    const std::string deepPattern =
        "/" + std::string(50000, '(') + "a" + std::string(50000, ')') + "/.test('a')";
    const std::string deepJson = "JSON.parse('" + deepArray + "')";
    for (const std::string& code : {deep, deepArray, deepPattern, deepJson})
        expectFailure(code, E_FAIL, "RangeError");
}

TEST_F(ScriptErrors, ScriptRunningOutOfMemoryFails)
{
    // 16 << 20 bytes is 16 MiB.
    engine->setMemoryLimit(std::size_t{16} << 20);
    // Doubling a string on each pass reaches the limit quickly. The second hoarder also
    // concatenates a host property on each pass.
    const char* hoarders[] = {
        "(function () { var bits = 'x', all = []; for (;;) { all.push(bits); bits += bits; } })()",
        "(function () { var bits = 'x', all = []; for (;;) { all.push(bits + no.id); bits += bits; } })()",
    };
    for (const char* code : hoarders) expectFailure(code, E_FAIL, "alloc failed");
}

TEST_F(ScriptErrors, HostErrorKeepsThePlaceOfTheScriptThatCalled)
{
    expectFailure("\ndocument.refuse()", E_FAIL, "the document refused (page.js:2)");
}

}  // namespace
