#pragma once
#include <libxml/xmlerror.h>
#include <libxslt/xsltInternals.h>

#include <string>

// Collects, while it lives, the messages that libxml2 and libxslt report on
// this thread, so that a failed compilation or transformation can hand them
// over as error information. Captures nest: a transformation started from an
// extension object during another one takes the messages until it ends.
class XsltErrorCapture {
public:
    XsltErrorCapture();
    ~XsltErrorCapture();
    XsltErrorCapture(const XsltErrorCapture&) = delete;
    XsltErrorCapture& operator=(const XsltErrorCapture&) = delete;

    // The messages so far, one per line, without a trailing line break.
    std::string messages() const;

    // libxslt's own handler is one for the whole process; it is replaced
    // once by one that writes into the capture of the calling thread (or to
    // standard error when that thread has none).
    static void InstallProcessHandler();
    // Sends the messages of a transformation context through the same route.
    static void Route(xsltTransformContextPtr context);

private:
    static void AppendFormatted(void* unused, const char* format, ...);
    static void AppendStructured(void* unused, xmlErrorPtr error);

    XsltErrorCapture* enclosing_;
    xmlGenericErrorFunc savedGeneric_;
    void* savedGenericContext_;
    xmlStructuredErrorFunc savedStructured_;
    void* savedStructuredContext_;
    std::string messages_;
};
