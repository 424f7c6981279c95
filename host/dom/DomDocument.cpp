#include "DomDocument.h"

#include "DomElement.h"
#include "DomSerializer.h"
#include "platform/com/AsciiCase.h"

DomDocument::DomDocument() : DomNode(DomNodeType::Document, this) {}

DomElement* DomDocument::documentElement() const
{
    for (const auto& child : childNodes())
        if (child->isElement()) return child->asElement();
    return nullptr;
}

DomElement* DomDocument::body() const
{
    std::vector<DomElement*> bodies = getElementsByTagName("body");
    return bodies.empty() ? nullptr : bodies.front();
}

void DomDocument::addLiteralTag(std::string_view localName)
{
    literalTags_.insert(AsciiCase::lower(localName));
}

bool DomDocument::isLiteralTag(std::string_view localName) const
{
    return !literalTags_.empty() && literalTags_.count(AsciiCase::lower(localName)) > 0;
}

std::string DomDocument::serializeNode(const DomNode& node) const
{
    return DomSerializer(*this).serializeNode(node);
}

std::string DomDocument::serializeChildren(const DomNode& node) const
{
    return DomSerializer(*this).serializeChildren(node);
}

std::string DomDocument::documentHTML() const
{
    std::string html = doctype_.empty() ? std::string() : "<!DOCTYPE " + doctype_ + ">";
    return html + serializeChildren(*this);
}

std::string DomDocument::allocateUniqueID()
{
    return "ms__id" + std::to_string(nextUniqueNumber_++);
}
