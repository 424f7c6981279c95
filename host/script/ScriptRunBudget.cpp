/*
 * Keeps the deadline and depth that nested runs share. enter and leave must come in pairs: the
 * outermost enter sets the deadline and the outermost leave clears the spent flag.
 */
#include "host/script/ScriptRunBudget.h"

void ScriptRunBudget::enter()
{
    if (depth_++ == 0) deadline_ = Clock::now() + limit_;
}

void ScriptRunBudget::leave()
{
    if (--depth_ == 0) spent_ = false;
}

bool ScriptRunBudget::spentSampled()
{
    constexpr unsigned kClockEvery = 64;
    if (spent_ || depth_ == 0) return spent();
    // Once spent or idle it answers at once; otherwise it reads the clock only on every 64th call.
    return ++samples_ % kClockEvery == 0 && spent();
}

bool ScriptRunBudget::spent()
{
    if (depth_ == 0) return true;
    if (!spent_ && Clock::now() > deadline_) spent_ = true;
    return spent_;
}
