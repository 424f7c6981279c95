#pragma once
#include <locale.h>

// For its lifetime, the calling thread formats and reads numbers with the
// "C" locale ("." as decimal separator), whatever the process locale is.
// Nothing outside the thread sees a change, and nothing persists after it.
class ScopedNumericLocale {
public:
    ScopedNumericLocale();
    ~ScopedNumericLocale();
    ScopedNumericLocale(const ScopedNumericLocale&) = delete;
    ScopedNumericLocale& operator=(const ScopedNumericLocale&) = delete;

private:
    locale_t previous_;
};
