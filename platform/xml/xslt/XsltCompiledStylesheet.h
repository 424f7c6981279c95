#pragma once
#include <libxslt/xsltInternals.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class XsltRunContext;

// A stylesheet compiled by libxslt, shared by the template that compiled it
// and the processors made from it (which outlive a recompilation of the
// template). It keeps the transformation contexts that no run is using, a
// few documents' worth, for the next run of any of its processors: the many
// processors of one stylesheet (the expressions of a form's repeat) need no
// context each.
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

    // An idle context over `document`, taken out of the stylesheet's keeping
    // (null when it keeps none); a run that finishes cleanly hands its
    // context back, and the stylesheet keeps the latest few.
    std::unique_ptr<XsltRunContext> TakeIdleContext(xmlDocPtr document) const;
    void KeepIdleContext(std::unique_ptr<XsltRunContext> context) const;

private:
    explicit XsltCompiledStylesheet(xsltStylesheetPtr style);

    xsltStylesheetPtr style_;
    bool servesManyRuns_;
    // Idle contexts, the most recently used last, at most one per document.
    mutable std::mutex idleLock_;
    mutable std::vector<std::unique_ptr<XsltRunContext>> idle_;
    static constexpr std::size_t kMostIdleContexts = 4;
};
