#pragma once
#include <stdexcept>
#include <string>

namespace mdg {

// The MIPs cannot be ordered because some depend on themselves through
// others. It never leaves the graph: rebuild turns it into E_FAIL with error
// information.
class LoopsInMDGException : public std::runtime_error {
public:
    explicit LoopsInMDGException(std::string mipsOnLoops)
        : std::runtime_error("There are loops in the master dependency graph"),
          mipsOnLoops_(std::move(mipsOnLoops))
    {
    }

    // "calculate of /a, calculate of /b": the MIPs on the cycles.
    const std::string& mipsOnLoops() const { return mipsOnLoops_; }

private:
    std::string mipsOnLoops_;
};

}  // namespace mdg
