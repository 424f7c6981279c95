#pragma once
#include <string>
#include <string_view>

// The style elements of a page's text, rewritten where they stand: each
// block from "<style " (lower case, with a blank after it: a style tag
// without attributes is left alone) to the next "</style>", or to the end
// of the text, goes through css_rewriter::RewriteCSSText. The search for
// the next block continues after the rewritten one.
namespace style_elements {

std::string Rewrite(std::string_view page);

}  // namespace style_elements
