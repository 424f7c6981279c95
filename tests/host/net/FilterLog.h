#pragma once
#include <string>
#include <vector>

// What the test filters heard and did, in order, and how many filter
// objects their factory made.
struct FilterLog {
    std::vector<std::string> calls;
    int filtersMade = 0;
};
