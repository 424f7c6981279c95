#include "host/script/ScriptErrorText.h"

#include "host/script/ScriptHeap.h"
#include "host/script/ScriptText.h"

namespace {

constexpr const char* kLocatedKey = DUK_HIDDEN_SYMBOL("located");

std::string StringAt(duk_context* context, duk_idx_t index)
{
    duk_size_t length = 0;
    const char* text = duk_get_lstring(context, index, &length);
    return text ? ScriptText::FromScript({text, length}) : std::string();
}

}  // namespace

std::string ScriptErrorText::Describe(ScriptHeap& heap, bool stopped)
{
    duk_context* context = heap.context();
    const bool isError = duk_is_error(context, -1);
    // Taken first: reading the value may run script that throws again.
    const ScriptSourcePosition throwSite = heap.lastThrowSite();
    duk_dup_top(context);
    // On failure the stack holds the new error and three undefined values.
    const bool readable = duk_safe_call(context, ReadErrorParts, nullptr, 1, 4) == DUK_EXEC_SUCCESS;
    std::string message = readable ? StringAt(context, -4) : "uncaught exception";
    ScriptSourcePosition place{StringAt(context, -3), duk_get_int_default(context, -2, 0)};
    const bool located = duk_get_boolean_default(context, -1, false);
    duk_pop_n(context, 4);
    if (located) return message;
    if (!isError) place = throwSite;
    if (stopped) message = Stopped(heap.budget());
    return message + Place(place.source, place.line);
}

std::string ScriptErrorText::Stopped(const ScriptRunBudget& budget)
{
    return "script ran longer than " + std::to_string(budget.limit().count()) + " ms and was stopped";
}

// Leaves [text source line located]. "Error" is the name of errors made by script
// and by failing host calls; other names (TypeError, SyntaxError…) are kept.
duk_ret_t ScriptErrorText::ReadErrorParts(duk_context* context, void*)
{
    // A safe call shares the caller's frame: the value is the topmost one.
    const duk_idx_t value = duk_get_top_index(context);
    if (!duk_is_error(context, value)) {
        duk_push_string(context, "uncaught exception: ");
        duk_dup(context, value);
        duk_to_string(context, -1);
        duk_concat(context, 2);
        duk_push_undefined(context);
        duk_push_undefined(context);
        duk_push_false(context);
        return 4;
    }
    duk_get_prop_string(context, value, "name");
    duk_get_prop_string(context, value, "message");
    duk_to_string(context, -1);
    if (duk_is_string(context, -2) && std::string_view(duk_get_string(context, -2)) != "Error") {
        duk_push_string(context, ": ");
        duk_insert(context, -2);
        duk_concat(context, 3);
    } else {
        duk_remove(context, -2);
    }
    duk_get_prop_string(context, value, "fileName");
    duk_get_prop_string(context, value, "lineNumber");
    duk_get_prop_string(context, value, kLocatedKey);
    return 4;
}

std::string ScriptErrorText::Place(const std::string& source, int line)
{
    if (line <= 0) return source.empty() ? std::string() : " (" + source + ")";
    return " (" + source + ":" + std::to_string(line) + ")";
}

void ScriptErrorText::MarkLocated(duk_context* context, duk_idx_t index)
{
    index = duk_normalize_index(context, index);
    duk_push_true(context);
    duk_put_prop_string(context, index, kLocatedKey);
}

void ScriptErrorText::InstallThrowSiteRecorder(duk_context* context)
{
    duk_get_global_string(context, "Duktape");
    duk_push_c_function(context, RecordThrowSite, 1);
    duk_put_prop_string(context, -2, "errThrow");
    duk_pop(context);
}

// Called with every value being thrown; what it returns is thrown instead, so
// it returns the value unchanged. The caller of this hook, one level down the
// call stack, is the function that threw.
duk_ret_t ScriptErrorText::RecordThrowSite(duk_context* context)
{
    if (duk_is_error(context, 0)) return 1;
    duk_inspect_callstack_entry(context, -2);
    if (duk_is_object(context, 1)) {
        duk_get_prop_string(context, 1, "lineNumber");
        duk_get_prop_string(context, 1, "function");
        if (duk_is_object(context, 3)) duk_get_prop_string(context, 3, "fileName");
        ScriptHeap::Of(context).setLastThrowSite({StringAt(context, 4), duk_get_int_default(context, 2, 0)});
    }
    duk_set_top(context, 1);
    return 1;
}
