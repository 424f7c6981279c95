#include "host/script/ScriptRun.h"

#include <limits>

#include "host/script/ScriptErrorText.h"
#include "host/script/ScriptHeap.h"
#include "host/script/ScriptValueBridge.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"

namespace {

struct Task {
    ScriptRun::Operation operation;
    void* data;
};

// Runs a task in a call frame of its own (a safe call would share the frame
// of the native function a nested run starts in), with the task last among
// its arguments.
duk_ret_t RunTask(duk_context* context)
{
    const Task& task = *static_cast<const Task*>(duk_get_pointer(context, -1));
    duk_pop(context);
    return task.operation(context, task.data);
}

}  // namespace

ScriptRun::ScriptRun(std::shared_ptr<ScriptHeap> heap) : heap_(std::move(heap)), outer_(ScriptHeap::Running())
{
    heap_->budget().enter();
    ScriptHeap::SetRunning(heap_.get());
}

ScriptRun::~ScriptRun()
{
    ScriptHeap::SetRunning(outer_);
    heap_->budget().leave();
}

duk_context* ScriptRun::context() const
{
    return heap_->context();
}

bool ScriptRun::makeRoom(std::size_t count) const
{
    // A few values more for the function, its this and the operation's work.
    constexpr std::size_t kWorking = 8;
    if (count < static_cast<std::size_t>(std::numeric_limits<duk_idx_t>::max()) - kWorking &&
        duk_check_stack(context(), static_cast<duk_idx_t>(count + kWorking)))
        return true;
    error_info::Set("too many values for the script stack");
    return false;
}

HRESULT ScriptRun::call(Operation operation, void* data, duk_idx_t argumentCount, Variant* result)
{
    ScriptRunBudget& budget = heap_->budget();
    if (budget.isTooDeep())
        return refuse(
            argumentCount, E_FAIL,
            "script calls nested more than " + std::to_string(ScriptRunBudget::maximumDepth) + " deep");
    if (budget.spent()) return refuse(argumentCount, E_ABORT, ScriptErrorText::Stopped(budget));

    duk_context* context = this->context();
    Task task{operation, data};
    duk_push_c_function(context, RunTask, DUK_VARARGS);
    duk_insert(context, -(argumentCount + 1));
    duk_push_pointer(context, &task);
    if (!callProtected(argumentCount + 1)) {
        const bool stopped = budget.spent();
        const std::string text = ScriptErrorText::Describe(*heap_, stopped);
        duk_pop(context);
        return fail(stopped ? E_ABORT : E_FAIL, text);
    }
    if (result) *result = ScriptValueBridge(*heap_).toVariant(-1);
    duk_pop(context);
    return S_OK;
}

// Script runs under the memory limit; the host parts it calls lift it again.
bool ScriptRun::callProtected(duk_idx_t argumentCount) const
{
    const ScriptMemory::LimitScope limit(heap_->memory(), true);
    return duk_pcall(context(), argumentCount) == DUK_EXEC_SUCCESS;
}

HRESULT ScriptRun::refuse(duk_idx_t argumentCount, HRESULT code, const std::string& text) const
{
    duk_pop_n(context(), argumentCount);
    return fail(code, text);
}

HRESULT ScriptRun::fail(HRESULT code, const std::string& text) const
{
    if (heap_->budget().isOutermost())
        heap_->report(text);
    else
        heap_->setNestedFailure(text);
    error_info::Set(text);
    return code;
}
