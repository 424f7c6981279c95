#pragma once
#include <string>
#include <vector>

#include "platform/browser/IHTMLElement.h"

struct IXFormsElement;

// Errors in a form become exception events at the failing element's model,
// never results handed to page script.
namespace xforms_exceptions {

inline constexpr const char* kBindingException = "xforms-binding-exception";
inline constexpr const char* kComputeException = "xforms-compute-exception";
inline constexpr const char* kLinkException = "xforms-link-exception";

// Dispatches eventName at the model of `failing` with the message's text
// ("errorinformation") and the failing element's markup ("elementhtml"),
// and reports it on the page's "errors" channel. Nothing when the element
// has no model.
void RaiseXFormsException(IXFormsElement* failing, IHTMLElement* failingHtml, const char* eventName,
                          int messageNumber, const std::vector<std::string>& inserts);

// A compile or run failure of the expression in attribute: message 104 with
// the description of the current error information, as a compute exception.
void ReportXPathError(IXFormsElement* failing, IHTMLElement* failingHtml, const std::string& attribute,
                      const std::string& expression);

}  // namespace xforms_exceptions
