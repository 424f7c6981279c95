#pragma once
#include <stdexcept>

namespace mdg {

// A second MIP of one kind for one node. It never leaves the graph: the
// insert methods turn it into E_FAIL with error information.
class MultipleMIPsException : public std::runtime_error {
public:
    MultipleMIPsException() : std::runtime_error("A node can only have the type of MIP applied once") {}
};

}  // namespace mdg
