/*
 * Provides the extension element, whose `extension` property returns its inline content as an XML
 * document. The content is wrapped in one namespaced element, loaded through the instance-document
 * loader on first request and cached.
 */
#include "engine/model/CExtension.h"

#include "engine/framework/ElementClassIds.h"
#include "engine/model/IXFormsModel.h"
#include "engine/model/InstanceDocuments.h"
#include "platform/com/ClassTable.h"
#include "platform/xml/dom/IXMLDOMDocument.h"

namespace {

// Registers the class id at static initialization under a versioned and an unversioned program id,
// and unregisters it when the module ends.
struct Registrar {
    Registrar()
    {
        class_table::Register(CLSID_Extension, {std::string(kExtensionProgId) + ".1", kExtensionProgId},
                              class_table::CreatorOf<CExtension>());
    }
    ~Registrar() { class_table::Unregister(CLSID_Extension); }
} registrar;

}  // namespace

const CExtension::Table& CExtension::Members()
{
    using dispatch::Getter;
    // Built once: the element's common members, followed by the `extension` getter at dispatch id
    // 100.
    static const Table table = [] {
        std::vector<Table::Member> members = ElementMembers();
        members.push_back({100, "extension", Getter(&IXFormsExtension::get_extension)});
        return Table(std::move(members));
    }();
    return table;
}

// For content "<a/><b/>" the result is <P:extension xmlns:P='N'><a/><b/></P:extension>, where P is
// the prefix and N is the namespace. Single quotes delimit the namespace.
std::string CExtension::Wrapped(const std::string& content)
{
    std::string text = "<";
    text.append(kWrapperPrefix).append(":extension xmlns:").append(kWrapperPrefix).append("='");
    text.append(kWrapperNamespace).append("'>").append(content).append("</");
    text.append(kWrapperPrefix).append(":extension>");
    return text;
}

HRESULT CExtension::OnDocumentReady()
{
    setReady();
    UnRegister();
    Register();
    return S_OK;
}

// Content that is not well-formed gives no document; the next request
// tries again.
HRESULT CExtension::get_extension(IUnknown** extension)
{
    if (!extension) return E_POINTER;
    *extension = nullptr;
    if (!extension_ && htmlElement()) {
        BStr inner;
        htmlElement()->get_innerHTML(&inner);
        std::string failure;
        extension_ = instance_documents::LoadInlineText(Wrapped(inner.str()), htmlElement(), &failure);
    }
    // The caller receives the document's identity with ownership; while no document has loaded,
    // the out-param stays null and the call still returns S_OK.
    if (extension_) *extension = IdentityOf(extension_).detach();
    return S_OK;
}
