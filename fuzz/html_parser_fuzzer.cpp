// Feeds arbitrary bytes to the page parser, then uses the tree the way the
// host does: serialises it, parses the serialisation again, and re-parses the input as a fragment through
// innerHTML and insertAdjacentHTML of the deepest first element, where
// prefixes resolve through its ancestors.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/html/HtmlParser.h"

namespace {

DomElement* DeepestFirstElement(DomDocument& document)
{
    DomElement* deepest = nullptr;
    for (DomElement* element = document.documentElement(); element;) {
        deepest = element;
        auto children = element->children();
        element = children.empty() ? nullptr : children.front();
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    DomDocument document;
    document.addLiteralTag("instance");
    HtmlParser::parseDocument(document, input);
    const std::string html = document.documentHTML();

    DomDocument reparsed;
    reparsed.addLiteralTag("instance");
    HtmlParser::parseDocument(reparsed, html);
    // Writing a tree out and reading it back must give the same tree.
    if (reparsed.documentHTML() != html) __builtin_trap();

    DomElement* target = DeepestFirstElement(document);
    if (!target) return 0;
    const std::string outer = target->outerHTML();
    target->insertAdjacentHTML("afterBegin", input);
    target->insertAdjacentHTML("afterEnd", outer);
    target->setInnerHTML(input);
    target->innerText();
    document.changeLog().takeEntries();
    return 0;
}
