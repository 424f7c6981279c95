#include "platform/xml/xslt/XsltCompiledStylesheet.h"

#include <libxslt/imports.h>
#include <libxslt/xslt.h>

#include "platform/xml/xslt/XsltErrorCapture.h"
#include "platform/xml/xslt/XsltRuntime.h"
#include "platform/xml/xslt/XsltStylesheetChecker.h"

namespace {

bool ComputesNothingFromTheInput(xsltStylesheetPtr style)
{
    for (; style; style = xsltNextImport(style)) {
        if (style->keys) return false;
        for (xsltStackElemPtr global = style->variables; global; global = global->next) {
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
    XsltRuntime::EnsureReady();
    *problem = XsltStylesheetChecker::FirstProblem(document);
    if (!problem->empty()) {
        xmlFreeDoc(document);
        return nullptr;
    }
    XsltErrorCapture capture;
    // On success libxslt owns the document; on a NULL result it leaves it to us.
    xsltStylesheetPtr style = xsltParseStylesheetDoc(document);
    if (!style) xmlFreeDoc(document);
    if (!style || style->errors > 0) {
        if (style) xsltFreeStylesheet(style);
        *problem = capture.messages();
        if (problem->empty()) *problem = "The stylesheet is not a valid XSLT stylesheet";
        return nullptr;
    }
    return std::shared_ptr<const XsltCompiledStylesheet>(new XsltCompiledStylesheet(style));
}

XsltCompiledStylesheet::XsltCompiledStylesheet(xsltStylesheetPtr style)
    : style_(style), servesManyRuns_(ComputesNothingFromTheInput(style))
{
}

XsltCompiledStylesheet::~XsltCompiledStylesheet()
{
    xsltFreeStylesheet(style_);
}
