#pragma once
#include <libxml/tree.h>

// The DOM shows a document's XML declaration as its first node, a
// processing instruction named "xml", and keeps it as such in the libxml2
// tree. To XPath and XSLT the declaration is no node at all, so while an
// expression or a transformation reads the tree the declaration is taken out
// of the document's child list, and put back in front afterwards (unless the
// DOM removed it in the meantime). Nested uses find nothing to hide.
class HiddenXmlDeclaration {
public:
    // `keepVisible` is a node that must stay in the tree (the declaration
    // itself when it is the context of the run).
    explicit HiddenXmlDeclaration(xmlDocPtr document, xmlNodePtr keepVisible = nullptr);
    ~HiddenXmlDeclaration();
    HiddenXmlDeclaration(const HiddenXmlDeclaration&) = delete;
    HiddenXmlDeclaration& operator=(const HiddenXmlDeclaration&) = delete;

private:
    xmlDocPtr document_;
    xmlNodePtr declaration_ = nullptr;  // null when nothing was hidden
};
