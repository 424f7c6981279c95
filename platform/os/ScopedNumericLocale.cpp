/*
 * Switches the calling thread to one shared C locale object, created once, and restores the
 * thread's previous locale on destruction.
 */
#include "platform/os/ScopedNumericLocale.h"

namespace {

locale_t TheCLocale()
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return cLocale;
}

}  // namespace

ScopedNumericLocale::ScopedNumericLocale() : previous_(uselocale(TheCLocale())) {}

ScopedNumericLocale::~ScopedNumericLocale()
{
    uselocale(previous_);
}
