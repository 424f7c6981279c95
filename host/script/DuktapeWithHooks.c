// The Duktape amalgamation as the page-script engine builds it. Options the
// packaged configuration sets otherwise are changed here, after the
// configuration header and before the sources that use them.
#define DUK_COMPILING_DUKTAPE
#include "host/script/DuktapeHooks.h"

// The interrupt counter, with our time check as the timeout test.
#define DUK_USE_INTERRUPT_COUNTER
#define DUK_USE_EXEC_TIMEOUT_CHECK vq_script_timed_out

// The same check inside native work that runs no instructions: regular
// expression backtracking, deep compiles, chains of native calls. It is
// expanded where `thr` is the thread being checked; while the interpreter
// augments an error being thrown (the host's throw hook runs) it holds back,
// so the error that stops the run keeps its place.
#define DUK_USE_NATIVE_STACK_CHECK() (!(thr)->heap->augmenting_error && vq_script_native_check())

// Each level of native calls (a getter, a toString, a call of the host) nests
// the interpreter on the native stack. The packaged limit of 1000 levels
// overflows an 8 MB stack in a debug build with sanitizers; 300 does not.
#undef DUK_USE_NATIVE_CALL_RECLIMIT
#define DUK_USE_NATIVE_CALL_RECLIMIT 300

#include "duktape.c"

// The public interface cannot put anything behind the global environment: an
// object environment is made here the way duk_set_global_object makes the
// global one, and chained as the global environment's parent.
void vq_script_set_global_fallback(duk_context* context)
{
    duk_hthread* thread = (duk_hthread*)context;
    duk_hobject* target = duk_require_hobject(thread, -1);
    duk_hobjenv* environment = duk_hobjenv_alloc(
        thread, DUK_HOBJECT_FLAG_EXTENSIBLE | DUK_HOBJECT_CLASS_AS_FLAGS(DUK_HOBJECT_CLASS_OBJENV));
    environment->target = target;
    DUK_HOBJECT_INCREF(thread, target);
    DUK_HOBJECT_SET_PROTOTYPE_UPDREF(thread, thread->builtins[DUK_BIDX_GLOBAL_ENV],
                                     (duk_hobject*)environment);
    duk_pop(thread);
}
