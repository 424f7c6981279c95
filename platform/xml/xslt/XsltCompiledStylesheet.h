#pragma once
#include <libxslt/xsltInternals.h>

#include <memory>
#include <string>

// A stylesheet compiled by libxslt, shared by the template that compiled it
// and the processors made from it (which outlive a recompilation of the
// template).
class XsltCompiledStylesheet {
public:
    // Checks and compiles a stylesheet document, taking it over in every
    // case. Null, with *problem set (libxslt's messages or the checker's
    // finding), when it does not compile.
    static std::shared_ptr<const XsltCompiledStylesheet> Compile(xmlDocPtr document, std::string* problem);

    ~XsltCompiledStylesheet();
    XsltCompiledStylesheet(const XsltCompiledStylesheet&) = delete;
    XsltCompiledStylesheet& operator=(const XsltCompiledStylesheet&) = delete;

    xsltStylesheetPtr style() const { return style_; }
    // Whether a transformation context can serve run after run. It can when
    // nothing it computes once depends on the input: no xsl:key, and no
    // global variable or parameter whose default is computed (an expression
    // or content). Parameters set by the processor are rebound at each run.
    bool servesManyRuns() const { return servesManyRuns_; }

private:
    explicit XsltCompiledStylesheet(xsltStylesheetPtr style);

    xsltStylesheetPtr style_;
    bool servesManyRuns_;
};
