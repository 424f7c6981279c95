#pragma once
#include <string>
#include <vector>

#include "host/dom/DomChangeLog.h"

class DomDocument;
class DomNode;

// The page in the terms a tab mirrors it in (JSON), with page script left
// out: a script element goes without its text, and no attribute that would
// run script in the tab ("on…" handlers but "open", "javascript:" and "vbscript:"
// addresses) is written. Nodes keep the host's node ids, so that later
// changes can name them.
//
// A node is written as an array: an element [id, name, {attributes},
// runtime style, [children]], text [id, "#text", data], a comment or
// processing instruction [id, "#comment", data]. The tree is written
// without recursion, so a page nested 100,000 deep is safe.
class DomMirror {
public:
    // The document's children.
    static std::string Tree(const DomDocument& document);
    // The changes as [kind, …] arrays: ["a", parent, next, node] (the node
    // as it is now, null when it has since left the tree), ["r", node], ["m",
    // node, parent, next], ["s", node, name, value], ["x", node, name], ["t",
    // node, data], ["y", node, runtime style]. Nodes added under a script
    // element, and attributes that would run script, are left out.
    static std::string Changes(DomDocument& document, const std::vector<DomChange>& changes);

    // False for attributes the tab must not get (they would run script there).
    static bool MaySend(std::string_view name, std::string_view value);
};
