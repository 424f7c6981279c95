#include "script/ScriptRunBudget.h"

void ScriptRunBudget::enter()
{
    if (depth_++ == 0) deadline_ = Clock::now() + limit_;
}

void ScriptRunBudget::leave()
{
    if (--depth_ == 0) spent_ = false;
}

bool ScriptRunBudget::spent()
{
    if (depth_ == 0) return true;
    if (!spent_ && Clock::now() > deadline_) spent_ = true;
    return spent_;
}
