/*
 * Implements the DOM document object over a libxml2 document held in an XmlTree, which is built in
 * Owning or Borrowing mode. Loading takes bytes from a URL or a string, parses them with
 * xml_parser::Parse and swaps the new tree in through replaceContent. Once parsing or fetching has
 * been tried, a failed load swaps in an empty document and records the failure for parseError. The
 * node factories all go through createNode, which checks names and wraps detached libxml2 nodes.
 * Saving writes a serialized copy to a local file or deep-copies the tree into another document of
 * this class. Flags and named properties are only stored and read back, and clone carries them
 * over.
 */
#include "platform/xml/dom/CXMLDOMDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <typeinfo>

#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/CXMLDOMNode.h"
#include "platform/xml/dom/CXMLDOMParseError.h"
#include "platform/xml/dom/UrlFetcher.h"
#include "platform/xml/dom/XmlNodeBridge.h"
#include "platform/xml/dom/XmlText.h"
#include "platform/xml/dom/XmlTree.h"
#include "platform/xml/dom/XmlTreeEditing.h"
#include "platform/xml/dom/XmlVariants.h"

// The class id under which the registration below makes documents creatable.
const CLSID CXMLDOMDocument::clsid{
    0x5d3e4a10, 0x6b0c, 0x4c61, {0x9e, 0x7a, 0x2f, 0x1c, 0x8b, 0x0d, 0x4e, 0x11}};

namespace {

// Every program that links the platform can create documents by program id.
const struct DocumentRegistration {
    // Runs during static initialisation and registers one class id under four program ids. The
    // free-threaded names create this same class.
    DocumentRegistration()
    {
        class_table::Register(CXMLDOMDocument::clsid,
                              {"Msxml2.DOMDocument.4.0", "Msxml2.DOMDocument",
                               "Msxml2.FreeThreadedDOMDocument.4.0", "Msxml2.FreeThreadedDOMDocument"},
                              class_table::CreatorOf<CXMLDOMDocument>());
    }
} documentRegistration;

xmlDocPtr NewEmptyDocument()
{
    // Version "1.0" and no root element. Used for a new object and after every failed load.
    return xmlNewDoc(BAD_CAST "1.0");
}

// Other settings of the object model's documents that callers set; they
// are kept and read back, and change nothing here.
bool IsPassiveProperty(const std::string& name)
{
    // Exact, case-sensitive comparison against six names in a linear scan.
    static const char* const names[] = {"NewParser",       "ServerHTTPRequest", "AllowDocumentFunction",
                                        "AllowXsltScript", "ProhibitDTD",       "MaxElementDepth"};
    for (const char* known : names) {
        if (name == known) return true;
    }
    return false;
}

std::optional<DOMNodeType> NodeTypeOf(const Variant& type)
{
    Variant number;
    // Anything that converts to VT_I4 is taken as a node type with no range check. For example,
    // the string "1" becomes NODE_ELEMENT here, and a number outside the known kinds reaches
    // createNode's default case.
    if (SUCCEEDED(type.changeType(VT_I4, number))) return static_cast<DOMNodeType>(number.asInt());
    if (type.type() != VT_BSTR) return std::nullopt;
    static const std::pair<const char*, DOMNodeType> names[] = {
        {"element", NODE_ELEMENT},
        {"attribute", NODE_ATTRIBUTE},
        {"text", NODE_TEXT},
        {"cdatasection", NODE_CDATA_SECTION},
        {"processinginstruction", NODE_PROCESSING_INSTRUCTION},
        {"comment", NODE_COMMENT},
        {"documentfragment", NODE_DOCUMENT_FRAGMENT},
    };
    // Only lower-case names match: "element" is found, "Element" gives nullopt. No document type
    // can be named, so documents are never created this way.
    for (const auto& [name, value] : names) {
        if (type.asString().str() == name) return value;
    }
    return std::nullopt;
}

HRESULT InvalidName(const std::string& name)
{
    // Records the message as error information and returns E_INVALIDARG.
    return error_info::Fail(E_INVALIDARG, "'" + name + "' is not a valid XML name");
}

// A qualified name split at its colon: the prefix ("" for none) and the local name.
std::pair<std::string, std::string> SplitQualifiedName(const std::string& name)
{
    // Splits at the first colon. "x:item" gives {"x", "item"} and "item" gives {"", "item"}.
    std::size_t colon = name.find(':');
    if (colon == std::string::npos) return {"", name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

xmlNodePtr NewElement(xmlDocPtr document, const std::string& name, const std::string& uri)
{
    auto [prefix, local] = SplitQualifiedName(name);
    // Without a URI the whole qualified name, prefix included, becomes the element name and no
    // namespace is attached.
    if (uri.empty()) return xmlNewDocNode(document, nullptr, xml_text::ToXml(name), nullptr);
    // With a URI, the element takes the local name and declares its own namespace. For "x:item" in
    // "urn:a" that is an element "item" whose namespace carries prefix "x"; with no prefix, a null
    // prefix makes it the default namespace.
    xmlNodePtr element = xmlNewDocNode(document, nullptr, xml_text::ToXml(local), nullptr);
    if (element)
        element->ns =
            xmlNewNs(element, xml_text::ToXml(uri), prefix.empty() ? nullptr : xml_text::ToXml(prefix));
    return element;
}

xmlNodePtr NewAttribute(xmlDocPtr document, const std::string& name, const std::string& uri)
{
    auto [prefix, local] = SplitQualifiedName(name);
    // A new attribute has no parent element to declare a namespace on. Its namespace therefore
    // comes from xml_edit::DocumentLevelNamespace.
    xmlAttrPtr attribute = xmlNewDocProp(document, xml_text::ToXml(uri.empty() ? name : local), nullptr);
    if (attribute && !uri.empty())
        attribute->ns = xml_edit::DocumentLevelNamespace(document, xml_text::ToXml(uri),
                                                         prefix.empty() ? nullptr : xml_text::ToXml(prefix));
    // Cast so an attribute can go through createDetached like the other node kinds.
    return reinterpret_cast<xmlNodePtr>(attribute);
}

// Writes the bytes to a sibling file made by mkstemp from the pattern path + ".XXXXXX", then
// renames it over `path`. Readers thus see either the old file or the new one complete, never a
// partial write.
HRESULT WriteAtomically(const std::string& path, const std::string& bytes)
{
    std::string temporary = path + ".XXXXXX";
    int descriptor = mkstemp(temporary.data());
    // errno is read before close and unlink can change it. The descriptor is closed only while it
    // is still open, and the temporary file is always removed.
    auto failure = [&](const char* step) {
        std::string why = std::strerror(errno);
        if (descriptor >= 0) close(descriptor);
        unlink(temporary.c_str());
        return error_info::Fail(E_FAIL, "Cannot save to '" + path + "': " + step + " failed: " + why);
    };
    // Nothing was created yet, so there is nothing to clean up. A directory without write
    // permission ends here.
    if (descriptor < 0)
        return error_info::Fail(E_ACCESSDENIED, "Cannot save to '" + path + "': " + std::strerror(errno));
    // Keeps writing after short writes and retries when a write is interrupted by a signal.
    for (std::size_t written = 0; written < bytes.size();) {
        ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            return failure("writing");
        }
        written += static_cast<std::size_t>(count);
    }
    // A replaced file keeps its permissions; a new one is readable by all.
    struct stat existing {};
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits. mkstemp creates the file as 0600, so fchmod is needed for a new file to end up 0644.
    mode_t mode = stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    // fsync runs before the rename, so the name never points at data that has not reached the
    // disk.
    if (fchmod(descriptor, mode) != 0 || fsync(descriptor) != 0) return failure("writing");
    if (close(descriptor) != 0) {
        // Marked closed before calling `failure`, so the lambda does not close the descriptor a
        // second time.
        descriptor = -1;
        return failure("closing");
    }
    descriptor = -1;
    // A failed rename leaves `path` as it was, and `failure` removes the temporary file.
    if (rename(temporary.c_str(), path.c_str()) != 0) return failure("renaming");
    return S_OK;
}

}  // namespace

// A new document starts with an empty xmlDoc that its tree owns.
CXMLDOMDocument::CXMLDOMDocument() : tree_(XmlTree::Owning(NewEmptyDocument(), *this)) {}

// Ownership decides whether the tree is built with XmlTree::Owning or XmlTree::Borrowing.
CXMLDOMDocument::CXMLDOMDocument(xmlDocPtr document, Ownership ownership)
    : tree_(ownership == Ownership::Owning ? XmlTree::Owning(document, *this)
                                           : XmlTree::Borrowing(document, *this))
{
}

CXMLDOMDocument::~CXMLDOMDocument() = default;

ComPtr<CXMLDOMDocument> CXMLDOMDocument::OverForeignDocument(xmlDocPtr document)
{
    return ComPtr<CXMLDOMDocument>(new CXMLDOMDocument(document, Ownership::Borrowing));
}

ComPtr<CXMLDOMDocument> CXMLDOMDocument::Adopting(xmlDocPtr document)
{
    return ComPtr<CXMLDOMDocument>(new CXMLDOMDocument(document, Ownership::Owning));
}

// Every evaluation asks this of its input node, so it avoids dynamic_cast:
// the class is final and its identity is the unknown of its first interface.
CXMLDOMDocument* CXMLDOMDocument::From(IUnknown* object)
{
    // typeid compares the exact dynamic type, so a null identity or any other class gives nullptr.
    ComPtr<IUnknown> identity = IdentityOf(object);
    if (!identity || typeid(*identity) != typeid(CXMLDOMDocument)) return nullptr;
    // The cast goes through IXMLDOMDocument because the identity pointer is that interface's
    // subobject, not the start of the object.
    return static_cast<CXMLDOMDocument*>(static_cast<IXMLDOMDocument*>(identity.get()));
}

xmlNodePtr CXMLDOMDocument::liveNode() const
{
    return reinterpret_cast<xmlNodePtr>(tree_->document());
}

xmlDocPtr CXMLDOMDocument::document()
{
    // Reads the document back through node(), so it is null whenever node() is null; callers check
    // for this and return E_FAIL.
    return reinterpret_cast<xmlDocPtr>(node());
}

// Settings are always copied. A shallow clone keeps the empty document made by MakeObject, and
// only a deep clone copies the tree recursively.
ComPtr<CXMLDOMDocument> CXMLDOMDocument::clone(bool deep)
{
    auto copy = MakeObject<CXMLDOMDocument>();
    copy->selectionNamespacesText_ = selectionNamespacesText_;
    copy->selectionNamespaces_ = selectionNamespaces_;
    copy->otherProperties_ = otherProperties_;
    copy->async_ = async_;
    copy->validateOnParse_ = validateOnParse_;
    copy->resolveExternals_ = resolveExternals_;
    copy->preserveWhiteSpace_ = preserveWhiteSpace_;
    if (deep && tree_->document()) copy->replaceContent(xmlCopyDoc(tree_->document(), 1));
    return copy;
}

void CXMLDOMDocument::replaceContent(xmlDocPtr document)
{
    // The current tree is retired before a new owning tree over `document` takes its place.
    tree_->retire();
    tree_ = XmlTree::Owning(document, *this);
}

// Returns S_FALSE with a null element when there is no root element to hand back as an element.
HRESULT CXMLDOMDocument::get_documentElement(IXMLDOMElement** element)
{
    if (!element) return E_POINTER;
    *element = nullptr;
    xmlDocPtr self = document();
    if (!self) return E_FAIL;
    *element = xml_bridge::WrapNode(xmlDocGetRootElement(self)).query<IXMLDOMElement>().detach();
    return *element ? S_OK : S_FALSE;
}

// An existing root is replaced in place; otherwise the element is appended as the first root.
HRESULT CXMLDOMDocument::putref_documentElement(IXMLDOMElement* element)
{
    xmlDocPtr self = document();
    if (!self) return E_FAIL;
    ComPtr<IXMLDOMNode> root = xml_bridge::WrapNode(xmlDocGetRootElement(self));
    if (root) return replaceChild(element, root.get(), nullptr);
    return appendChild(element, nullptr);
}

HRESULT CXMLDOMDocument::createDetached(xmlNodePtr node, IXMLDOMNode** out)
{
    // A null node from a libxml2 factory is reported as an allocation failure.
    if (!node) return error_info::Fail(E_OUTOFMEMORY, "The node could not be created");
    *out = xml_bridge::WrapNode(node).detach();
    return S_OK;
}

// Example: type "element", name "x:item" and URI "urn:a" pass the QName check and give a detached
// element "item" in namespace "urn:a" with prefix "x".
HRESULT CXMLDOMDocument::createNode(const Variant& type, const BStr& name, const BStr& namespaceURI,
                                    IXMLDOMNode** node)
{
    if (!node) return E_POINTER;
    *node = nullptr;
    xmlDocPtr self = document();
    if (!self) return E_FAIL;
    auto kind = NodeTypeOf(type);
    if (!kind) return error_info::Fail(E_INVALIDARG, "Unknown node type");
    const std::string& qualified = name.str();
    switch (*kind) {
        case NODE_ELEMENT:
            // xmlValidateQName returns 0 for a valid name. The 0 argument rejects surrounding
            // blanks.
            if (xmlValidateQName(xml_text::ToXml(qualified), 0) != 0) return InvalidName(qualified);
            return createDetached(NewElement(self, qualified, namespaceURI.str()), node);
        case NODE_ATTRIBUTE:
            if (xmlValidateQName(xml_text::ToXml(qualified), 0) != 0) return InvalidName(qualified);
            // Names that declare namespaces are refused as attribute nodes.
            if (qualified == "xmlns" || qualified.starts_with("xmlns:"))
                return error_info::Fail(E_INVALIDARG, "Namespace declarations are made with setAttribute");
            return createDetached(NewAttribute(self, qualified, namespaceURI.str()), node);
        case NODE_TEXT:
            // Text, CDATA and comment nodes start empty and ignore the name. The typed factories
            // then set their data through SetData.
            return createDetached(xmlNewDocText(self, BAD_CAST ""), node);
        case NODE_CDATA_SECTION:
            return createDetached(xmlNewCDataBlock(self, BAD_CAST "", 0), node);
        case NODE_COMMENT:
            return createDetached(xmlNewDocComment(self, BAD_CAST ""), node);
        case NODE_PROCESSING_INSTRUCTION:
            // A processing-instruction target is checked as a plain Name rather than a QName. Its
            // data starts null.
            if (xmlValidateName(xml_text::ToXml(qualified), 0) != 0) return InvalidName(qualified);
            return createDetached(xmlNewDocPI(self, xml_text::ToXml(qualified), nullptr), node);
        case NODE_DOCUMENT_FRAGMENT:
            return createDetached(xmlNewDocFragment(self), node);
        default:
            return error_info::Fail(E_INVALIDARG, "Nodes of this type cannot be created");
    }
}

namespace {

// Routes each typed factory through createNode with an empty namespace URI, then hands back the
// requested interface of the new node.
template <class Interface>
HRESULT CreateAs(CXMLDOMDocument& document, DOMNodeType type, const BStr& name, Interface** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    ComPtr<IXMLDOMNode> node;
    HRESULT hr = document.createNode(Variant(static_cast<std::int32_t>(type)), name, BStr(""), node.put());
    if (FAILED(hr)) return hr;
    *out = node.query<Interface>().detach();
    return S_OK;
}

// Sets the node's data through put_nodeValue only after creation succeeded. It expects *out to be
// set whenever `created` succeeds.
template <class Interface>
HRESULT SetData(HRESULT created, Interface** out, const BStr& data)
{
    if (FAILED(created)) return created;
    return (*out)->put_nodeValue(Variant(data));
}

}  // namespace

HRESULT CXMLDOMDocument::createElement(const BStr& tagName, IXMLDOMElement** element)
{
    return CreateAs(*this, NODE_ELEMENT, tagName, element);
}

HRESULT CXMLDOMDocument::createTextNode(const BStr& data, IXMLDOMText** text)
{
    return SetData(CreateAs(*this, NODE_TEXT, BStr(""), text), text, data);
}

HRESULT CXMLDOMDocument::createCDATASection(const BStr& data, IXMLDOMText** section)
{
    return SetData(CreateAs(*this, NODE_CDATA_SECTION, BStr(""), section), section, data);
}

HRESULT CXMLDOMDocument::createComment(const BStr& data, IXMLDOMNode** comment)
{
    return SetData(CreateAs(*this, NODE_COMMENT, BStr(""), comment), comment, data);
}

HRESULT CXMLDOMDocument::createProcessingInstruction(const BStr& target, const BStr& data,
                                                     IXMLDOMProcessingInstruction** instruction)
{
    // The target is checked and stored by createNode; `data` becomes the node value.
    return SetData(CreateAs(*this, NODE_PROCESSING_INSTRUCTION, target, instruction), instruction, data);
}

HRESULT CXMLDOMDocument::createAttribute(const BStr& name, IXMLDOMAttribute** attribute)
{
    return CreateAs(*this, NODE_ATTRIBUTE, name, attribute);
}

HRESULT CXMLDOMDocument::createDocumentFragment(IXMLDOMNode** fragment)
{
    return CreateAs(*this, NODE_DOCUMENT_FRAGMENT, BStr(""), fragment);
}

HRESULT CXMLDOMDocument::getElementsByTagName(const BStr& name, IXMLDOMNodeList** elements)
{
    if (!elements) return E_POINTER;
    *elements = nullptr;
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    // The search starts from the document node itself.
    return ReturnInterface(xml_bridge::MakeNodeList(CXMLDOMNode::ElementsByTagName(self, name.view())),
                           elements);
}

HRESULT CXMLDOMDocument::load(const Variant& source, VARIANT_BOOL* succeeded)
{
    if (succeeded) *succeeded = VARIANT_FALSE;
    // Only string sources are loaded; anything else fails without changing the tree.
    if (source.type() != VT_BSTR) return error_info::Fail(E_INVALIDARG, "load takes a URL");
    const std::string& url = source.asString().str();
    std::string bytes;
    HRESULT hr = UrlFetcher::Fetch(url, bytes);
    if (FAILED(hr)) {
        std::string why = error_info::Take();
        // Set before failLoad so the error message carries the URL.
        url_ = url;
        return failLoad(xml_parser::ParseFailure{hr, why, 0, 0}, why, succeeded);
    }
    // Fetched bytes are passed as not yet decoded, so the parser handles their encoding.
    return loadBytes(bytes, false, url, succeeded);
}

HRESULT CXMLDOMDocument::loadXML(const BStr& text, VARIANT_BOOL* succeeded)
{
    if (succeeded) *succeeded = VARIANT_FALSE;
    // The text is passed as already decoded with an empty URL, so url_ becomes empty and no
    // encoding declaration in the text is acted on.
    return loadBytes(text.view(), true, "", succeeded);
}

HRESULT CXMLDOMDocument::loadBytes(std::string_view bytes, bool alreadyDecoded, const std::string& url,
                                   VARIANT_BOOL* succeeded)
{
    // Updated before parsing, so a failed load still reports the URL it tried.
    url_ = url;
    xml_parser::ParseResult parsed = xml_parser::Parse(bytes, {preserveWhiteSpace_, alreadyDecoded, url});
    if (!parsed.document)
        return failLoad(parsed.failure, xml_parser::DescribeFailure(parsed.failure), succeeded);
    // The parse result is installed only on success, and the previous parse error is then cleared.
    replaceContent(parsed.document);
    lastParse_ = {};
    if (succeeded) *succeeded = VARIANT_TRUE;
    return S_OK;
}

// A failed load returns S_FALSE, not a failure code, and the reason is given through *succeeded
// and parseError. The error text gets " [url]" appended when a URL is known, for example "...
// [data.xml]".
HRESULT CXMLDOMDocument::failLoad(const xml_parser::ParseFailure& failure, const std::string& message,
                                  VARIANT_BOOL* succeeded)
{
    replaceContent(NewEmptyDocument());
    lastParse_ = failure;
    if (succeeded) *succeeded = VARIANT_FALSE;
    error_info::Set(url_.empty() ? message : message + " [" + url_ + "]");
    return S_FALSE;
}

HRESULT CXMLDOMDocument::save(const Variant& destination)
{
    xmlDocPtr self = document();
    if (!self) return E_FAIL;
    // A string names a file. A dispatch or unknown object must be a document of this class.
    if (destination.type() == VT_BSTR) return saveToFile(destination.asString().str());
    IUnknown* object = destination.type() == VT_DISPATCH  ? destination.asDispatch()
                       : destination.type() == VT_UNKNOWN ? destination.asUnknown()
                                                          : nullptr;
    CXMLDOMDocument* target = From(object);
    if (!target) return error_info::Fail(E_INVALIDARG, "save takes a file URL, a path or a document");
    // Saving a document into itself changes nothing.
    if (target == this) return S_OK;
    // A deep copy, so the two documents share no nodes afterwards.
    xmlDocPtr copy = xmlCopyDoc(self, 1);
    if (!copy) return error_info::Fail(E_OUTOFMEMORY, "The document could not be copied");
    target->replaceContent(copy);
    target->lastParse_ = {};
    return S_OK;
}

HRESULT CXMLDOMDocument::saveToFile(const std::string& url)
{
    // An empty path means the destination is neither a file URL nor an absolute path.
    std::string path = UrlFetcher::LocalPathOf(url);
    if (path.empty())
        return error_info::Fail(E_INVALIDARG,
                                "Cannot save to '" + url + "': not a file URL or absolute path");
    xmlDocPtr self = tree_->document();
    std::string encoding;
    if (xmlNodePtr declaration = xml_text::XmlDeclarationOf(self))
        encoding = xml_text::DeclaredEncoding(xml_text::TextContent(declaration));
    // No declared encoding, or "UTF-8" in any letter case, serializes as UTF-8 by passing a null
    // encoding. Any other declared name, such as "ISO-8859-1", is passed to the serializer.
    bool utf8 = encoding.empty() || xmlStrcasecmp(xml_text::ToXml(encoding), BAD_CAST "UTF-8") == 0;
    return WriteAtomically(path, xml_text::SerializeDocument(self, utf8 ? nullptr : encoding.c_str()));
}

HRESULT CXMLDOMDocument::get_readyState(long* state)
{
    // Always complete: the shown loads finish before they return.
    if (!state) return E_POINTER;
    *state = READYSTATE_COMPLETE;
    return S_OK;
}

HRESULT CXMLDOMDocument::get_parseError(IXMLDOMParseError** error)
{
    // Each call makes a new error object from the current lastParse_ and url_.
    return ReturnInterface(ComPtr<IXMLDOMParseError>(MakeObject<CXMLDOMParseError>(lastParse_, url_)), error);
}

HRESULT CXMLDOMDocument::get_url(BStr* url)
{
    if (!url) return E_POINTER;
    *url = url_.empty() ? BStr() : BStr(url_);
    return S_OK;
}

namespace {

HRESULT ReadFlag(bool flag, VARIANT_BOOL* value)
{
    if (!value) return E_POINTER;
    *value = ToVariantBool(flag);
    return S_OK;
}

}  // namespace

HRESULT CXMLDOMDocument::get_async(VARIANT_BOOL* value)
{
    return ReadFlag(async_, value);
}
HRESULT CXMLDOMDocument::put_async(VARIANT_BOOL value)
{
    // Any value other than VARIANT_FALSE counts as true; the other put_ flags follow the same
    // rule.
    async_ = value != VARIANT_FALSE;
    return S_OK;
}
HRESULT CXMLDOMDocument::get_validateOnParse(VARIANT_BOOL* value)
{
    return ReadFlag(validateOnParse_, value);
}
HRESULT CXMLDOMDocument::put_validateOnParse(VARIANT_BOOL value)
{
    validateOnParse_ = value != VARIANT_FALSE;
    return S_OK;
}
HRESULT CXMLDOMDocument::get_resolveExternals(VARIANT_BOOL* value)
{
    return ReadFlag(resolveExternals_, value);
}
HRESULT CXMLDOMDocument::put_resolveExternals(VARIANT_BOOL value)
{
    resolveExternals_ = value != VARIANT_FALSE;
    return S_OK;
}
HRESULT CXMLDOMDocument::get_preserveWhiteSpace(VARIANT_BOOL* value)
{
    return ReadFlag(preserveWhiteSpace_, value);
}
HRESULT CXMLDOMDocument::put_preserveWhiteSpace(VARIANT_BOOL value)
{
    preserveWhiteSpace_ = value != VARIANT_FALSE;
    return S_OK;
}

// SelectionNamespaces is stored as both text and parsed bindings, and only when it parses, so a
// bad value keeps the previous ones. SelectionLanguage accepts only the exact text "XPath" and
// stores nothing. The passive names are kept as given.
HRESULT CXMLDOMDocument::setProperty(const BStr& name, const Variant& value)
{
    std::string text;
    if (name.str() == "SelectionNamespaces") {
        HRESULT hr = xml_variant::ToText(value, text);
        if (FAILED(hr)) return hr;
        xml_xpath::NamespaceBindings bindings;
        if (!xml_xpath::ParseSelectionNamespaces(text, bindings))
            return error_info::Fail(E_INVALIDARG,
                                    "'" + text + "' is not a list of xmlns:prefix='uri' declarations");
        selectionNamespacesText_ = text;
        selectionNamespaces_ = std::move(bindings);
        return S_OK;
    }
    if (name.str() == "SelectionLanguage") {
        HRESULT hr = xml_variant::ToText(value, text);
        if (FAILED(hr)) return hr;
        if (text != "XPath")
            return error_info::Fail(E_INVALIDARG, "Only XPath is supported as selection language");
        return S_OK;
    }
    if (IsPassiveProperty(name.str())) {
        otherProperties_[name.str()] = value;
        return S_OK;
    }
    return error_info::Fail(E_INVALIDARG, "Unknown document property '" + name.str() + "'");
}

// SelectionLanguage always reads "XPath". A passive property never set reads as an empty Variant.
// Unknown names fail with the same message setProperty uses.
HRESULT CXMLDOMDocument::getProperty(const BStr& name, Variant* value)
{
    if (!value) return E_POINTER;
    if (name.str() == "SelectionNamespaces") {
        *value = Variant(selectionNamespacesText_);
        return S_OK;
    }
    if (name.str() == "SelectionLanguage") {
        *value = Variant("XPath");
        return S_OK;
    }
    if (IsPassiveProperty(name.str())) {
        auto found = otherProperties_.find(name.str());
        *value = found == otherProperties_.end() ? Variant() : found->second;
        return S_OK;
    }
    return error_info::Fail(E_INVALIDARG, "Unknown document property '" + name.str() + "'");
}
