#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/IDispatch.h"
#include "platform/com/IDispatchEx.h"
#include "platform/com/Variant.h"

class ScriptHeap;

// The script of one page window: one Duktape heap whose global scope falls
// back on the window object. A name that script does not define is looked up
// in the window by name (document, alert, event, elements by id); assigning
// to a name that neither defines creates a script global. Host objects reach
// script through ScriptDispatchProxy, script values reach the host through
// ScriptObjectDispatch; a script function the host receives (a listener) is
// called through its default member: Invoke(DISPID_VALUE, DISPATCH_METHOD).
//
// Everything runs on the calling thread. Script may call the host, which may
// call script again, up to ScriptRunBudget::maximumDepth levels; the nested
// runs share the time budget of the outermost one. A failure gives a failing
// HRESULT with the error information "message (source:line)", and an error
// that no script can catch any more is also handed to the error reporter.
//
// The engine keeps the host objects script met until it is destroyed; the
// host destroys it when the page goes (the window it refers to cannot).
class ScriptEngine {
public:
    explicit ScriptEngine(ComPtr<IDispatch> window);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // Default: standard error, prefixed "script error: ".
    void setErrorReporter(std::function<void(const std::string&)> reporter);
    // The time one run may take (default 5000 ms); a script still running
    // then is stopped with an error, and the engine goes on.
    void setTimeBudget(std::chrono::milliseconds budget);
    // The memory the page's script may use (default 512 MB); past it, the
    // allocation that fails is an error ("alloc failed") in script.
    void setMemoryLimit(std::size_t bytes);

    // Runs code in the global scope, as a script element does; *result gets
    // the value of its last expression statement. firstLine is the line of
    // the page the code starts on.
    HRESULT execute(std::string_view code, std::string_view sourceName, int firstLine, Variant* result);

    // Compiles an inline event handler (onclick="…"): the body of a function
    // whose scope chain holds scopes innermost first (the element, then its
    // form or document) before the globals, and whose this is the first
    // scope. A leading "javascript:" is a label. The handler runs when its
    // default member is invoked as a method; "return false" gives VT_BOOL
    // false.
    HRESULT compileHandler(std::string_view code, const std::vector<ComPtr<IDispatch>>& scopes,
                           std::string_view sourceName, ComPtr<IDispatch>* handler);

    // The global object: script globals by name, with their case respected
    // under fdexNameCaseSensitive.
    HRESULT global(ComPtr<IDispatchEx>* global);

private:
    std::shared_ptr<ScriptHeap> heap_;
};
