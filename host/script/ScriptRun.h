#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "duktape.h"
#include "platform/com/HResult.h"

class ScriptHeap;
class Variant;

// One entry of the host into script. It holds the heap for its duration,
// counts as a level of nesting and, when it is the outermost run, starts the
// time budget. Everything that runs script goes through call(), a protected
// call: nothing thrown in script unwinds through host code.
class ScriptRun {
public:
    // What a run does: it finds its arguments from index 0 of its own call
    // frame, and returns 1 with its value on the stack top, or throws.
    using Operation = duk_ret_t (*)(duk_context* context, void* data);

    explicit ScriptRun(std::shared_ptr<ScriptHeap> heap);
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    ScriptHeap& heap() const { return *heap_; }
    duk_context* context() const;

    // Makes room for count more values on the stack; false (with error
    // information) when the stack cannot grow that far.
    bool makeRoom(std::size_t count) const;

    // Runs operation on the argumentCount values on the stack top and takes
    // them off. Its value goes into *result (when result is given). A failure
    // sets the error information to "message (source:line)", is reported when
    // no script outside this run could catch it, and gives E_FAIL, or E_ABORT
    // when the run was stopped because its time budget is spent.
    HRESULT call(Operation operation, void* data, duk_idx_t argumentCount, Variant* result);

private:
    bool callProtected(duk_idx_t argumentCount) const;
    HRESULT refuse(duk_idx_t argumentCount, HRESULT code, const std::string& text) const;
    HRESULT fail(HRESULT code, const std::string& text) const;

    std::shared_ptr<ScriptHeap> heap_;
    ScriptHeap* outer_;  // the heap running before this run
};
