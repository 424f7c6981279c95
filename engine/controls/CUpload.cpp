/*
 * Runs the upload control. On DOMActivate it asks the user for a file, encodes the bytes and
 * stores the text in the bound node. This happens only when the node is writable and its schema
 * type is base64Binary or hexBinary. It then writes the file's name and media type into the first
 * filename and mediatype children. xforms-focus goes to the base control, and any other event does
 * nothing. An accepted write then raises value-changed at the element and recalculate, revalidate
 * and refresh at the model.
 */
#include "engine/controls/CUpload.h"

#include "common/ServerObject.h"
#include "engine/controls/IXFormsFilename.h"
#include "engine/controls/IXFormsMediatype.h"
#include "engine/controls/UploadFile.h"
#include "engine/expr/IXFormsSchemaCache.h"
#include "engine/framework/EventSystemAccess.h"
#include "engine/model/IMDGraph.h"
#include "engine/model/IXFormsModel.h"
#include "platform/browser/IHTMLDOMNode.h"
#include "platform/com/ClassTable.h"
#include "platform/net/MimeTypes.h"
#include "platform/os/DialogService.h"
#include "platform/xml/schema/ISchemaType.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_Upload, {}, &ServerObject<CUpload>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_Upload); }
} registrar;

// The namespace must match exactly. A type named base64Binary in any other namespace gives None.
constexpr const char* kSchemaNamespace = "http://www.w3.org/2001/XMLSchema";

enum class BinaryText { None, Base64, Hex };

// How the node's datatype writes bytes as text; None for any other type.
BinaryText BinaryTextOf(IMDGraph* graph, IUnknown* node)
{
    ComPtr<IXFormsSchemaCache> schemas;
    ComPtr<IUnknown> typeObject;
    // A GetNodeType answer other than exactly S_OK, S_FALSE included, means the node has no type
    // to go by.
    if (FAILED(graph->get_SchemaHandler(schemas.put())) || !schemas ||
        schemas->GetNodeType(node, typeObject.put()) != S_OK)
        return BinaryText::None;
    ComPtr<ISchemaType> type = typeObject.query<ISchemaType>();
    BStr name;
    BStr namespaceURI;
    if (!type || FAILED(type->get_name(&name)) || FAILED(type->get_namespaceURI(&namespaceURI)) ||
        namespaceURI.str() != kSchemaNamespace)
        return BinaryText::None;
    if (name.str() == "base64Binary") return BinaryText::Base64;
    if (name.str() == "hexBinary") return BinaryText::Hex;
    return BinaryText::None;
}

// A readonly node, or one a calculation writes, takes no file.
bool NodeIsReadonly(IMDGraph* graph, IUnknown* node)
{
    // A failed isReadonly leaves the flag false. hasCalculate is asked only then, and it writes
    // into the same flag.
    VARIANT_BOOL readonly = VARIANT_FALSE;
    graph->isReadonly(node, &readonly);
    if (!IsTrue(readonly)) graph->hasCalculate(node, &readonly);
    return IsTrue(readonly);
}

}  // namespace

const CUpload::Table& CUpload::Members()
{
    static const Table table(ControlMembers());
    return table;
}

HRESULT CUpload::IsLabelVisible(VARIANT_BOOL* visible)
{
    if (!visible) return E_POINTER;
    *visible = VARIANT_FALSE;
    return S_OK;
}

HRESULT CUpload::RunDefaultAction(const BStr& type, IDOMEventObject* event)
{
    if (type.str() == "xforms-focus") return CControl::RunDefaultAction(type, event);
    // With no bound node, activation does nothing.
    if (type.str() != "DOMActivate" || !contextNode()) return S_OK;
    return Upload();
}

template <class I>
ComPtr<I> CUpload::FirstChildOf()
{
    ComPtr<IHTMLDOMNode> node;
    ComPtr<IHTMLDOMNode> parent = ComPtr<IHTMLElement>(htmlElement()).query<IHTMLDOMNode>();
    if (parent) parent->get_firstChild(node.put());
    while (node) {
        if (ComPtr<I> found = node.query<I>()) return found;
        ComPtr<IHTMLDOMNode> next;
        node->get_nextSibling(next.put());
        node = std::move(next);
    }
    return {};
}

// The node's text is written directly in the encoding its datatype names,
// so the node carries no data-type annotation afterwards, whatever happens.
HRESULT CUpload::Upload()
{
    ComPtr<IUnknown> node(contextNode());
    ComPtr<IMDGraph> dependencies = graph();
    ComPtr<IXFormsModel> owner = model();
    if (!dependencies || !owner) return S_OK;
    // A readonly or calculated node gets no dialog at all.
    if (NodeIsReadonly(dependencies.get(), node.get())) return S_OK;
    const BinaryText encoding = BinaryTextOf(dependencies.get(), node.get());
    if (encoding == BinaryText::None) return S_OK;

    std::string path;
    // A cancelled dialog, or any result other than S_OK, leaves everything unchanged.
    if (dialog_service::ChooseFile({dialog_service::FileDialogKind::Open, "", ""}, path) != S_OK) return S_OK;
    std::string bytes;
    // An unreadable file also changes nothing, and the user is not told.
    if (upload_file::ReadWhole(path, bytes) != upload_file::ReadResult::Read) return S_OK;
    const std::string text =
        encoding == BinaryText::Base64 ? upload_file::Base64(bytes) : upload_file::Hex(bytes);
    // Only an exact S_OK counts as accepted.
    const bool accepted = dependencies->setNodeValueAndMark(node.get(), Variant(BStr(text))) == S_OK;

    const std::string name = upload_file::FileNameOf(path);
    // The filename and mediatype children are written even when the node rejected the value.
    if (ComPtr<IXFormsMediatype> mediatype = FirstChildOf<IXFormsMediatype>()) {
        // A dot anywhere counts. "photo.jpg" gets the type looked up from its extension, while
        // "README" gets an empty string.
        const bool hasExtension = name.find('.') != std::string::npos;
        mediatype->setValue(Variant(BStr(hasExtension ? mime_types::FromExtension(name) : std::string())));
    }
    if (ComPtr<IXFormsFilename> filename = FirstChildOf<IXFormsFilename>())
        filename->setValue(Variant(BStr(name)));

    // The events follow only an accepted write. They go in this order: value-changed at the
    // element, then recalculate, revalidate and refresh at the model.
    if (!accepted) return S_OK;
    DispatchXFormsEvent(htmlElement(), BStr("xforms-value-changed"), nullptr);
    for (const char* event : {"xforms-recalculate", "xforms-revalidate", "xforms-refresh"})
        DispatchXFormsEvent(owner.get(), BStr(event), nullptr);
    return S_OK;
}
