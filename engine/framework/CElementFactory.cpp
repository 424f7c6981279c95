/*
 * Exposes a registry table of custom element tags to a browser through a COM element factory. A
 * static registrar enters the class in the class table when the module loads. Create adds each
 * subkey of the table as a tag, using its "content" value as flags. FindBehavior looks up the
 * element's tag name in the same table and creates the object named by its "clsid" value. SetSite
 * and GetSite only hold and query the site pointer.
 */
#include "engine/framework/CElementFactory.h"

#include "platform/browser/IElementBehavior.h"
#include "platform/browser/IElementBehaviorSite.h"
#include "platform/browser/IElementNamespace.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryKey.h"

namespace {

// A static object, so registration happens at module load and unregistration at unload.
struct Registrar {
    Registrar()
    {
        class_table::Register(CLSID_ElementFactory,
                              {std::string(kElementFactoryProgId) + ".1", kElementFactoryProgId},
                              class_table::CreatorOf<CElementFactory>());
    }
    ~Registrar() { class_table::Unregister(CLSID_ElementFactory); }
} registrar;

// Class ids are at most this long in the table; longer text is no class id.
constexpr std::size_t kMaxClassIdText = 260;

HRESULT OpenElementTable(RegistryKey* table)
{
    HRESULT hr =
        Registry::Process().root(RegistryRoot::LocalMachine).open(CElementFactory::kElementTableKey, table);
    if (FAILED(hr)) error_info::Take();
    return hr;
}

}  // namespace

HRESULT CElementFactory::Create(IElementNamespace* elementNamespace)
{
    if (!elementNamespace) return E_POINTER;
    RegistryKey table;
    std::vector<std::string> elements;
    // With no table, or with subkeys that cannot be listed, no tags are added and the call still
    // succeeds.
    if (FAILED(OpenElementTable(&table)) || FAILED(table.enumerateSubkeys(&elements))) return S_OK;
    for (const std::string& element : elements) {
        RegistryKey entry;
        RegistryValue content = RegistryValue::Dword(0);
        // A failed query resets the flags to 0. A failed open leaves content at its initial
        // Dword(0), so a missing entry never blocks the tag.
        if (SUCCEEDED(table.open(element, &entry)) && FAILED(entry.queryValue("content", &content)))
            content = RegistryValue::Dword(0);
        // A text value, rather than a DWORD, also gives flags 0.
        const std::int32_t flags = content.isText() ? 0 : static_cast<std::int32_t>(content.dword());
        elementNamespace->AddTag(BStr(element), flags);
    }
    error_info::Take();
    return S_OK;
}

HRESULT CElementFactory::FindBehavior(const BStr&, const BStr&, IElementBehaviorSite* site,
                                      IElementBehavior** behaviorOut)
{
    if (!behaviorOut) return E_POINTER;
    *behaviorOut = nullptr;
    ComPtr<IHTMLElement> element;
    BStr tagName;
    if (!site || FAILED(site->GetElement(element.put())) || !element ||
        FAILED(element->get_tagName(&tagName)))
        return E_FAIL;
    RegistryKey table;
    RegistryKey entry;
    // The value must be text of at most kMaxClassIdText characters before Guid::parse sees it.
    RegistryValue classId = RegistryValue::String("");
    if (FAILED(OpenElementTable(&table)) || FAILED(table.open(tagName.str(), &entry)) ||
        FAILED(entry.queryValue("clsid", &classId)) || !classId.isText() ||
        classId.text().size() > kMaxClassIdText) {
        error_info::Take();
        return E_FAIL;
    }
    std::optional<CLSID> clsid = Guid::parse(classId.text());
    if (!clsid) return E_FAIL;
    HRESULT hr = CoCreateInstance(*clsid, nullptr, CLSCTX_ALL, IElementBehavior::iid,
                                  reinterpret_cast<void**>(behaviorOut));
    // Any failure, or success with no object, is reported as E_FAIL.
    return SUCCEEDED(hr) && *behaviorOut ? S_OK : E_FAIL;
}

HRESULT CElementFactory::SetSite(IUnknown* site)
{
    // A null site clears the stored one.
    site_ = site;
    return S_OK;
}

HRESULT CElementFactory::GetSite(const IID& iid, void** site)
{
    if (!site) return E_POINTER;
    *site = nullptr;
    // Without a site the caller gets E_FAIL, with *site already set to null.
    if (!site_) return E_FAIL;
    return site_->QueryInterface(iid, site);
}
