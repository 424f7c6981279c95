#pragma once
#include <string>
#include <string_view>
#include <vector>

// A lexical pass over XPath 1.0 text (expressions and patterns) that finds
// the names an expression depends on: the functions it calls and the
// qualified name tests it makes. String literals are skipped, operator names
// (and, or, div, mod) and node-type tests are told apart from calls, and
// axis names are passed over. The text is not otherwise validated.
class XsltExpressionScanner {
public:
    struct Name {
        std::string prefix;     // "" when unprefixed
        std::string localName;  // "*" for a "p:*" test
        bool isFunctionCall = false;

        friend bool operator==(const Name&, const Name&) = default;
    };

    // Function calls (prefixed or not) and prefixed name tests, in order.
    static std::vector<Name> Scan(std::string_view expression);
};
