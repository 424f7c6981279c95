#pragma once
#include <string>
#include <string_view>

// Rewrites the XForms selectors of a style sheet into the selectors the
// form controls answer to: a namespace rule that binds a prefix to the
// XForms namespace is taken out and that prefix (with the blanks before its
// "|") becomes the escaped element prefix "xforms\:"; then the XForms
// pseudo-classes and pseudo-elements become the class tokens the controls
// and repeats write (":invalid" → ".vq-invalid", "::value" → " .vq-value").
//
// Works on bytes: every pattern is ASCII, so a sheet in UTF-8 or a
// single-byte code page keeps every other byte as it was.
namespace css_rewriter {

std::string RewriteCSSText(std::string_view sheet);

}  // namespace css_rewriter
