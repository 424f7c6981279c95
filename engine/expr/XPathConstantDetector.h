#pragma once
#include <string_view>

// Tells whether an expression's value is the same for every context and
// every state of the instance: it reads no node, no variable and no context
// (position, size, time, model, script), and calls only functions whose value
// follows from their arguments. Such an expression need be evaluated once.
// The answer errs on the side of "no".
class XPathConstantDetector {
public:
    static bool IsConstant(std::string_view expression);
};
