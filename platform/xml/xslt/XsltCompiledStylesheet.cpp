/*
 * Compiles stylesheet documents and owns the libxslt result together with a pool of idle run
 * contexts. Compile first runs the process-wide setup and the stylesheet checker, then calls
 * libxslt while an XsltErrorCapture collects its messages. The constructor decides once, with
 * ComputesNothingFromTheInput, whether contexts may be reused. TakeIdleContext and KeepIdleContext
 * share the pool under idleLock_, so processors on different threads can take and return contexts.
 */
#include "platform/xml/xslt/XsltCompiledStylesheet.h"

#include <libxslt/imports.h>
#include <libxslt/xslt.h>

#include "platform/xml/xslt/XsltErrorCapture.h"
#include "platform/xml/xslt/XsltRunContext.h"
#include "platform/xml/xslt/XsltRuntime.h"
#include "platform/xml/xslt/XsltStylesheetChecker.h"

namespace {

bool ComputesNothingFromTheInput(xsltStylesheetPtr style)
{
    // Visits the main stylesheet and then each imported one, through xsltNextImport.
    for (; style; style = xsltNextImport(style)) {
        if (style->keys) return false;
        for (xsltStackElemPtr global = style->variables; global; global = global->next) {
            // Only an xsl:param with neither a select nor content counts as constant. For example,
            // a param without a default passes, while a param with select="1" or any xsl:variable
            // makes the result false.
            bool constantParameter =
                global->comp && global->comp->type == XSLT_FUNC_PARAM && !global->select && !global->tree;
            if (!constantParameter) return false;
        }
    }
    return true;
}

}  // namespace

std::shared_ptr<const XsltCompiledStylesheet> XsltCompiledStylesheet::Compile(xmlDocPtr document,
                                                                              std::string* problem)
{
    // Runs the runtime setup before any checking or compiling.
    XsltRuntime::EnsureReady();
    *problem = XsltStylesheetChecker::FirstProblem(document);
    // The document has been handed over, so it is freed here when the checker finds a problem.
    if (!problem->empty()) {
        xmlFreeDoc(document);
        return nullptr;
    }
    XsltErrorCapture capture;
    // On success libxslt owns the document; on a NULL result it leaves it to us.
    xsltStylesheetPtr style = xsltParseStylesheetDoc(document);
    if (!style) xmlFreeDoc(document);
    // A stylesheet that parsed but recorded errors is also rejected; freeing it releases the
    // document that libxslt took over.
    if (!style || style->errors > 0) {
        if (style) xsltFreeStylesheet(style);
        *problem = capture.messages();
        // The fallback text is used when libxslt failed without reporting a message.
        if (problem->empty()) *problem = "The stylesheet is not a valid XSLT stylesheet";
        return nullptr;
    }
    // new is used because the constructor is private.
    return std::shared_ptr<const XsltCompiledStylesheet>(new XsltCompiledStylesheet(style));
}

XsltCompiledStylesheet::XsltCompiledStylesheet(xsltStylesheetPtr style)
    : style_(style), servesManyRuns_(ComputesNothingFromTheInput(style))
{
}

XsltCompiledStylesheet::~XsltCompiledStylesheet()
{
    idle_.clear();  // the contexts refer to the stylesheet
    xsltFreeStylesheet(style_);
}

std::unique_ptr<XsltRunContext> XsltCompiledStylesheet::TakeIdleContext(xmlDocPtr document) const
{
    std::lock_guard<std::mutex> lock(idleLock_);
    // A linear search is enough, because the pool never holds more than kMostIdleContexts entries.
    for (auto context = idle_.begin(); context != idle_.end(); ++context) {
        if ((*context)->document() != document) continue;
        std::unique_ptr<XsltRunContext> taken = std::move(*context);
        // Erasing the entry hands the context to a single run, so two runs never share one.
        idle_.erase(context);
        return taken;
    }
    return nullptr;
}

void XsltCompiledStylesheet::KeepIdleContext(std::unique_ptr<XsltRunContext> context) const
{
    std::unique_ptr<XsltRunContext> dropped;  // freed outside the lock
    // dropped is declared before the lock, so it is destroyed after the lock is released.
    std::lock_guard<std::mutex> lock(idleLock_);
    for (auto kept = idle_.begin(); kept != idle_.end(); ++kept) {
        // Replacing the context kept for the same document keeps at most one context per document.
        if ((*kept)->document() != context->document()) continue;
        dropped = std::move(*kept);
        idle_.erase(kept);
        break;
    }
    // When the pool is full, the oldest context, at the front, is evicted. For example, with
    // contexts for documents A, B, C and D kept, keeping one for E drops A.
    if (!dropped && idle_.size() >= kMostIdleContexts) {
        dropped = std::move(idle_.front());
        idle_.erase(idle_.begin());
    }
    // The newest context goes last, so the front is always the least recently returned.
    idle_.push_back(std::move(context));
}
