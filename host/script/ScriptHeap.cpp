/*
 * Creates the Duktape heap with this object as the user data of its memory functions, so every
 * allocation goes through ScriptMemory and any context can find its ScriptHeap again through Of.
 * The extern "C" hooks let the interpreter ask whether the run's time budget is spent. Values the
 * host must keep alive live in the heap stash: one table keyed by heap pointer (keep and forget),
 * one array that only grows (keepForLife), and one stash entry per key (pushLifelong). Host
 * objects and host views of script values are looked up in maps beside the heap.
 */
#include "host/script/ScriptHeap.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "host/script/DuktapeHooks.h"

namespace {

// The stash table of values kept for the host, keyed by heap pointer.
constexpr const char* kKeptValuesKey = DUK_HIDDEN_SYMBOL("keptValues");
// The stash list of values kept as long as the heap.
constexpr const char* kLifelongValuesKey = DUK_HIDDEN_SYMBOL("lifelongValues");

}  // namespace

extern "C" duk_bool_t vq_script_timed_out(void* heapData)
{
    // heapData is cast to a ScriptHeap, so the caller must pass the user data that the constructor
    // gave duk_create_heap.
    return static_cast<ScriptHeap*>(heapData)->budget().spent();
}

extern "C" duk_bool_t vq_script_native_check(void)
{
    // Takes no heap argument and reads the thread's innermost running heap instead, so with no run
    // on this thread the answer is false.
    ScriptHeap* heap = ScriptHeap::Running();
    return heap && heap->memory().enforced() && heap->budget().spentSampled();
}

namespace {

// Thread-local, so a heap running on one thread is never seen by Running on another.
thread_local ScriptHeap* runningHeap = nullptr;

bool RunIsToStop(void* heapData)
{
    return static_cast<ScriptHeap*>(heapData)->budget().spentSampled();
}

}  // namespace

ScriptHeap* ScriptHeap::Running()
{
    return runningHeap;
}

void ScriptHeap::SetRunning(ScriptHeap* heap)
{
    runningHeap = heap;
}

ScriptHeap::ScriptHeap()
    : context_(duk_create_heap(Allocate, Reallocate, Free, this, FatalError)),
      reporter_([](const std::string& text) { std::fprintf(stderr, "script error: %s\n", text.c_str()); })
{
    // A null context would leave every later call without a heap, so construction fails instead.
    if (!context_) throw std::bad_alloc();
    memory_.setStopCheck(&RunIsToStop, this);
}

// The heap goes first, while the host objects its script objects point at
// are still alive; they are released after it.
ScriptHeap::~ScriptHeap()
{
    duk_destroy_heap(context_);
}

ScriptHeap& ScriptHeap::Of(duk_context* context)
{
    duk_memory_functions functions;
    // This works because the constructor passed this as udata alongside Allocate, Reallocate and
    // Free.
    duk_get_memory_functions(context, &functions);
    return *static_cast<ScriptHeap*>(functions.udata);
}

void* ScriptHeap::Allocate(void* heapData, duk_size_t size)
{
    return static_cast<ScriptHeap*>(heapData)->memory_.allocate(size);
}

void* ScriptHeap::Reallocate(void* heapData, void* block, duk_size_t size)
{
    return static_cast<ScriptHeap*>(heapData)->memory_.reallocate(block, size);
}

void ScriptHeap::Free(void* heapData, void* block)
{
    static_cast<ScriptHeap*>(heapData)->memory_.release(block);
}

// Only errors outside every protected call are fatal, and the engine makes
// none; what is left (memory exhausted inside the interpreter) cannot be
// recovered from.
void ScriptHeap::FatalError(void*, const char* message)
{
    std::fprintf(stderr, "script engine: fatal error: %s\n", message ? message : "");
    std::abort();
}

void ScriptHeap::report(const std::string& text) const
{
    if (reporter_) reporter_(text);
}

void ScriptHeap::pushKeptValues()
{
    duk_push_heap_stash(context_);
    // The table is made on first use and stored in the stash; later calls find it there.
    if (!duk_get_prop_string(context_, -1, kKeptValuesKey)) {
        duk_pop(context_);
        duk_push_bare_object(context_);
        duk_dup_top(context_);
        duk_put_prop_string(context_, -3, kKeptValuesKey);
    }
    duk_remove(context_, -2);
}

void ScriptHeap::keep(duk_idx_t index)
{
    index = duk_normalize_index(context_, index);
    pushKeptValues();
    // The key is the pointer's text, so keeping the same value twice leaves one entry, and a
    // single forget drops it.
    duk_push_sprintf(context_, "%p", duk_get_heapptr(context_, index));
    duk_dup(context_, index);
    duk_put_prop(context_, -3);
    duk_pop(context_);
}

void ScriptHeap::forget(void* heapPointer)
{
    pushKeptValues();
    duk_push_sprintf(context_, "%p", heapPointer);
    duk_del_prop(context_, -2);
    duk_pop(context_);
}

void ScriptHeap::keepForLife(duk_idx_t index)
{
    index = duk_normalize_index(context_, index);
    if (!lifelongValues_) {
        duk_push_heap_stash(context_);
        duk_push_array(context_);
        lifelongValues_ = duk_get_heapptr(context_, -1);
        duk_put_prop_string(context_, -2, kLifelongValuesKey);
        duk_pop(context_);
    }
    duk_push_heapptr(context_, lifelongValues_);
    duk_dup(context_, index);
    // The count grows on every call, so a value kept twice takes two slots and stays alive in
    // both.
    duk_put_prop_index(context_, -2, lifelongCount_++);
    duk_pop(context_);
}

// The value stays reachable from the stash, so its heap pointer stays valid.
void ScriptHeap::pushLifelong(const char* key, void (*make)(duk_context*))
{
    // Keyed by the string's address, so two equal texts at different addresses make two separate
    // values; a null entry means the value is not made yet.
    void*& kept = lifelongByKey_[key];
    if (kept) {
        duk_push_heapptr(context_, kept);
        return;
    }
    make(context_);
    duk_push_heap_stash(context_);
    duk_dup(context_, -2);
    duk_put_prop_string(context_, -2, key);
    duk_pop(context_);
    // The pointer is read only after the stash holds the value, which stays on the stack top as
    // the pushed result.
    kept = duk_get_heapptr(context_, -1);
}

ScriptHostObject* ScriptHeap::findHostObject(IUnknown* identity)
{
    auto found = hostObjects_.find(identity);
    return found == hostObjects_.end() ? nullptr : &found->second;
}

ScriptHostObject& ScriptHeap::addHostObject(IUnknown* identity, ComPtr<IDispatch> object)
{
    // try_emplace leaves an existing record as it is, so a second add for the same identity
    // returns the first record and drops object.
    return hostObjects_.try_emplace(identity, std::move(object)).first->second;
}

ScriptObjectDispatch* ScriptHeap::findView(void* heapPointer) const
{
    auto found = views_.find(heapPointer);
    return found == views_.end() ? nullptr : found->second;
}
