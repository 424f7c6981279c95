/*
 * Tests that a compiled event handler finds bare names through the scopes given to compileHandler,
 * innermost first, then through the script globals and the window. They also check that `this` is
 * the first scope, that a leading "javascript:" and a trailing comment are accepted, and how
 * failures are reported. compile passes the element "no", its form and the document as the scopes,
 * and fire calls the handler as a method through DISPID_VALUE. A compile error comes back both as
 * error information and in the fixture's reported list. A handler that outlives its engine returns
 * E_UNEXPECTED.
 */
#include "platform/com/ErrorInfo.h"
#include "tests/host/script/ScriptEngineFixture.h"

namespace {

class ScriptHandlers : public ScriptEngineFixture {
protected:
    // A handler on the element "no", with its form and the document as the
    // outer scopes.
    ComPtr<IDispatch> compile(std::string_view code)
    {
        ComPtr<IDispatch> handler;
        // The first scope is the innermost one and becomes `this`. "no.onclick" is the name error
        // messages use, as the syntax-error test checks with "(no.onclick:".
        const HRESULT hr = engine->compileHandler(
            code, {ComPtr<IDispatch>(&no), ComPtr<IDispatch>(&form), ComPtr<IDispatch>(&document)},
            "no.onclick", &handler);
        // error_info::Take reads the pending error text, so a failed compile prints its cause next
        // to the code.
        EXPECT_EQ(hr, S_OK) << code << ": " << error_info::Take();
        return handler;
    }

    Variant fire(std::string_view code)
    {
        ComPtr<IDispatch> handler = compile(code);
        Variant result;
        // When compile failed, fire returns an empty Variant, so the case fails on its comparison
        // instead of calling through a null handler.
        if (!handler) return result;
        EXPECT_EQ(handler->Invoke(DISPID_VALUE, DISPATCH_METHOD, {}, &result), S_OK) << code;
        return result;
    }
};

TEST_F(ScriptHandlers, NamesResolveThroughTheScopesInnermostFirst)
{
    window->event = Variant("the event");
    run("var pageGlobal = 'global'");
    const struct {
        const char* code;
        Variant expected;
    } cases[] = {
        {"return innerHTML", Variant("No")},
        {"return parentNode.parentNode.relevant", Variant("yes")},
        {"return id", Variant("no")},              // the element's id hides the form's
        {"return title", Variant("Test page")},    // from the document
        {"return pageGlobal", Variant("global")},  // from the globals
        {"return event", Variant("the event")},    // from the window
        {"return typeof alert", Variant("function")},
    };
    // Each case compiles a handler of its own, so the cases share only the state set up before the
    // loop.
    for (const auto& c : cases) EXPECT_EQ(fire(c.code), c.expected) << c.code;
}

TEST_F(ScriptHandlers, AssignmentsAndCallsReachTheElement)
{
    fire("className = 'pressed'; setActive()");
    EXPECT_EQ(no.className, "pressed");
    EXPECT_EQ(no.activations, 1);
}

TEST_F(ScriptHandlers, ThisIsTheFirstScope)
{
    EXPECT_EQ(fire("return this === no"), Variant(true));
    EXPECT_EQ(fire("return this.id"), Variant("no"));
}

TEST_F(ScriptHandlers, JavascriptLabelAndReturnValues)
{
    const struct {
        const char* code;
        Variant expected;
    } cases[] = {
        {"return false", Variant(false)},
        {"javascript: return false", Variant(false)},
        {"javascript:alert('clicked')", Variant()},
        {"setActive(); // last line is a comment", Variant()},
    };
    for (const auto& c : cases) EXPECT_EQ(fire(c.code), c.expected) << c.code;
    // Only the third case calls alert, so the log holds exactly one entry. In JavaScript,
    // "javascript:" parses as a statement label, so the code after it still runs.
    EXPECT_EQ(window->log, std::vector<std::string>{"clicked"});
}

TEST_F(ScriptHandlers, HandlerWithoutScopesSeesTheGlobals)
{
    ComPtr<IDispatch> handler;
    // With an empty scope list, names go straight to the globals, where document is the window's
    // member.
    ASSERT_EQ(engine->compileHandler("return document.title", {}, "expression", &handler), S_OK);
    Variant result;
    ASSERT_EQ(handler->Invoke(DISPID_VALUE, DISPATCH_METHOD, {}, &result), S_OK);
    EXPECT_EQ(result, Variant("Test page"));
}

TEST_F(ScriptHandlers, SyntaxErrorInHandlerFailsToCompile)
{
    ComPtr<IDispatch> handler;
    EXPECT_EQ(engine->compileHandler("return (", {ComPtr<IDispatch>(&no)}, "no.onclick", &handler), E_FAIL);
    EXPECT_FALSE(handler);
    const std::string text = error_info::Take();
    EXPECT_NE(text.find("SyntaxError"), std::string::npos) << text;
    EXPECT_NE(text.find("(no.onclick:"), std::string::npos) << text;
    // The compile error also reaches the fixture's reporter exactly once, with the same text that
    // Take returned.
    EXPECT_EQ(reported, std::vector<std::string>{text});
}

TEST_F(ScriptHandlers, HandlerReleasedAfterTheEngineIsGoneIsInert)
{
    ComPtr<IDispatch> handler = compile("return 1");
    // The engine goes away while the handler is still held, so the Invoke below must fail with
    // E_UNEXPECTED and error text containing "gone".
    engine.reset();
    Variant result;
    EXPECT_EQ(handler->Invoke(DISPID_VALUE, DISPATCH_METHOD, {}, &result), E_UNEXPECTED);
    EXPECT_NE(error_info::Take().find("gone"), std::string::npos);
    // Releasing the handler after its engine is gone must also work.
    handler.reset();
}

}  // namespace
