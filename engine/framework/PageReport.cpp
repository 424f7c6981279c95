/*
 * Writes one line to a named report channel of the element's window through its diagnostics
 * interface, and does nothing when the window offers none.
 */
#include "engine/framework/PageReport.h"

#include "engine/framework/ElementLookup.h"
#include "platform/browser/IHTMLWindow2.h"

namespace page_report {

ComPtr<IPageDiagnostics> DiagnosticsOf(IHTMLElement* element)
{
    return element_lookup::WindowOf(element).query<IPageDiagnostics>();
}

void WriteLine(IHTMLElement* element, const char* channel, const std::string& line)
{
    if (ComPtr<IPageDiagnostics> diagnostics = DiagnosticsOf(element))
        diagnostics->WriteLine(BStr(channel), BStr(line));
}

}  // namespace page_report
