#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "duktape.h"
#include "host/script/ScriptHostObject.h"
#include "host/script/ScriptMemory.h"
#include "host/script/ScriptRunBudget.h"
#include "platform/com/ComPtr.h"

class ScriptObjectDispatch;

// A place in a script's source.
struct ScriptSourcePosition {
    std::string source;
    int line = 0;
};

// One Duktape heap and what the engine keeps beside it. It is shared: the
// engine owns it, every run of script holds it (so that script may destroy
// its own engine through the host and still return safely), and host views
// of script values refer to it weakly and become inert once it is gone.
//
// Host objects that script meets are kept, with the script objects that
// stand for them, until the heap is destroyed: a Duktape heap has no weak
// references to forget them by, and keeping them is what makes the same host
// object the same script object every time.
class ScriptHeap : public std::enable_shared_from_this<ScriptHeap> {
public:
    using ErrorReporter = std::function<void(const std::string&)>;

    ScriptHeap();
    ~ScriptHeap();
    ScriptHeap(const ScriptHeap&) = delete;
    ScriptHeap& operator=(const ScriptHeap&) = delete;

    // The heap a native function or a safe call runs on.
    static ScriptHeap& Of(duk_context* context);
    // The heap whose run is innermost on this thread (null: none).
    static ScriptHeap* Running();
    static void SetRunning(ScriptHeap* heap);

    duk_context* context() const { return context_; }
    ScriptMemory& memory() { return memory_; }
    ScriptRunBudget& budget() { return budget_; }

    // Where the text of an error that leaves the outermost run goes.
    void setErrorReporter(ErrorReporter reporter) { reporter_ = std::move(reporter); }
    void report(const std::string& text) const;

    // The text of the last failure of a nested run. The host passes it on to
    // the script around the run, which throws it again: it already says where
    // it happened.
    const std::string& nestedFailure() const { return nestedFailure_; }
    void setNestedFailure(std::string text) { nestedFailure_ = std::move(text); }

    // Where the last thrown value that is not an Error object was thrown.
    const ScriptSourcePosition& lastThrowSite() const { return lastThrowSite_; }
    void setLastThrowSite(ScriptSourcePosition site) { lastThrowSite_ = std::move(site); }

    // Keeps the value at index alive under its own heap pointer, until forget.
    void keep(duk_idx_t index);
    void forget(void* heapPointer);
    // Keeps the value at index alive as long as the heap: appended to a list,
    // which costs the same however many values it holds.
    void keepForLife(duk_idx_t index);
    // A value kept for life in the heap stash under key (a constant string,
    // known by its address), made by make (which pushes it) when first asked
    // for; pushed.
    void pushLifelong(const char* key, void (*make)(duk_context*));

    ScriptHostObject* findHostObject(IUnknown* identity);
    ScriptHostObject& addHostObject(IUnknown* identity, ComPtr<IDispatch> object);

    // Host views of script values, by the value's heap pointer.
    ScriptObjectDispatch* findView(void* heapPointer) const;
    void addView(void* heapPointer, ScriptObjectDispatch* view) { views_[heapPointer] = view; }
    void removeView(void* heapPointer) { views_.erase(heapPointer); }

private:
    static void* Allocate(void* heapData, duk_size_t size);
    static void* Reallocate(void* heapData, void* block, duk_size_t size);
    static void Free(void* heapData, void* block);
    static void FatalError(void* heapData, const char* message);
    void pushKeptValues();

    ScriptMemory memory_;  // before the heap, which allocates from it
    duk_context* context_ = nullptr;
    ScriptRunBudget budget_;
    ErrorReporter reporter_;
    std::string nestedFailure_;
    ScriptSourcePosition lastThrowSite_;
    // Each record lives in its entry, which stays where it is while the map grows.
    std::unordered_map<IUnknown*, ScriptHostObject> hostObjects_;
    std::unordered_map<void*, ScriptObjectDispatch*> views_;
    void* lifelongValues_ = nullptr;  // the list keepForLife appends to (heap pointer)
    duk_uarridx_t lifelongCount_ = 0;
    std::unordered_map<const char*, void*> lifelongByKey_;  // heap pointers of pushLifelong's values
};
