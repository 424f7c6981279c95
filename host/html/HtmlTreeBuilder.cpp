/*
 * Turns tokens into nodes under container_. build pulls each token from a tokenizer and
 * handleToken routes it; start tags take a prefixed or an HTML path. Open elements live on
 * openElements_, which is mirrored by openDepthsByKey_ (depths per lower-case name),
 * openPrefixedDepths_ and namespaceScopes_; push and pop keep these in step. Each element is
 * appended to the current node as soon as it starts. Raw-text, void, self-closing prefixed and
 * literal elements read their content at once and are never pushed.
 */
#include "host/html/HtmlTreeBuilder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "host/dom/DomComment.h"
#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/dom/DomProcessingInstruction.h"
#include "host/dom/DomText.h"
#include "host/dom/DomTreeObserver.h"
#include "host/html/HtmlElementRules.h"
#include "host/html/HtmlTokenizer.h"
#include "platform/text/AsciiCase.h"

namespace {

// Namespace declarations are attributes whose name starts with this, matched ignoring case.
constexpr std::string_view kNamespaceDeclarationStart = "xmlns:";

// Table-scope boundaries also count in every other scope; topBoundaryDepth always adds them first.
constexpr std::array<std::string_view, 3> kTableScopeBoundaries = {"html", "table", "template"};
constexpr std::array<std::string_view, 2> kListScopeBoundaries = {"ol", "ul"};
// ListItem scope adds ol and ul on top of these general boundaries.
constexpr std::array<std::string_view, 10> kGeneralScopeBoundaries = {
    "applet", "caption", "html", "table", "td", "th", "marquee", "object", "template", "button"};

// Returns the prefix as written after "xmlns:", or empty for any other attribute; callers treat
// empty as no declaration.
std::string_view DeclaredPrefix(const DomAttribute& attribute)
{
    if (!AsciiCase::startsWithIgnoringCase(attribute.name, kNamespaceDeclarationStart)) return {};
    return std::string_view(attribute.name).substr(kNamespaceDeclarationStart.size());
}

}  // namespace

HtmlTreeBuilder::HtmlTreeBuilder(DomDocument& document, DomNode& container, const DomElement* context)
    : document_(document),
      container_(container),
      observer_(document.isParsing() && &container == &document ? document.observer() : nullptr)
{
    // Ancestor declarations are pushed before any token and belong to no open element, so pop
    // never removes them.
    declarePrefixesOfAncestors(context);
}

void HtmlTreeBuilder::build(std::string_view utf8)
{
    HtmlTokenizer tokenizer(utf8);
    for (HtmlToken token = tokenizer.next(); token.kind != HtmlTokenKind::EndOfInput;
         token = tokenizer.next())
        handleToken(token, tokenizer);
    // Popping what is still open sends each element its finish notice. The elements stay where
    // they are in the tree.
    popToDepth(0);
}

void HtmlTreeBuilder::handleToken(HtmlToken& token, HtmlTokenizer& tokenizer)
{
    switch (token.kind) {
        case HtmlTokenKind::StartTag:
            startElement(token, tokenizer);
            return;
        case HtmlTokenKind::EndTag:
            endElement(token);
            return;
        case HtmlTokenKind::Text:
            appendText(std::move(token.text));
            return;
        case HtmlTokenKind::Comment:
            currentNode().appendChild(std::make_unique<DomComment>(document_, std::move(token.text)));
            return;
        case HtmlTokenKind::ProcessingInstruction:
            handleProcessingInstruction(token);
            return;
        case HtmlTokenKind::Doctype:
            handleDoctype(token);
            return;
        case HtmlTokenKind::EndOfInput:
            return;
    }
}

void HtmlTreeBuilder::startElement(HtmlToken& token, HtmlTokenizer& tokenizer)
{
    // A name counts as prefixed only with characters on both sides of the colon. ":a" and "a:"
    // take the HTML path under their lower-cased names.
    const std::size_t colon = token.name.find(':');
    if (colon != std::string::npos && colon > 0 && colon + 1 < token.name.size())
        startPrefixedElement(token, colon, tokenizer);
    else
        startHtmlElement(token, tokenizer);
}

void HtmlTreeBuilder::startPrefixedElement(HtmlToken& token, std::size_t colon, HtmlTokenizer& tokenizer)
{
    std::string prefix = token.name.substr(0, colon);
    std::string localName = token.name.substr(colon + 1);
    // Must run before the attributes are moved into the element, because an xmlns declaration on
    // the element itself takes precedence.
    std::string namespaceURI = resolveNamespace(prefix, token.attributes);
    const bool isLiteral = document_.isLiteralTag(localName);
    auto created = std::make_unique<DomElement>(document_, std::move(prefix), std::move(localName),
                                                std::move(namespaceURI), std::move(token.attributes));
    DomElement& element = appendElement(std::move(created));
    // "<p:a/>" is finished at once and never opened.
    if (token.selfClosing) return finishElement(element);
    if (isLiteral) {
        // The end tag is sought under the qualified name as written, matched ignoring case; no
        // character references are decoded.
        std::string text = tokenizer.readRawText(token.name, false);
        if (!text.empty()) element.appendChild(std::make_unique<DomText>(document_, std::move(text)));
        return finishElement(element);
    }
    // The key is the lower-cased qualified name, so "</P:A>" closes "<p:a>".
    push(element, AsciiCase::lower(token.name));
    // Recording the depth makes this element a scope boundary, so later HTML start tags never
    // close elements outside it.
    openPrefixedDepths_.push_back(openElements_.size());
}

void HtmlTreeBuilder::startHtmlElement(HtmlToken& token, HtmlTokenizer& tokenizer)
{
    std::string name = AsciiCase::lower(token.name);
    // A head inside an open head is dropped, as browsers do: nested, it
    // would not survive being written out and read again (a body closes
    // only the innermost head).
    if (name == "head" && topDepthOf("head") > 0) return;
    // Implied closings run before the append, so "<p>a<div>" puts the div beside the p, not inside
    // it.
    closeImpliedBy(name);
    auto created = std::make_unique<DomElement>(document_, std::string(), name, std::string(),
                                                std::move(token.attributes));
    DomElement& element = appendElement(std::move(created));
    // For HTML elements only the void rule ends a tag early; "<div/>" stays open because
    // selfClosing is not consulted here.
    if (HtmlElementRules::isVoid(name)) return finishElement(element);
    const bool isRawText = HtmlElementRules::isRawText(name);
    if (isRawText || HtmlElementRules::isEscapableRawText(name)) {
        // Raw text (script, style) is kept as written, and escapable raw text is decoded.
        std::string text = tokenizer.readRawText(name, !isRawText);
        if (!text.empty()) element.appendChild(std::make_unique<DomText>(document_, std::move(text)));
        return finishElement(element);
    }
    push(element, std::move(name));
}

// An end tag closes the innermost open element of that name, whatever is open
// inside it; an end tag with no open element of its name is ignored.
void HtmlTreeBuilder::endElement(const HtmlToken& token)
{
    // Depths are one-based, so popping to depth-1 closes the element and everything inside it.
    // With html, body, p and b open, "</p>" finds depth 3 and closes both b and p, with no scope
    // check.
    const std::size_t depth = topDepthOf(AsciiCase::lower(token.name));
    if (depth > 0) popToDepth(depth - 1);
}

void HtmlTreeBuilder::appendText(std::string text)
{
    if (text.empty()) return;
    DomNode& parent = currentNode();
    DomNode* last = parent.lastChild();
    // Adjacent text is merged, for instance across a dropped "</>": "a</>b" gives a single text
    // node "ab".
    if (last && last->nodeType() == DomNodeType::Text) {
        static_cast<DomText*>(last)->appendData(text);
        return;
    }
    parent.appendChild(std::make_unique<DomText>(document_, std::move(text)));
}

// <?xml:namespace prefix = p ns = "URI" /> declares a prefix for the rest of
// the input (it is how a serialised prefixed element carries its namespace)
// and is not kept; every other instruction is kept in place.
void HtmlTreeBuilder::handleProcessingInstruction(HtmlToken& token)
{
    if (!AsciiCase::equalIgnoringCase(token.name, "xml:namespace")) {
        DomNode* instruction = currentNode().appendChild(std::make_unique<DomProcessingInstruction>(
            document_, std::move(token.name), std::move(token.text)));
        // The observer hears only of kept instructions; xml:namespace instructions are never
        // reported.
        if (observer_) observer_->instructionParsed(static_cast<DomProcessingInstruction&>(*instruction));
        return;
    }
    std::string prefix;
    std::string uri;
    // Attribute names are matched ignoring case. The prefix is lower-cased and the URI is kept as
    // written. A later instruction for the same prefix replaces the earlier one, and an empty
    // prefix declares nothing.
    for (const DomAttribute& attribute : HtmlTokenizer::pseudoAttributes(token.text)) {
        if (AsciiCase::equalIgnoringCase(attribute.name, "prefix"))
            prefix = AsciiCase::lower(attribute.value);
        if (AsciiCase::equalIgnoringCase(attribute.name, "ns")) uri = attribute.value;
    }
    if (!prefix.empty()) namespaceInstructions_[prefix] = uri;
}

void HtmlTreeBuilder::handleDoctype(HtmlToken& token)
{
    // Only a whole-document build records a doctype, and only the first; later ones and any in
    // fragments are dropped.
    if (&container_ != &document_ || !document_.doctype().empty()) return;
    document_.setDoctype(std::move(token.text));
}

void HtmlTreeBuilder::closeImpliedBy(const std::string& name)
{
    // body closes an open head unless a table-scope boundary is open inside it.
    if (name == "body") closeInScope({"head"}, Scope::Table);
    if (HtmlElementRules::closesParagraph(name)) closeInScope({"p"}, Scope::General);
    // A heading closes a heading only when that heading is the current node: "<h1>a<h2>" gives
    // siblings, but "<h1><b><h2>" nests.
    if (HtmlElementRules::isHeading(name) &&
        HtmlElementRules::isHeading(openElements_.empty() ? "" : openElements_.back().key))
        pop();
    // li closes an li only with no list or general boundary inside it, so an li in a nested list
    // leaves the outer li open.
    if (name == "li") closeInScope({"li"}, Scope::ListItem);
    if (name == "dt" || name == "dd") closeInScope({"dt", "dd"}, Scope::General);
    // The option is popped first, so a new optgroup then also closes an optgroup that has become
    // current.
    if ((name == "option" || name == "optgroup") && currentNodeIs("option")) pop();
    if (name == "optgroup" && currentNodeIs("optgroup")) pop();
    // These checks run innermost first: in table > tbody > tr > td, "<tbody>" closes td, then tr,
    // then the old tbody.
    if (name == "td" || name == "th" || name == "tr" || name == "thead" || name == "tbody" || name == "tfoot")
        closeInScope({"td", "th"}, Scope::Table);
    if (name == "tr" || name == "thead" || name == "tbody" || name == "tfoot")
        closeInScope({"tr"}, Scope::Table);
    if (name == "thead" || name == "tbody" || name == "tfoot")
        closeInScope({"thead", "tbody", "tfoot"}, Scope::Table);
}

// Closes the innermost open target and everything inside it, unless a scope
// boundary (or a prefixed element) is open inside the target.
bool HtmlTreeBuilder::closeInScope(std::initializer_list<std::string_view> targets, Scope scope)
{
    std::size_t targetDepth = 0;
    for (std::string_view target : targets) targetDepth = std::max(targetDepth, topDepthOf(target));
    // Nothing closes when a boundary is open deeper than the target. In table(2) > tr(3) > td(4) >
    // table(5), "<tr>" finds td at 4 below boundary 5, so the outer cell stays open.
    if (targetDepth == 0 || targetDepth <= topBoundaryDepth(scope)) return false;
    popToDepth(targetDepth - 1);
    return true;
}

bool HtmlTreeBuilder::currentNodeIs(std::string_view key) const
{
    return !openElements_.empty() && openElements_.back().key == key;
}

std::size_t HtmlTreeBuilder::topDepthOf(std::string_view key) const
{
    const auto found = openDepthsByKey_.find(std::string(key));
    // Zero means no open element has this key; real depths start at 1.
    return found == openDepthsByKey_.end() || found->second.empty() ? 0 : found->second.back();
}

std::size_t HtmlTreeBuilder::topBoundaryDepth(Scope scope) const
{
    // The innermost open prefixed element is a boundary in every scope.
    std::size_t depth = openPrefixedDepths_.empty() ? 0 : openPrefixedDepths_.back();
    for (std::string_view name : kTableScopeBoundaries) depth = std::max(depth, topDepthOf(name));
    if (scope == Scope::Table) return depth;
    for (std::string_view name : kGeneralScopeBoundaries) depth = std::max(depth, topDepthOf(name));
    if (scope == Scope::ListItem)
        for (std::string_view name : kListScopeBoundaries) depth = std::max(depth, topDepthOf(name));
    return depth;
}

DomNode& HtmlTreeBuilder::currentNode() const
{
    // With nothing open, new nodes go straight into container_.
    return openElements_.empty() ? container_ : *openElements_.back().element;
}

void HtmlTreeBuilder::push(DomElement& element, std::string key)
{
    // Only pushed elements add declarations for their descendants. An element that is never pushed
    // uses its own declarations only while resolving itself.
    std::vector<std::string> declared = declarePrefixes(element.attributes());
    openElements_.push_back({&element, std::move(key), std::move(declared)});
    // The depth recorded is the stack size after the push, which keeps depths one-based.
    openDepthsByKey_[openElements_.back().key].push_back(openElements_.size());
}

DomElement& HtmlTreeBuilder::appendElement(std::unique_ptr<DomElement> created)
{
    // The element joins the tree before its content is read, so the observer hears of its start
    // first.
    DomElement& element = static_cast<DomElement&>(*currentNode().appendChild(std::move(created)));
    if (observer_) observer_->elementStarted(element);
    return element;
}

void HtmlTreeBuilder::finishElement(DomElement& element)
{
    if (observer_) observer_->elementFinished(element);
}

void HtmlTreeBuilder::pop()
{
    OpenElement& top = openElements_.back();
    DomElement& finished = *top.element;
    openDepthsByKey_[top.key].pop_back();
    // Compared before the element is removed, while the stack size still equals this element's
    // depth.
    if (!openPrefixedDepths_.empty() && openPrefixedDepths_.back() == openElements_.size())
        openPrefixedDepths_.pop_back();
    for (const std::string& prefix : top.declaredPrefixes) namespaceScopes_[prefix].pop_back();
    openElements_.pop_back();
    // Finish is reported only after all the bookkeeping, so the open-element state is already
    // consistent when the observer is told.
    finishElement(finished);
}

void HtmlTreeBuilder::popToDepth(std::size_t depth)
{
    while (openElements_.size() > depth) pop();
}

std::string HtmlTreeBuilder::resolveNamespace(std::string_view prefix,
                                              const std::vector<DomAttribute>& ownAttributes) const
{
    // Lookup order: the element's own declaration, then the innermost open declaration, then an
    // instruction, else an empty URI. After <?xml:namespace prefix=f ns="u1"?>, <f:x xmlns:f="u2">
    // and its f: descendants get u2, and an <f:z> after </f:x> gets u1.
    for (const DomAttribute& attribute : ownAttributes)
        if (AsciiCase::equalIgnoringCase(DeclaredPrefix(attribute), prefix)) return attribute.value;
    const std::string key = AsciiCase::lower(prefix);
    const auto scope = namespaceScopes_.find(key);
    if (scope != namespaceScopes_.end() && !scope->second.empty()) return scope->second.back();
    const auto instruction = namespaceInstructions_.find(key);
    return instruction == namespaceInstructions_.end() ? std::string() : instruction->second;
}

std::vector<std::string> HtmlTreeBuilder::declarePrefixes(const std::vector<DomAttribute>& attributes)
{
    std::vector<std::string> declared;
    for (const DomAttribute& attribute : attributes) {
        const std::string_view prefix = DeclaredPrefix(attribute);
        if (prefix.empty()) continue;
        // Stored lower-cased, so lookups ignore the case of the prefix; pop removes exactly these
        // entries.
        declared.push_back(AsciiCase::lower(prefix));
        namespaceScopes_[declared.back()].push_back(attribute.value);
    }
    return declared;
}

// The context's own declarations and those of its ancestors, outermost
// first, stay in scope for the whole fragment.
void HtmlTreeBuilder::declarePrefixesOfAncestors(const DomElement* context)
{
    std::vector<const DomElement*> chain;
    // Collected innermost first, then declared in reverse, so the innermost declaration ends up
    // last and wins in resolveNamespace.
    for (const DomElement* element = context; element; element = element->parentElement())
        chain.push_back(element);
    for (auto element = chain.rbegin(); element != chain.rend(); ++element)
        declarePrefixes((*element)->attributes());
}
