/*
 * Captures libxml2 and libxslt messages in a per-thread stack of captures. Each capture saves the
 * generic and structured handlers and the innermost capture, then points both handlers at static
 * functions that append to whichever capture is innermost on the calling thread. The destructor
 * restores the saved handlers and the enclosing capture, so captures must end in the reverse order
 * of their creation, as scoped objects do.
 */
#include "platform/xml/xslt/XsltErrorCapture.h"

#include <libxml/globals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Holds the innermost live capture on this thread, or null when there is none.
thread_local XsltErrorCapture* currentCapture = nullptr;

std::string Format(const char* format, va_list arguments)
{
    va_list measuring;
    va_copy(measuring, arguments);
    // A copy of the argument list is used for measuring, because vsnprintf consumes the list it is
    // given.
    int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    // A formatting error or empty output yields an empty string.
    if (length <= 0) return {};
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    // length does not count the terminating null, so the string omits it.
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

XsltErrorCapture::XsltErrorCapture()
    : enclosing_(currentCapture),
      savedGeneric_(xmlGenericError),
      savedGenericContext_(xmlGenericErrorContext),
      savedStructured_(xmlStructuredError),
      savedStructuredContext_(xmlStructuredErrorContext)
{
    currentCapture = this;
    xmlSetGenericErrorFunc(nullptr, &XsltErrorCapture::AppendFormatted);
    xmlSetStructuredErrorFunc(nullptr, &XsltErrorCapture::AppendStructured);
}

XsltErrorCapture::~XsltErrorCapture()
{
    // The handlers are restored in the reverse order of their replacement.
    xmlSetStructuredErrorFunc(savedStructuredContext_, savedStructured_);
    xmlSetGenericErrorFunc(savedGenericContext_, savedGeneric_);
    currentCapture = enclosing_;
}

std::string XsltErrorCapture::messages() const
{
    std::string text = messages_;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

void XsltErrorCapture::InstallProcessHandler()
{
    // Formatted messages that arrive while the thread has no capture are written to standard error
    // by AppendFormatted.
    xsltSetGenericErrorFunc(nullptr, &XsltErrorCapture::AppendFormatted);
}

void XsltErrorCapture::Route(xsltTransformContextPtr context)
{
    xsltSetTransformErrorFunc(context, nullptr, &XsltErrorCapture::AppendFormatted);
}

void XsltErrorCapture::AppendFormatted(void*, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = Format(format, arguments);
    va_end(arguments);
    if (currentCapture) {
        currentCapture->messages_ += text;
    } else {
        std::fputs(text.c_str(), stderr);
    }
}

void XsltErrorCapture::AppendStructured(void*, xmlErrorPtr error)
{
    // A structured error is dropped when no capture is live, whereas a formatted message would go
    // to standard error.
    if (!error || !error->message || !currentCapture) return;
    bool fromXPath = error->domain == XML_FROM_XPATH;
    std::string text = (fromXPath ? "XPath error: " : "") + std::string(error->message);
    // For an XPath error with an expression, the text becomes "XPath error: ", then the message,
    // then "in expression: " with the expression and a line break.
    if (fromXPath && error->str1) text += std::string("in expression: ") + error->str1 + "\n";
    currentCapture->messages_ += text;
}
