// Feeds arbitrary bytes to the XPath front end: the tokenizer, the rewriting
// and the parser, and checks what each promises about its output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/expr/CXPathCompiler.h"
#include "engine/expr/XPathSpan.h"
#include "engine/expr/XPathTokenizer.h"

namespace {

void Require(bool condition)
{
    if (!condition) std::abort();
}

// Tokens never stand still and cover the text without gaps.
void CheckTokens(std::string_view expression)
{
    XPathTokenizer tokenizer;
    tokenizer.reset(expression);
    std::size_t expectedStart = 0;
    while (tokenizer.next() != XPathTokenKind::End) {
        Require(tokenizer.tokenStart() == expectedStart);
        Require(tokenizer.tokenLength() > 0);
        expectedStart += tokenizer.tokenLength();
    }
    Require(expectedStart == tokenizer.text().size());
}

// Every span is closed and lies inside the text.
void CheckSpans(const XPathSpan& root, std::string_view text)
{
    const auto size = static_cast<std::ptrdiff_t>(text.substr(0, text.find('\0')).size());
    std::vector<const XPathSpan*> pending{&root};
    while (!pending.empty()) {
        const XPathSpan* span = pending.back();
        pending.pop_back();
        Require(span->start >= 0 && span->start <= span->end && span->end <= size);
        for (const XPathSpan* child = span->firstChild.get(); child; child = child->nextSibling.get()) {
            pending.push_back(child);
        }
    }
}

void CheckParse(std::string_view text)
{
    CXPathCompiler compiler;
    std::unique_ptr<XPathSpan> root = compiler.Parse(text);
    Require(root != nullptr || compiler.lastError().has_value());
    if (root) CheckSpans(*root, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view expression(reinterpret_cast<const char*>(data), size);
    CheckTokens(expression);
    CheckParse(expression);
    std::string rewritten;
    bool usesNow = false;
    bool usesIndex = false;
    if (CXPathCompiler::Rewrite(
            expression,
            [](std::string_view prefix) {
                Require(!prefix.empty());
                return std::string(prefix);
            },
            rewritten, usesNow, usesIndex)) {
        CheckParse(rewritten);
    }
    return 0;
}
