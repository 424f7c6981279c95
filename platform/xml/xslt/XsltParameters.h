#pragma once
#include <libxml/xpath.h>
#include <libxslt/xsltInternals.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/com/IDispatch.h"

// The top-level parameter values a processor hands to its stylesheet, kept
// as XPath values (with the variants they came from, which keep the nodes of
// node-set values alive).
class XsltParameters {
public:
    // Sets (or replaces) a value; false with *problem set when the value has
    // no XPath form.
    bool set(const std::string& name, const std::string& namespaceURI, const Variant& value,
             std::string* problem);

    // Changes whenever a value is set.
    unsigned version() const { return version_; }

    // Writes every value into the global variables of a transformation
    // context, replacing the values there. A name the stylesheet declares as
    // a global xsl:variable is left alone, as libxslt does for its own
    // parameters.
    void bindInto(xsltTransformContextPtr context) const;

private:
    struct XPathObjectRelease {
        void operator()(xmlXPathObjectPtr value) const { xmlXPathFreeObject(value); }
    };
    struct Entry {
        std::string name;
        std::string namespaceURI;
        Variant source;
        std::unique_ptr<xmlXPathObject, XPathObjectRelease> value;
    };

    static void Bind(xsltTransformContextPtr context, const Entry& entry);

    std::vector<Entry> entries_;
    unsigned version_ = 0;
};
