#pragma once
#include <string>

#include "duktape.h"

class ScriptHeap;
class ScriptRunBudget;

// The text of a script failure: "message (source:line)". An Error object
// gives its name, message and place; any other thrown value gives its text
// and the place it was thrown from, which a hook on every throw records.
class ScriptErrorText {
public:
    // Describes the value thrown, on the stack top (left there). A run that
    // was stopped is described as stopped, at the place it was stopped.
    static std::string Describe(ScriptHeap& heap, bool stopped);
    static std::string Stopped(const ScriptRunBudget& budget);

    // Marks the Error object at index as one whose message already says where
    // it happened (a nested run's failure thrown again): it is described by
    // its message alone.
    static void MarkLocated(duk_context* context, duk_idx_t index);

    // Sets the hook that records where values other than Error objects are
    // thrown. To be called inside a protected call.
    static void InstallThrowSiteRecorder(duk_context* context);

private:
    static duk_ret_t RecordThrowSite(duk_context* context);
    static duk_ret_t ReadErrorParts(duk_context* context, void*);
    static std::string Place(const std::string& source, int line);
};
