#pragma once
#include <optional>
#include <string_view>

#include "tests/platform/os/registry/TemporaryRegistry.h"

// A registry of its own for a test, with the page filter's switches set
// (a switch given as nullopt is left out).
class FilterSwitches {
public:
    FilterSwitches(std::optional<unsigned> rewriteHTML = 1, std::optional<unsigned> rewriteCSS = 1);

    void set(std::string_view name, unsigned value) const;

private:
    TemporaryRegistry registry_;
};
