#pragma once
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/html/HtmlToken.h"

class DomDocument;
class DomElement;
class DomNode;
class DomTreeObserver;
class HtmlTokenizer;

// Builds the tree of a page or fragment from its tokens.
// - HTML elements follow the usual rules: void elements, implied end tags
//   (p by block starts, li by li, dt/dd by dt/dd, option by option and
//   optgroup, td/th by td/th/tr, tr by tr), raw text of script, style,
//   textarea and title; a stray end tag is ignored; elements left open at
//   the end stay where they are.
// - Prefixed elements ("xforms:input") keep prefix and local name apart and
//   take the namespace URI of the innermost xmlns:prefix declaration (prefix
//   compared ignoring case) on themselves or an open ancestor, or else of a
//   <?xml:namespace prefix = p ns = "URI" /> met earlier. "<p:a/>" is empty;
//   "<p:a>" runs to its end tag. They never close HTML elements implicitly and
//   stop the search of HTML start tags for elements to close, so they are
//   never re-nested. Literal tags (see DomDocument) hold text to their end tag.
// While a whole page is parsed, the document's observer hears of each element
// as it starts and as its content ends, and of each kept instruction.
// Every open element is indexed by name, so finding what to close costs
// nothing per level of nesting: the whole build is linear in the input.
class HtmlTreeBuilder {
public:
    // Appends what it builds to container; a fragment's context element gives
    // the prefix declarations of its ancestors (null for a whole page).
    HtmlTreeBuilder(DomDocument& document, DomNode& container, const DomElement* context);

    void build(std::string_view utf8);

private:
    enum class Scope { General, ListItem, Table };
    struct OpenElement {
        DomElement* element;
        std::string key;                            // lower-case qualified name
        std::vector<std::string> declaredPrefixes;  // lower case
    };

    void handleToken(HtmlToken& token, HtmlTokenizer& tokenizer);
    void startElement(HtmlToken& token, HtmlTokenizer& tokenizer);
    void startPrefixedElement(HtmlToken& token, std::size_t colon, HtmlTokenizer& tokenizer);
    void startHtmlElement(HtmlToken& token, HtmlTokenizer& tokenizer);
    void endElement(const HtmlToken& token);
    void appendText(std::string text);
    void handleProcessingInstruction(HtmlToken& token);
    void handleDoctype(HtmlToken& token);

    void closeImpliedBy(const std::string& name);
    bool closeInScope(std::initializer_list<std::string_view> targets, Scope scope);
    bool currentNodeIs(std::string_view key) const;
    std::size_t topDepthOf(std::string_view key) const;
    std::size_t topBoundaryDepth(Scope scope) const;

    DomNode& currentNode() const;
    DomElement& appendElement(std::unique_ptr<DomElement> created);
    void finishElement(DomElement& element);
    void push(DomElement& element, std::string key);
    void pop();
    void popToDepth(std::size_t depth);

    std::string resolveNamespace(std::string_view prefix,
                                 const std::vector<DomAttribute>& ownAttributes) const;
    std::vector<std::string> declarePrefixes(const std::vector<DomAttribute>& attributes);
    void declarePrefixesOfAncestors(const DomElement* context);

    DomDocument& document_;
    DomNode& container_;
    DomTreeObserver* observer_;  // null unless a whole page is parsed
    std::vector<OpenElement> openElements_;
    // Depths (1-based positions in openElements_) of open elements by key, innermost last.
    std::unordered_map<std::string, std::vector<std::size_t>> openDepthsByKey_;
    std::vector<std::size_t> openPrefixedDepths_;
    // Namespace URIs declared by open elements and the context, by lower-case prefix, innermost last.
    std::unordered_map<std::string, std::vector<std::string>> namespaceScopes_;
    // Declarations from <?xml:namespace …?> instructions, by lower-case prefix.
    std::unordered_map<std::string, std::string> namespaceInstructions_;
};
