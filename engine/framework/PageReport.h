#pragma once
#include <string>

#include "platform/browser/IHTMLElement.h"
#include "platform/browser/IPageDiagnostics.h"
#include "platform/com/ComPtr.h"

// The page's report channels (vqforms run --dump …) as the engine writes them.
namespace page_report {

inline constexpr const char* kEvents = "events";
inline constexpr const char* kErrors = "errors";
inline constexpr const char* kInstance = "instance";

// The channels of the element's window; empty when the browser offers none.
ComPtr<IPageDiagnostics> DiagnosticsOf(IHTMLElement* element);

// One line on a channel, when the browser records it.
void WriteLine(IHTMLElement* element, const char* channel, const std::string& line);

}  // namespace page_report
