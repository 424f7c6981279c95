#include "host/script/ScriptEngine.h"

#include "host/script/DuktapeHooks.h"
#include "host/script/ScriptDispatchProxy.h"
#include "host/script/ScriptErrorText.h"
#include "host/script/ScriptHeap.h"
#include "host/script/ScriptObjectDispatch.h"
#include "host/script/ScriptRun.h"
#include "host/script/ScriptText.h"
#include "host/script/ScriptValueBridge.h"

namespace {

void PushText(duk_context* context, std::string_view utf8)
{
    const std::string text = ScriptText::ToScript(utf8);
    duk_push_lstring(context, text.data(), text.size());
}

// [window] → the window behind the global scope, its expandos the script
// globals, and the throw-site hook.
duk_ret_t InstallGlobals(duk_context* context, void*)
{
    if (ScriptDispatchProxy::HostObjectOf(context, 0)) {
        ScriptDispatchProxy::KeepExpandosAsGlobals(context, 0);
        vq_script_set_global_fallback(context);
    }
    ScriptErrorText::InstallThrowSiteRecorder(context);
    duk_push_undefined(context);
    return 1;
}

// [source name] → the value of the program.
duk_ret_t CompileAndRun(duk_context* context, void*)
{
    duk_compile(context, 0);
    duk_call(context, 0);
    return 1;
}

// [source name scopes] → the handler. The source is a function that, called
// with the array of scopes as this, returns the handler closed over them.
duk_ret_t CompileHandler(duk_context* context, void*)
{
    duk_insert(context, 0);
    duk_compile(context, 0);
    duk_call(context, 0);
    duk_swap(context, 0, 1);
    duk_call_method(context, 0);
    return 1;
}

// Scope i is reached as this[i]: "this" is not looked up in the scopes the
// way a parameter name would be, so no name is added to the handler's scope.
// The body ends on a line of its own, after any comment on its last line.
std::string HandlerSource(std::string_view body, std::size_t scopeCount)
{
    std::string source = "(function () { ";
    for (std::size_t i = scopeCount; i-- > 0;) source += "with (this[" + std::to_string(i) + "]) ";
    source += "return function () {";
    source += body;
    source += scopeCount > 0 ? "\n}.bind(this[0]); })" : "\n}; })";
    return source;
}

}  // namespace

ScriptEngine::ScriptEngine(ComPtr<IDispatch> window) : heap_(std::make_shared<ScriptHeap>())
{
    ScriptRun run(heap_);
    ScriptValueBridge(*heap_).push(Variant(std::move(window)));
    run.call(InstallGlobals, nullptr, 1, nullptr);
}

ScriptEngine::~ScriptEngine() = default;

void ScriptEngine::setErrorReporter(std::function<void(const std::string&)> reporter)
{
    heap_->setErrorReporter(std::move(reporter));
}

void ScriptEngine::setTimeBudget(std::chrono::milliseconds budget)
{
    heap_->budget().setLimit(budget);
}

void ScriptEngine::setMemoryLimit(std::size_t bytes)
{
    heap_->memory().setLimit(bytes);
}

HRESULT ScriptEngine::execute(std::string_view code, std::string_view sourceName, int firstLine,
                              Variant* result)
{
    // Blank lines in front make the interpreter's line numbers the page's.
    std::string source(firstLine > 1 ? firstLine - 1 : 0, '\n');
    source += code;
    ScriptRun run(heap_);
    PushText(run.context(), source);
    PushText(run.context(), sourceName);
    return run.call(CompileAndRun, nullptr, 2, result);
}

HRESULT ScriptEngine::compileHandler(std::string_view code, const std::vector<ComPtr<IDispatch>>& scopes,
                                     std::string_view sourceName, ComPtr<IDispatch>* handler)
{
    if (!handler) return E_POINTER;
    handler->reset();
    std::vector<Variant> scopeValues;
    for (const ComPtr<IDispatch>& scope : scopes)
        if (scope) scopeValues.emplace_back(scope);
    ScriptRun run(heap_);
    PushText(run.context(), HandlerSource(code, scopeValues.size()));
    PushText(run.context(), sourceName);
    ScriptValueBridge(*heap_).push(Variant::Array(std::move(scopeValues)));
    Variant compiled;
    if (HRESULT hr = run.call(CompileHandler, nullptr, 3, &compiled); FAILED(hr)) return hr;
    *handler = ComPtr<IDispatch>(compiled.asDispatch());
    return S_OK;
}

HRESULT ScriptEngine::global(ComPtr<IDispatchEx>* global)
{
    if (!global) return E_POINTER;
    duk_context* context = heap_->context();
    duk_push_global_object(context);
    *global = ComPtr<IDispatchEx>(ScriptObjectDispatch::ViewOf(*heap_, -1));
    duk_pop(context);
    return S_OK;
}
