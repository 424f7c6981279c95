#pragma once
#include <string>
#include <string_view>
#include <vector>

// The style sheets a style sheet imports: the targets of its @import rules
// (`@import url("a.css")`, `@import url(a.css)`, `@import "a.css"`), in order,
// comments and strings elsewhere skipped.
class CssImports {
public:
    static std::vector<std::string> find(std::string_view css);

private:
    static std::string targetAt(std::string_view css, std::size_t& position);
};
