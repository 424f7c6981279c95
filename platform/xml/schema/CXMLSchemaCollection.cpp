/*
 * A COM class, registered by its CLSID and two ProgIDs during static initialization, that fronts
 * an XmlSchemaSet. The constructor obtains the set and the destructor releases it. add turns a
 * URL, DOM document or element into a libxml2 node and passes the schema element to the set.
 * length, namespaceURI and getSchema only forward to the set, and Members maps dispatch ids to
 * these methods for scripts.
 */
#include "platform/xml/schema/CXMLSchemaCollection.h"

#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/XmlNodeBridge.h"
#include "platform/xml/schema/CXMLSchema.h"
#include "platform/xml/schema/XmlSchemaSet.h"

const CLSID CXMLSchemaCollection::clsid{
    0x841f3441, 0x58fb, 0x477b, {0xb2, 0xba, 0x20, 0x7a, 0xce, 0x6b, 0xfb, 0xd3}};

namespace {

// The comma expression yields true, so the registration call can initialize a namespace-scope
// constant and runs before main.
const bool registered = (class_table::Register(CXMLSchemaCollection::clsid,
                                               {"Msxml2.XMLSchemaCache.4.0", "Msxml2.XMLSchemaCache"},
                                               class_table::CreatorOf<CXMLSchemaCollection>()),
                         true);

// A schema document read from a URL; what the DOM's loader allows is all
// that is read.
HRESULT LoadSchemaDocument(const std::string& url, ComPtr<IXMLDOMDocument>& document)
{
    HRESULT hr = CreateInstance("Msxml2.DOMDocument.4.0", document);
    if (FAILED(hr)) return hr;
    // With synchronous loading the document is complete when load returns; external entities are
    // not resolved and the document is not validated.
    document->put_async(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    document->put_validateOnParse(VARIANT_FALSE);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    hr = document->load(Variant(url), &loaded);
    // load can succeed as a call yet report the document unloaded, so both are checked; the
    // pending error text from error_info::Take is appended to the message.
    if (SUCCEEDED(hr) && loaded != VARIANT_FALSE) return S_OK;
    return error_info::Fail(E_FAIL,
                            "Could not load the schema document '" + url + "': " + error_info::Take());
}

// The element that should be an xs:schema: a document's root element, or the element itself.
xmlNodePtr SchemaElementOf(xmlNodePtr node)
{
    // For a document the root element is used; a document without one yields null.
    if (node && (node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE))
        return xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(node));
    // Any other node kind, such as text or an attribute, yields null.
    return node && node->type == XML_ELEMENT_NODE ? node : nullptr;
}

IUnknown* ObjectOf(const Variant& value)
{
    // Only object variants give an object; a VT_BSTR is handled by add as a URL.
    if (value.type() == VT_DISPATCH) return value.asDispatch();
    if (value.type() == VT_UNKNOWN) return value.asUnknown();
    return nullptr;
}

}  // namespace

CXMLSchemaCollection::CXMLSchemaCollection() : set_(*XmlSchemaSet::Create()) {}

CXMLSchemaCollection::~CXMLSchemaCollection()
{
    set_.release();
}

HRESULT CXMLSchemaCollection::add(const BStr& namespaceURI, const Variant& schema)
{
    ComPtr<IXMLDOMDocument> loaded;
    IUnknown* object = ObjectOf(schema);
    // A string is taken as a URL; the loaded pointer keeps that document alive until the set's add
    // has returned.
    if (schema.type() == VT_BSTR) {
        HRESULT hr = LoadSchemaDocument(schema.asString().str(), loaded);
        if (FAILED(hr)) return hr;
        object = loaded.get();
    }
    // Other variant types, such as numbers or an empty variant, end here.
    if (!object)
        return error_info::Fail(E_INVALIDARG,
                                "A schema must be given as a DOM document, an element or a URL");
    // NodeOf gives null for an object that does not come from this DOM.
    xmlNodePtr node = xml_bridge::NodeOf(object);
    if (!node) return error_info::Fail(E_INVALIDARG, "The schema is not a node of this DOM");
    // SchemaElementOf may yield null, and the set's add receives it as is.
    return set_.add(namespaceURI.str(), SchemaElementOf(node));
}

HRESULT CXMLSchemaCollection::get_length(long* length)
{
    if (!length) return E_POINTER;
    *length = static_cast<long>(set_.size());
    return S_OK;
}

HRESULT CXMLSchemaCollection::get_namespaceURI(long index, BStr* namespaceURI)
{
    if (!namespaceURI) return E_POINTER;
    // The sign is checked before the cast to size_t, so a negative index is refused rather than
    // wrapping to a huge value.
    if (index < 0 || static_cast<std::size_t>(index) >= set_.size()) return E_INVALIDARG;
    *namespaceURI = BStr(set_.namespaceAt(index));
    return S_OK;
}

HRESULT CXMLSchemaCollection::getSchema(const BStr& namespaceURI, ISchema** schema)
{
    if (!schema) return E_POINTER;
    return ReturnInterface(ComPtr<ISchema>(set_.schemaFor(namespaceURI.str())), schema);
}

const DispatchTable<CXMLSchemaCollection>& CXMLSchemaCollection::Members()
{
    using Self = CXMLSchemaCollection;
    // Dispatch ids run from 1 to 4, and the table is built once, on the first call.
    static const DispatchTable<Self> table{
        {1, "add", dispatch::Method(&Self::add)},
        {2, "length", dispatch::Getter(&Self::get_length)},
        {3, "namespaceURI", dispatch::Getter(&Self::get_namespaceURI)},
        {4, "getSchema", dispatch::Method(&Self::getSchema)},
    };
    return table;
}
