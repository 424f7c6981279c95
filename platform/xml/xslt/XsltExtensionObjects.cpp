/*
 * Holds extension objects keyed by namespace URI and makes them callable from XPath. attachTo
 * installs Lookup as the context's function resolver and keeps the previous resolver as a
 * fallback. Every function name in a registered namespace resolves to Call, which finds this
 * object again and lets call convert the arguments to Variants, call the method by name through
 * IDispatch, and push the converted result. Only the first failure of a run is kept; beginRun
 * clears it, and endRun releases the results kept during the run.
 */
#include "platform/xml/xslt/XsltExtensionObjects.h"

#include <cstdio>
#include <exception>

#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/XPathCoreFunctions.h"
#include "platform/xml/xslt/XsltValueMarshal.h"

namespace {

std::string Text(const xmlChar* text)
{
    // A null libxml2 string becomes an empty string.
    return text ? reinterpret_cast<const char*>(text) : "";
}

std::string HexOf(HRESULT hr)
{
    char buffer[16];
    // For example, E_FAIL formats as "0x80004005".
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
    return buffer;
}

}  // namespace

void XsltExtensionObjects::set(const std::string& namespaceURI, ComPtr<IDispatch> object)
{
    if (object) {
        objects_[namespaceURI] = std::move(object);
    } else {
        objects_.erase(namespaceURI);
    }
}

void XsltExtensionObjects::attachTo(xmlXPathContextPtr context)
{
    // Names that the previous resolver handled keep resolving through it.
    fallbackLookup_ = context->funcLookupFunc;
    fallbackData_ = context->funcLookupData;
    xmlXPathRegisterFuncLookup(context, &XsltExtensionObjects::Lookup, this);
}

void XsltExtensionObjects::beginRun()
{
    // Only the failure is cleared here; the results are released at endRun.
    failure_.clear();
}

void XsltExtensionObjects::endRun()
{
    runResults_.clear();
}

xmlXPathFunction XsltExtensionObjects::Lookup(void* self, const xmlChar* name, const xmlChar* namespaceURI)
{
    auto* objects = static_cast<XsltExtensionObjects*>(self);
    // Any function name resolves to Call when its namespace has a registered object, whether or
    // not the object has that method.
    if (namespaceURI && objects->objectFor(namespaceURI)) return &XsltExtensionObjects::Call;
    if (!namespaceURI) {
        // For names without a namespace, the core functions take precedence over the fallback
        // resolver.
        if (xmlXPathFunction core = xpath_core_functions::Find(name)) return core;
    }
    return objects->fallbackLookup_ ? objects->fallbackLookup_(objects->fallbackData_, name, namespaceURI)
                                    : nullptr;
}

void XsltExtensionObjects::Call(xmlXPathParserContextPtr parser, int argumentCount)
{
    xmlXPathContextPtr context = parser->context;
    // Call receives no data pointer, so it recovers this object from the context's lookup data.
    // When another resolver has been installed since, the data is not ours, and the call fails as
    // an unknown function.
    if (context->funcLookupFunc != &XsltExtensionObjects::Lookup) {
        xmlXPathErr(parser, XPATH_UNKNOWN_FUNC_ERROR);
        return;
    }
    static_cast<XsltExtensionObjects*>(context->funcLookupData)->call(parser, argumentCount);
}

ComPtr<IDispatch> XsltExtensionObjects::objectFor(const xmlChar* namespaceURI) const
{
    auto found = objects_.find(Text(namespaceURI));
    return found == objects_.end() ? nullptr : found->second;
}

void XsltExtensionObjects::call(xmlXPathParserContextPtr parser, int argumentCount)
{
    std::string name = Text(parser->context->function);
    std::string uri = Text(parser->context->functionURI);
    // Arguments come off the stack last first.
    DispatchArguments arguments(static_cast<std::size_t>(argumentCount));
    // Arguments are popped from the last to the first. With three arguments, the first pop fills
    // arguments[2].
    for (int i = argumentCount - 1; i >= 0; --i) {
        xmlXPathObjectPtr argument = valuePop(parser);
        // Fewer values on the stack than argumentCount is reported as a stack error.
        if (!argument) return fail(parser, XPATH_STACK_ERROR, "Missing argument in call of " + name + "()");
        arguments[static_cast<std::size_t>(i)] = XsltValueMarshal::ToVariant(argument);
        xmlXPathFreeObject(argument);
    }
    // The object is looked up again, because set may have changed the registration since the name
    // was resolved.
    ComPtr<IDispatch> object = objectFor(parser->context->functionURI);
    if (!object)
        return fail(
            parser, XPATH_UNKNOWN_FUNC_ERROR,
            "No extension object is registered for namespace '" + uri + "' (function " + name + "())");
    Variant result;
    HRESULT hr = invoke(*object, name, arguments, &result);
    if (FAILED(hr)) {
        // The object's own error description is preferred, and the HRESULT in hex is used when
        // there is none.
        std::string description = error_info::Take();
        return fail(
            parser, XPATH_EXPR_ERROR,
            "Extension function " + name + "() failed: " + (description.empty() ? HexOf(hr) : description));
    }
    std::string problem;
    xmlXPathObjectPtr value = XsltValueMarshal::FromVariant(result, &problem);
    if (!value)
        return fail(parser, XPATH_INVALID_TYPE, "Extension function " + name + "() returned " + problem);
    // The result Variant is kept until endRun.
    runResults_.push_back(std::move(result));
    valuePush(parser, value);
}

HRESULT XsltExtensionObjects::invoke(IDispatch& object, const std::string& name,
                                     const DispatchArguments& arguments, Variant* result)
{
    // Clearing first keeps a stale description from being taken as this call's failure.
    error_info::Clear();
    // An exception must not cross libxml2's C frames.
    try {
        return InvokeByName(&object, name, DISPATCH_METHOD, arguments, result);
    } catch (const std::exception& exception) {
        return error_info::Fail(E_FAIL, std::string("it threw: ") + exception.what());
    } catch (...) {
        return error_info::Fail(E_FAIL, "it threw an exception");
    }
}

void XsltExtensionObjects::fail(xmlXPathParserContextPtr parser, int xpathError, std::string description)
{
    // The first failure's description is kept, but every failure still sets the parser's error.
    if (failure_.empty()) failure_ = std::move(description);
    parser->error = xpathError;
}
