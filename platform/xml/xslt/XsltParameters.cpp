/*
 * Converts each parameter value to an XPath object once, when it is set, and copies it into a
 * transformation context's table of global variables when bound. set converts first, so a value
 * without an XPath form leaves the entries and the version unchanged. A successful set raises the
 * version and either replaces the entry with the same name and URI or appends a new one. bindInto
 * creates the globals table when absent and binds each entry, skipping names declared as
 * xsl:variable.
 */
#include "platform/xml/xslt/XsltParameters.h"

#include <libxslt/imports.h>

#include <cstring>

#include "platform/xml/xslt/XsltValueMarshal.h"

namespace {

const xmlChar* Interned(xsltTransformContextPtr context, const std::string& text)
{
    // An empty string becomes null, so a name without a namespace URI is keyed with a null URI;
    // other text is interned in the context's dictionary.
    return text.empty() ? nullptr : xmlDictLookup(context->dict, BAD_CAST text.c_str(), -1);
}

bool DeclaredAsVariable(xsltStylesheetPtr style, const xmlChar* name, const xmlChar* namespaceURI)
{
    // Walks the stylesheet and its imports, so a variable declared in any imported stylesheet also
    // counts.
    for (; style; style = xsltNextImport(style)) {
        for (xsltStackElemPtr declaration = style->variables; declaration; declaration = declaration->next) {
            if (declaration->comp && declaration->comp->type == XSLT_FUNC_VARIABLE &&
                xmlStrEqual(declaration->name, name) && xmlStrEqual(declaration->nameURI, namespaceURI))
                return true;
        }
    }
    return false;
}

// A global variable entry in the form libxslt frees with its table.
xsltStackElemPtr NewGlobalEntry(const xmlChar* name, const xmlChar* namespaceURI)
{
    auto* entry = static_cast<xsltStackElemPtr>(xmlMalloc(sizeof(xsltStackElem)));
    std::memset(entry, 0, sizeof(xsltStackElem));
    entry->name = name;
    entry->nameURI = namespaceURI;
    return entry;
}

}  // namespace

bool XsltParameters::set(const std::string& name, const std::string& namespaceURI, const Variant& value,
                         std::string* problem)
{
    std::unique_ptr<xmlXPathObject, XPathObjectRelease> converted(
        XsltValueMarshal::FromVariant(value, problem));
    if (!converted) return false;
    ++version_;
    for (Entry& entry : entries_) {
        if (entry.name == name && entry.namespaceURI == namespaceURI) {
            entry.source = value;
            entry.value = std::move(converted);
            return true;
        }
    }
    entries_.push_back(Entry{name, namespaceURI, value, std::move(converted)});
    return true;
}

void XsltParameters::bindInto(xsltTransformContextPtr context) const
{
    if (!context->globalVars) context->globalVars = xmlHashCreate(20);
    for (const Entry& entry : entries_) Bind(context, entry);
}

void XsltParameters::Bind(xsltTransformContextPtr context, const Entry& entry)
{
    const xmlChar* name = Interned(context, entry.name);
    const xmlChar* namespaceURI = Interned(context, entry.namespaceURI);
    if (DeclaredAsVariable(context->style, name, namespaceURI)) return;
    auto* global = static_cast<xsltStackElemPtr>(xmlHashLookup2(context->globalVars, name, namespaceURI));
    if (!global) {
        global = NewGlobalEntry(name, namespaceURI);
        xmlHashAddEntry2(context->globalVars, name, namespaceURI, global);
    }
    // Frees the value of an earlier bind; the table gets its own copy, so entries_ keeps ownership
    // of its object.
    if (global->value) xmlXPathFreeObject(global->value);
    global->value = xmlXPathObjectCopy(entry.value.get());
    // Marked as computed so libxslt uses this value as it stands.
    global->computed = 1;
}
