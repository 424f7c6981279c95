#pragma once
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <map>
#include <string>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/IDispatch.h"

// The extension objects of one processor, by namespace URI, and the one XPath
// function through which expressions reach them: a call p:Name(a, b) whose
// prefix is bound to a registered URI becomes InvokeByName(object, "Name",
// DISPATCH_METHOD, {a, b}) (names matched without regard to case), its result
// converted back into an XPath value. libxml2 may keep the function in the
// compiled expression; it reads the called name and URI at every call, and a
// URI whose object has since gone fails the call.
class XsltExtensionObjects {
public:
    // Registers the object for the URI, replacing an earlier one; null removes.
    void set(const std::string& namespaceURI, ComPtr<IDispatch> object);

    // Puts the lookup of these objects in front of the function lookup the
    // XPath context already has (libxslt's), which stays the fallback.
    void attachTo(xmlXPathContextPtr context);

    // Starts a run: forgets the failure of the previous one.
    void beginRun();
    // Ends a run: releases the results of its calls, which until then keep
    // the nodes they returned (and their documents) alive.
    void endRun();
    // What made the first failing call of the current run fail; "" if none.
    const std::string& failure() const { return failure_; }

private:
    static xmlXPathFunction Lookup(void* self, const xmlChar* name, const xmlChar* namespaceURI);
    static void Call(xmlXPathParserContextPtr parser, int argumentCount);

    void call(xmlXPathParserContextPtr parser, int argumentCount);
    static HRESULT invoke(IDispatch& object, const std::string& name, const DispatchArguments& arguments,
                          Variant* result);
    ComPtr<IDispatch> objectFor(const xmlChar* namespaceURI) const;
    void fail(xmlXPathParserContextPtr parser, int xpathError, std::string description);

    std::map<std::string, ComPtr<IDispatch>, std::less<>> objects_;
    xmlXPathFuncLookupFunc fallbackLookup_ = nullptr;
    void* fallbackData_ = nullptr;
    std::vector<Variant> runResults_;
    std::string failure_;
};
