/*
 * Serializes a DomDocument into nested JSON arrays for a mirroring tab, either whole through Tree
 * or as a batch of DomChange records through Changes. WriteOpening writes one node's head and
 * leaves an element open at its children. WriteSubtree walks a subtree iteratively, closing each
 * finished element with "]]" as it climbs. Added nodes are written as they stand in the tree now,
 * and other records are written from their own fields. Every attribute value that is sent passes
 * MaySend first.
 */
#include "host/live/DomMirror.h"

#include <unordered_map>

#include "host/dom/DomComment.h"
#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/dom/DomProcessingInstruction.h"
#include "host/dom/DomText.h"
#include "host/live/JsonText.h"
#include "host/page/CHTMLElement.h"
#include "platform/text/AsciiCase.h"

namespace {

using json_text::AppendQuoted;

// Only an unprefixed element named "script" counts; a prefixed element with that local name does
// not.
bool IsScript(const DomNode& node)
{
    const DomElement* element = node.asElement();
    return element && !element->isPrefixed() && element->localName() == "script";
}

// Whether the node or one of its ancestors is a script element.
bool InsideScript(const DomNode* node)
{
    // The loop includes node itself and climbs until parentNode gives null, so a node at any depth
    // below a script element counts.
    for (; node; node = node->parentNode())
        if (IsScript(*node)) return true;
    return false;
}

std::string RuntimeStyleOf(const DomElement& element)
{
    // With no binding, or a binding that is not a CHTMLElement, the style is written as "".
    const auto* object = dynamic_cast<const CHTMLElement*>(element.binding());
    return object ? object->runtimeStyle().cssText() : std::string();
}

void AppendId(std::string& out, std::uint64_t id)
{
    out += std::to_string(id);
}

// Writes the start of a node: all of a leaf, an element up to its children's "[".
void WriteOpening(std::string& out, const DomNode& node)
{
    // Text with id 7 and data "hi" becomes [7,"#text","hi"]. An element is left as
    // [id,name,{attrs},style,[ and the caller writes its children and then "]]".
    out.push_back('[');
    AppendId(out, node.nodeId());
    out.push_back(',');
    switch (node.nodeType()) {
        case DomNodeType::Element: {
            const auto& element = static_cast<const DomElement&>(node);
            AppendQuoted(out, element.qualifiedName());
            out += ",{";
            bool first = true;
            for (const DomAttribute& attribute : element.attributes()) {
                // first tracks whether a comma is due, so dropping the first attribute still
                // yields valid JSON.
                if (!DomMirror::MaySend(attribute.name, attribute.value)) continue;
                if (!first) out.push_back(',');
                first = false;
                AppendQuoted(out, attribute.name);
                out.push_back(':');
                AppendQuoted(out, attribute.value);
            }
            out += "},";
            AppendQuoted(out, RuntimeStyleOf(element));
            out += ",[";
            // Returning instead of breaking skips the closing "]" below and leaves both the
            // children array and the node array open.
            return;
        }
        case DomNodeType::Text:
            out += "\"#text\",";
            AppendQuoted(out, static_cast<const DomText&>(node).data());
            break;
        case DomNodeType::Comment:
            out += "\"#comment\",";
            AppendQuoted(out, static_cast<const DomComment&>(node).data());
            break;
        default:
            // Other node types become an empty comment, so the tab still holds a node with this id
            // at this position; their content is not written.
            out += "\"#comment\",\"\"";
            break;
    }
    out.push_back(']');
}

// Writes root and its subtree, without recursion.
void WriteSubtree(std::string& out, const DomNode& root)
{
    const DomNode* node = &root;
    for (;;) {
        WriteOpening(out, *node);
        if (node->isElement()) {
            // Script elements and childless elements are closed at once with "]]", so a script's
            // text is never written.
            if (!IsScript(*node) && node->firstChild()) {
                node = node->firstChild();
                continue;
            }
            out += "]]";
        }
        // Closes every ancestor whose last child is done and stops at root, so root's siblings are
        // never written. A p (id 1) holding text "x" (id 2) gives [1,"p",{},"",[[2,"#text","x"]]].
        while (node != &root && !node->nextSibling()) {
            node = node->parentNode();
            out += "]]";
        }
        if (node == &root) return;
        out.push_back(',');
        node = node->nextSibling();
    }
}

// The nodes in the tree that the additions name (each added node and its parent).
std::unordered_map<std::uint64_t, const DomNode*> NodesNamedByAdditions(DomDocument& document,
                                                                        const std::vector<DomChange>& changes)
{
    // Ids whose node is disconnected or unknown are left out, and a repeated id keeps its first
    // entry.
    std::unordered_map<std::uint64_t, const DomNode*> nodes;
    for (const DomChange& change : changes) {
        if (change.kind != DomChangeKind::NodeAdded) continue;
        for (const std::uint64_t id : {change.node, change.parent}) {
            const DomNode* node = document.nodeWithId(id);
            if (node && node->isConnected()) nodes.emplace(id, node);
        }
    }
    return nodes;
}

bool HasAddition(const std::vector<DomChange>& changes)
{
    for (const DomChange& change : changes)
        if (change.kind == DomChangeKind::NodeAdded) return true;
    return false;
}

void WriteAddition(std::string& out, const DomChange& change,
                   const std::unordered_map<std::uint64_t, const DomNode*>& nodes)
{
    const auto parent = nodes.find(change.parent);
    // The record is dropped only when its parent is known and sits at or below a script element. A
    // parent that is no longer connected does not suppress it.
    if (parent != nodes.end() && InsideScript(parent->second)) return;
    out += "[\"a\",";
    AppendId(out, change.parent);
    out.push_back(',');
    AppendId(out, change.nextSibling);
    out.push_back(',');
    const auto node = nodes.find(change.node);
    if (node == nodes.end())
        out += "null";
    else
        WriteSubtree(out, *node->second);
    out += "],";
}

void WriteChange(std::string& out, const DomChange& change)
{
    auto simple = [&out, &change](const char* kind) {
        out += "[\"";
        out += kind;
        out += "\",";
        AppendId(out, change.node);
    };
    switch (change.kind) {
        case DomChangeKind::NodeAdded:
            return;
        case DomChangeKind::NodeRemoved:
            simple("r");
            break;
        case DomChangeKind::NodeMoved:
            simple("m");
            out.push_back(',');
            AppendId(out, change.parent);
            out.push_back(',');
            AppendId(out, change.nextSibling);
            break;
        case DomChangeKind::AttributeSet:
            // A refused value is sent as a removal, so the tab drops any earlier value of the
            // attribute instead of keeping it.
            if (!DomMirror::MaySend(change.name, change.value)) {
                simple("x");
                out.push_back(',');
                AppendQuoted(out, change.name);
                break;
            }
            simple("s");
            out.push_back(',');
            AppendQuoted(out, change.name);
            out.push_back(',');
            AppendQuoted(out, change.value);
            break;
        case DomChangeKind::AttributeRemoved:
            simple("x");
            out.push_back(',');
            AppendQuoted(out, change.name);
            break;
        case DomChangeKind::TextChanged:
            simple("t");
            out.push_back(',');
            AppendQuoted(out, change.value);
            break;
        case DomChangeKind::RuntimeStyleSet:
            simple("y");
            out.push_back(',');
            AppendQuoted(out, change.value);
            break;
    }
    out += "],";
}

}  // namespace

bool DomMirror::MaySend(std::string_view name, std::string_view value)
{
    // Every "on…" attribute is a handler to a browser but "open" (details, dialog).
    if (name.size() >= 2 && AsciiCase::equalIgnoringCase(name.substr(0, 2), "on") &&
        !AsciiCase::equalIgnoringCase(name, "open"))
        return false;
    std::size_t start = 0;
    while (start < value.size() && static_cast<unsigned char>(value[start]) <= 0x20) ++start;
    std::string scheme;
    // At most 12 characters are kept, which is enough for "javascript:". For " Java\tScript:x" the
    // space and tab are skipped, scheme becomes "javascript:x", and the value is refused.
    for (std::size_t i = start; i < value.size() && scheme.size() < 12; ++i) {
        const char c = value[i];
        if (c == '\t' || c == '\n' || c == '\r') continue;  // browsers skip these inside a scheme
        scheme.push_back(AsciiCase::toLower(c));
    }
    return !scheme.starts_with("javascript:") && !scheme.starts_with("vbscript:");
}

std::string DomMirror::Tree(const DomDocument& document)
{
    std::string out = "[";
    for (const DomNode* child = document.firstChild(); child; child = child->nextSibling()) {
        if (child != document.firstChild()) out.push_back(',');
        WriteSubtree(out, *child);
    }
    out.push_back(']');
    return out;
}

std::string DomMirror::Changes(DomDocument& document, const std::vector<DomChange>& changes)
{
    std::unordered_map<std::uint64_t, const DomNode*> nodes;
    // The map is built once per batch and only when an addition needs it, so every addition in the
    // batch sees the tree as it is now.
    if (HasAddition(changes)) nodes = NodesNamedByAdditions(document, changes);
    std::string out = "[";
    for (const DomChange& change : changes) {
        if (change.kind == DomChangeKind::NodeAdded)
            WriteAddition(out, change, nodes);
        else
            WriteChange(out, change);
    }
    // When no record was written the string is just "[", nothing is popped, and the result is
    // "[]".
    if (out.size() > 1) out.pop_back();
    out.push_back(']');
    return out;
}
