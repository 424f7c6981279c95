/*
 * Implements the SAX reader object. It registers itself under its class id and two names, and
 * keeps a fixed table of feature flags and four handler pointers. parse sorts each input by
 * variant type. Text and a DOM node's XML go to a SaxParseRun as already decoded; byte arrays and
 * fetched URL content go as raw bytes, so their encoding is detected; streams are read directly.
 * Every path passes through withParseRun, which copies the content handler, the error handler and
 * the two namespace flags into the run. It also refuses a parse started while another is running.
 */
#include "platform/xml/sax/CSAXXMLReader.h"

#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/IXMLDOMNode.h"
#include "platform/xml/dom/UrlFetcher.h"
#include "platform/xml/sax/SaxParseRun.h"

const CLSID CSAXXMLReader::clsid{0x3b1a0480, 0x7c2e, 0x4f10, {0x9a, 0x04, 0, 0, 0, 0, 0, 0x80}};

namespace {

// Registration happens while this constant is initialized during static initialization; the value
// itself is unused.
const bool registered =
    (class_table::Register(CSAXXMLReader::clsid, {"Msxml2.SAXXMLReader.4.0", "Msxml2.SAXXMLReader"},
                           class_table::CreatorOf<CSAXXMLReader>()),
     true);

// Both keys are read with at() in withParseRun, so they must stay in DefaultFeatures.
constexpr const char* kNamespaces = "http://xml.org/sax/features/namespaces";
constexpr const char* kNamespacePrefixes = "http://xml.org/sax/features/namespace-prefixes";

// The features the reader knows, with their values before any put.
std::map<std::string, bool> DefaultFeatures()
{
    return {
        {"exhaustive-errors", false},
        {"http://xml.org/sax/features/external-general-entities", false},
        {"http://xml.org/sax/features/external-parameter-entities", false},
        {"http://xml.org/sax/features/lexical-handler/parameter-entities", false},
        {kNamespaces, true},
        {kNamespacePrefixes, false},
        {"preserve-system-identifiers", false},
        {"schema-validation", false},
        {"server-http-request", false},
    };
}

HRESULT UnknownFeature(const BStr& name)
{
    return error_info::Fail(E_INVALIDARG, "Unknown feature: " + name.str());
}

HRESULT UnknownProperty(const BStr& name)
{
    return error_info::Fail(E_NOTIMPL, "The property is not supported: " + name.str());
}

}  // namespace

// putFeature changes only existing keys, so the set of names stays the one made here.
CSAXXMLReader::CSAXXMLReader() : features_(DefaultFeatures()) {}

HRESULT CSAXXMLReader::getFeature(const BStr& name, VARIANT_BOOL* value)
{
    if (!value) return E_POINTER;
    // Names match exactly and case-sensitively, as std::string keys in a std::map.
    auto feature = features_.find(name.str());
    if (feature == features_.end()) return UnknownFeature(name);
    *value = ToVariantBool(feature->second);
    return S_OK;
}

HRESULT CSAXXMLReader::putFeature(const BStr& name, VARIANT_BOOL value)
{
    auto feature = features_.find(name.str());
    if (feature == features_.end()) return UnknownFeature(name);
    // Any value other than VARIANT_FALSE counts as true.
    feature->second = value != VARIANT_FALSE;
    return S_OK;
}

HRESULT CSAXXMLReader::getProperty(const BStr& name, Variant* value)
{
    if (!value) return E_POINTER;
    // After the pointer check, every name fails: the reader knows no properties.
    return UnknownProperty(name);
}

HRESULT CSAXXMLReader::putProperty(const BStr& name, const Variant&)
{
    return UnknownProperty(name);
}

HRESULT CSAXXMLReader::getContentHandler(ISAXContentHandler** handler)
{
    return ReturnInterface(contentHandler_, handler);
}

HRESULT CSAXXMLReader::putContentHandler(ISAXContentHandler* handler)
{
    // Stored as given, null included; a parse already running keeps the handlers it copied at its
    // start.
    contentHandler_ = handler;
    return S_OK;
}

HRESULT CSAXXMLReader::getDTDHandler(ISAXDTDHandler** handler)
{
    return ReturnInterface(dtdHandler_, handler);
}

HRESULT CSAXXMLReader::putDTDHandler(ISAXDTDHandler* handler)
{
    dtdHandler_ = handler;
    return S_OK;
}

HRESULT CSAXXMLReader::getEntityResolver(ISAXEntityResolver** resolver)
{
    return ReturnInterface(entityResolver_, resolver);
}

HRESULT CSAXXMLReader::putEntityResolver(ISAXEntityResolver* resolver)
{
    entityResolver_ = resolver;
    return S_OK;
}

HRESULT CSAXXMLReader::getErrorHandler(ISAXErrorHandler** handler)
{
    return ReturnInterface(errorHandler_, handler);
}

HRESULT CSAXXMLReader::putErrorHandler(ISAXErrorHandler* handler)
{
    errorHandler_ = handler;
    return S_OK;
}

HRESULT CSAXXMLReader::parse(const Variant& input)
{
    // Text is already decoded, so the run parses it as UTF-8 and ignores any encoding declaration.
    if (input.type() == VT_BSTR) return run(input.asString().view(), true);
    // Only an array of VT_UI1 is accepted; arrays of other element types fall through to the final
    // error.
    const SafeArray* array = input.type() & VT_ARRAY ? input.asArray() : nullptr;
    if (array && array->elementType == VT_UI1)
        return run(std::string_view(reinterpret_cast<const char*>(array->bytes.data()), array->bytes.size()),
                   false);
    if (input.type() == VT_DISPATCH) return parseObject(input.asDispatch());
    if (input.type() == VT_UNKNOWN) return parseObject(input.asUnknown());
    return error_info::Fail(E_INVALIDARG, "The input must be text, bytes, a stream or a DOM node");
}

HRESULT CSAXXMLReader::parseURL(const BStr& url)
{
    std::string bytes;
    // A failed fetch is returned unchanged; fetched content is parsed as raw bytes.
    HRESULT hr = UrlFetcher::Fetch(url.view(), bytes);
    return FAILED(hr) ? hr : run(bytes, false);
}

// A stream is parsed from its position to its end, a DOM node from its XML.
HRESULT CSAXXMLReader::parseObject(IUnknown* object)
{
    // An object that is both a stream and a DOM node is read as a stream; a null object fails at
    // the node check.
    if (ComPtr<IStream> stream = object ? ComPtr<IUnknown>(object).query<IStream>() : nullptr)
        return withParseRun([&](SaxParseRun& parseRun) { return parseRun.parse(*stream); });
    ComPtr<IXMLDOMNode> node;
    if (object) object->QueryInterface(IXMLDOMNode::iid, node.putVoid());
    if (!node) return error_info::Fail(E_INVALIDARG, "The input object is not a stream or a DOM node");
    BStr xml;
    HRESULT hr = node->get_xml(&xml);
    return FAILED(hr) ? hr : run(xml.view(), true);
}

HRESULT CSAXXMLReader::run(std::string_view bytes, bool alreadyDecoded)
{
    return withParseRun([&](SaxParseRun& parseRun) { return parseRun.parse(bytes, alreadyDecoded); });
}

// The handlers are taken at the start, so a handler may change the reader's
// handlers without disturbing the parse; a parse from inside a handler is
// refused.
HRESULT CSAXXMLReader::withParseRun(const std::function<HRESULT(SaxParseRun&)>& parse)
{
    // A handler that calls parse during a parse gets E_UNEXPECTED, and the outer parse goes on.
    if (parsing_) return error_info::Fail(E_UNEXPECTED, "The reader is already parsing");
    parsing_ = true;
    // Only the content and error handlers and the two namespace flags reach the run; the DTD
    // handler, the entity resolver and the other features do not.
    SaxParseRun parseRun(
        {contentHandler_, errorHandler_, features_.at(kNamespaces), features_.at(kNamespacePrefixes)});
    HRESULT hr = parse(parseRun);
    parsing_ = false;
    return hr;
}
