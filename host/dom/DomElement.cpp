/*
 * Implements the element node: its name forms, its ordered attributes, and the markup and text
 * edits on its content. Every attribute byte is charged to the document's text memory at
 * construction and on each set, and released on removal and destruction, so the document's count
 * matches what its elements hold. Edits that add markup or text first ask hasRoomFor and change
 * nothing when it says no. They parse through HtmlParser with a context element, so prefixes
 * resolve, and insert through DomNode::insertBefore, which records and notifies. Attribute edits
 * on connected elements tell the document, and add a change-log entry when the log is recording.
 */
#include "host/dom/DomElement.h"

#include <algorithm>
#include <utility>

#include "host/dom/DomDocument.h"
#include "host/dom/DomText.h"
#include "host/html/HtmlParser.h"
#include "platform/text/AsciiCase.h"

DomElement::DomElement(DomDocument& ownerDocument, std::string prefix, std::string localName,
                       std::string namespaceURI, std::vector<DomAttribute> attributes)
    : DomNode(DomNodeType::Element, &ownerDocument),
      prefix_(std::move(prefix)),
      localName_(std::move(localName)),
      namespaceURI_(std::move(namespaceURI)),
      attributes_(std::move(attributes))
{
    // Charges the starting attributes by the same measure the destructor releases.
    ownerDocument.textMemory().charge(bytesOf(attributes_));
}

DomElement::~DomElement()
{
    // Releases the sum of the attributes held now, which setAttribute and removeAttribute keep in
    // step with the charge.
    ownerDocument().textMemory().release(bytesOf(attributes_));
}

std::size_t DomElement::bytesOf(const std::vector<DomAttribute>& attributes)
{
    std::size_t bytes = 0;
    // Counts name and value lengths only: {"id","a1"} and {"class","x"} give 2 + 2 + 5 + 1 = 10.
    for (const DomAttribute& attribute : attributes) bytes += attribute.name.size() + attribute.value.size();
    return bytes;
}

bool DomElement::hasRoomFor(std::string_view text) const
{
    // Counts only the text to be added, not what the edit will free.
    return ownerDocument().textMemory().allows(text.size());
}

std::string DomElement::qualifiedName() const
{
    return isPrefixed() ? prefix_ + ":" + localName_ : localName_;
}

std::string DomElement::tagName() const
{
    // An HTML element's local name is lower-case, so "div" gives "DIV"; a prefixed one keeps its
    // written case and drops the prefix.
    return isPrefixed() ? localName_ : AsciiCase::upper(localName_);
}

bool DomElement::matchesTagName(std::string_view name) const
{
    if (name == "*") return true;
    // The local name alone matches on both kinds, so "INPUT" finds xforms:input.
    if (AsciiCase::equalIgnoringCase(name, localName_)) return true;
    // The length test skips building the qualified name when it cannot match: for xforms:input
    // only a name of 6 + 1 + 5 = 12 characters is compared.
    return isPrefixed() && name.size() == prefix_.size() + 1 + localName_.size() &&
           AsciiCase::equalIgnoringCase(name, qualifiedName());
}

const std::string* DomElement::findAttribute(std::string_view name) const
{
    // Returns the first match in attribute order; the pointer is valid only until attributes_ next
    // changes.
    for (const DomAttribute& attribute : attributes_)
        if (attributeNameMatches(attribute.name, name)) return &attribute.value;
    return nullptr;
}

std::string DomElement::getAttribute(std::string_view name) const
{
    const std::string* value = findAttribute(name);
    return value ? *value : std::string();
}

bool DomElement::setAttribute(std::string_view name, std::string value)
{
    auto existing = attributeNamed(name);
    const bool wasThere = existing != attributes_.end();
    // A new attribute costs its name and value; a replaced one costs only the new value and frees
    // the old, e.g. "ab" to "abcd" asks for 4 more and 2 fewer.
    const std::size_t more = (wasThere ? 0 : name.size()) + value.size();
    const std::size_t fewer = wasThere ? existing->value.size() : 0;
    DomTextMemory& memory = ownerDocument().textMemory();
    // Checked before any change, so a refusal leaves both the attribute and the count untouched.
    if (!memory.allows(more, fewer)) return false;
    memory.release(fewer);
    memory.charge(more);
    // The search ended at end(), so a new attribute goes last, keeping written order, with the
    // name as given.
    if (!wasThere) existing = attributes_.insert(existing, {std::string(name), {}});
    // The old value is kept for attributeChanged; the log names the attribute as stored, while the
    // document is told the name as asked.
    std::string oldValue = std::exchange(existing->value, std::move(value));
    if (isConnected())
        ownerDocument().attributeChanged(*this, name, wasThere ? &oldValue : nullptr, &existing->value);
    if (shouldRecord())
        ownerDocument().changeLog().record(
            {DomChangeKind::AttributeSet, nodeId(), 0, 0, existing->name, existing->value});
    return true;
}

bool DomElement::removeAttribute(std::string_view name)
{
    auto existing = attributeNamed(name);
    if (existing == attributes_.end()) return false;
    // Name and value are moved out before erase, so the release and the log entry can use them
    // after the iterator is gone.
    std::string removedName = std::move(existing->name);
    const std::string oldValue = std::move(existing->value);
    attributes_.erase(existing);
    ownerDocument().textMemory().release(removedName.size() + oldValue.size());
    if (isConnected()) ownerDocument().attributeChanged(*this, name, &oldValue, nullptr);
    if (shouldRecord())
        ownerDocument().changeLog().record(
            {DomChangeKind::AttributeRemoved, nodeId(), 0, 0, std::move(removedName), {}});
    return true;
}

const std::string& DomElement::uniqueID()
{
    if (uniqueID_.empty()) uniqueID_ = ownerDocument().allocateUniqueID();
    return uniqueID_;
}

std::string DomElement::innerHTML() const
{
    return ownerDocument().serializeChildren(*this);
}

std::vector<std::unique_ptr<DomNode>> DomElement::setInnerHTML(std::string_view html)
{
    // Checks room before removing anything, so a refusal returns an empty list and leaves the
    // content in place.
    if (!hasRoomFor(html)) return {};
    std::vector<std::unique_ptr<DomNode>> removed = removeAllChildren();
    insertFragment(*this, nullptr, html, this);
    return removed;
}

std::string DomElement::outerHTML() const
{
    return ownerDocument().serializeNode(*this);
}

std::unique_ptr<DomNode> DomElement::setOuterHTML(std::string_view html)
{
    DomNode* parent = parentNode();
    // The fragment goes before this element, landing where it stood, and then the element is taken
    // out; with a document as parent the context is null.
    if (!parent || !hasRoomFor(html)) return nullptr;
    insertFragment(*parent, this, html, parentElement());
    return parent->removeChild(*this);
}

std::string DomElement::innerText() const
{
    std::string text;
    // Walks the descendants without recursion, inside this element's subtree; only text nodes add
    // to the result.
    for (const DomNode* node = nextInTree(this); node; node = node->nextInTree(this))
        if (node->nodeType() == DomNodeType::Text) text += static_cast<const DomText*>(node)->data();
    return text;
}

std::vector<std::unique_ptr<DomNode>> DomElement::setInnerText(std::string_view text)
{
    if (!hasRoomFor(text)) return {};
    std::vector<std::unique_ptr<DomNode>> removed = removeAllChildren();
    if (!text.empty()) appendChild(std::make_unique<DomText>(ownerDocument(), std::string(text)));
    return removed;
}

bool DomElement::insertAdjacentHTML(std::string_view where, std::string_view html)
{
    if (!hasRoomFor(html)) return false;
    // The two inside positions need no parent; "afterBegin" goes before the first child, or
    // appends when there is none.
    if (AsciiCase::equalIgnoringCase(where, "afterBegin")) {
        insertFragment(*this, firstChild(), html, this);
        return true;
    }
    if (AsciiCase::equalIgnoringCase(where, "beforeEnd")) {
        insertFragment(*this, nullptr, html, this);
        return true;
    }
    DomNode* parent = parentNode();
    // The outside positions need a parent, so an unknown where also gives false here when there is
    // none.
    if (!parent) return false;
    if (AsciiCase::equalIgnoringCase(where, "beforeBegin")) {
        insertFragment(*parent, this, html, parentElement());
        return true;
    }
    if (AsciiCase::equalIgnoringCase(where, "afterEnd")) {
        // Inserting before the next sibling, or at the end when there is none, puts the fragment
        // right after this element.
        insertFragment(*parent, nextSibling(), html, parentElement());
        return true;
    }
    return false;
}

std::vector<DomAttribute>::iterator DomElement::attributeNamed(std::string_view name)
{
    return std::find_if(attributes_.begin(), attributes_.end(), [&](const DomAttribute& attribute) {
        return attributeNameMatches(attribute.name, name);
    });
}

bool DomElement::attributeNameMatches(std::string_view written, std::string_view wanted) const
{
    // A prefixed element compares attribute names exactly and an HTML element ignoring ASCII case,
    // so "ID" finds "id" only on the latter.
    return isPrefixed() ? written == wanted : AsciiCase::equalIgnoringCase(written, wanted);
}

void DomElement::insertFragment(DomNode& parent, DomNode* reference, std::string_view html,
                                const DomElement* context)
{
    // Every node goes before the same reference, so the fragment keeps its order: A then B before
    // R gives A, B, R.
    for (auto& node : HtmlParser::parseFragment(ownerDocument(), html, context))
        parent.insertBefore(std::move(node), reference);
}
