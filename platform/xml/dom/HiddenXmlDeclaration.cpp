#include "platform/xml/dom/HiddenXmlDeclaration.h"

#include "platform/xml/dom/XmlText.h"

HiddenXmlDeclaration::HiddenXmlDeclaration(xmlDocPtr document, xmlNodePtr keepVisible) : document_(document)
{
    xmlNodePtr declaration = xml_text::XmlDeclarationOf(document);
    if (!declaration || declaration == keepVisible) return;
    // Out of the child list, still naming the document as its parent.
    document->children = declaration->next;
    if (declaration->next) declaration->next->prev = nullptr;
    if (document->last == declaration) document->last = nullptr;
    declaration->next = nullptr;
    declaration_ = declaration;
}

HiddenXmlDeclaration::~HiddenXmlDeclaration()
{
    // A declaration that the DOM unlinked meanwhile has no parent any more.
    if (!declaration_ || declaration_->parent != reinterpret_cast<xmlNodePtr>(document_)) return;
    declaration_->next = document_->children;
    declaration_->prev = nullptr;
    if (document_->children) document_->children->prev = declaration_;
    document_->children = declaration_;
    if (!document_->last) document_->last = declaration_;
}
