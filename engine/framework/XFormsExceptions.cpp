/*
 * Turns form errors into XForms exception events. RaiseXFormsException formats a numbered message
 * with its inserts, writes one tab-separated line to the page's errors report, and dispatches the
 * event at the failing element's model with the message and markup as context. ReportXPathError
 * uses it for expression failures.
 */
#include "engine/framework/XFormsExceptions.h"

#include "engine/errors/MessageTable.h"
#include "engine/framework/EventSystemAccess.h"
#include "engine/framework/IDOMEventContextInfo.h"
#include "engine/framework/IXFormsElement.h"
#include "engine/framework/PageReport.h"
#include "platform/com/ErrorInfo.h"

namespace xforms_exceptions {

void RaiseXFormsException(IXFormsElement* failing, IHTMLElement* failingHtml, const char* eventName,
                          int messageNumber, const std::vector<std::string>& inserts)
{
    ComPtr<IDispatch> model;
    // Without a model there is nowhere to dispatch, so nothing is reported, not even the page
    // line.
    if (!failing || FAILED(failing->GetModel(model.put())) || !model) return;
    const std::string message = MessageTable::FormatHtml(messageNumber, inserts);
    BStr source;
    if (failingHtml) failingHtml->get_outerHTML(&source);
    page_report::WriteLine(
        failingHtml, page_report::kErrors,
        std::string(eventName) + "\t" + std::to_string(messageNumber) + "\t" + message + "\t" + source.str());
    ComPtr<IDOMEventContextInfo> info;
    // If the context info cannot be created, the event is still dispatched, with no context.
    if (SUCCEEDED(CreateContextInfo(failingHtml, info.put())) && info) {
        info->AddString(BStr("errorinformation"), BStr(message));
        info->AddString(BStr("elementhtml"), source);
    }
    DispatchXFormsEvent(model.get(), BStr(eventName), info.get());
}

void ReportXPathError(IXFormsElement* failing, IHTMLElement* failingHtml, const std::string& attribute,
                      const std::string& expression)
{
    // The current error information is read as the first insert, so call this right after the
    // failing expression call.
    RaiseXFormsException(failing, failingHtml, kComputeException, 104,
                         {error_info::Take(), attribute, expression});
}

}  // namespace xforms_exceptions
