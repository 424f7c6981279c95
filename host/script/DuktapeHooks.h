#pragma once
// What the page-script engine adds to its build of the Duktape interpreter
// (DuktapeWithHooks.c): the execution time check and the global fallback.
#include "duktape.h"

#if defined(__cplusplus)
extern "C" {
#endif

// Whether the run of script in progress on the heap whose user data is
// heapData has spent its time budget. The interpreter asks between batches
// of instructions and, for as long as the answer is true, throws a RangeError
// at every instruction, so script cannot catch its way past the stop.
// Defined by the engine (ScriptHeap.cpp).
duk_bool_t vq_script_timed_out(void* heapData);

// Asked where the interpreter checks its native stack (each native call, each
// step of regular expression backtracking, each level of the compiler): true
// stops the run in progress with a RangeError once its time budget is spent,
// as long as script (not a host part) is running. Defined by the engine
// (ScriptHeap.cpp).
duk_bool_t vq_script_native_check(void);

// Puts an object environment bound to the object on the stack top behind the
// global environment, and pops the object. Identifiers that neither script
// nor the built-ins define are then looked up in that object (through its
// proxy traps), and assignments to them reach it; declarations and
// assignments to unknown names still create properties of the global object.
void vq_script_set_global_fallback(duk_context* context);

#if defined(__cplusplus)
}
#endif
