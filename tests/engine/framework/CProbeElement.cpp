/*
 * Implements the test probe. Each refresh hook writes an entry to a log shared by the whole
 * process and then runs the base context's step. StaticChange also counts the refreshes the base
 * accepts. When the probe is restless, StaticChange asks the model for another rebuild and
 * refresh.
 */
#include "tests/engine/framework/CProbeElement.h"

#include "engine/framework/EventSystemAccess.h"
#include "engine/model/IXFormsModel.h"
#include "platform/com/ClassTable.h"

const CProbeElement::Table& CProbeElement::Members()
{
    // The member table is built on first use and kept for the life of the process.
    static const Table table(ElementMembers());
    return table;
}

CProbeElement::Registration::Registration()
{
    class_table::Register(CLSID_ProbeElement, {"test.Probe"}, class_table::CreatorOf<CProbeElement>());
}

CProbeElement::Registration::~Registration()
{
    class_table::Unregister(CLSID_ProbeElement);
}

std::vector<std::string>& CProbeElement::RefreshLog()
{
    static std::vector<std::string> log;
    return log;
}

void CProbeElement::Log(const char* call)
{
    // A probe that is not yet ready leaves no entry, so the log holds only calls made once it is
    // set up.
    if (!isReady()) return;
    BStr id;
    if (htmlElement()) htmlElement()->get_id(&id);
    RefreshLog().push_back(std::string(call) + " " + id.str());
}

HRESULT CProbeElement::DynamicChange()
{
    Log("dynamic");
    return XFormsContextBase::DynamicChange();
}

HRESULT CProbeElement::DispatchEvents()
{
    Log("events");
    return XFormsContextBase::DispatchEvents();
}

HRESULT CProbeElement::get_descendentDependent(VARIANT_BOOL* dependent)
{
    if (!dependent) return E_POINTER;
    *dependent = ToVariantBool(attribute("dependent") == "true");
    return S_OK;
}

HRESULT CProbeElement::StaticChange()
{
    Log("static");
    HRESULT hr = XFormsContextBase::StaticChange();
    // When the base returns S_FALSE, the method returns before counting, so staticChanges counts
    // only refreshes the base did not turn down.
    if (hr == S_FALSE) return hr;
    ++staticChanges_;
    if (attribute("restless") != "true") return hr;
    // A probe without a model sends no events, even when it is restless.
    if (ComPtr<IXFormsModel> owner = model())
        for (const char* name : {"xforms-rebuild", "xforms-refresh"})
            DispatchXFormsEvent(owner.get(), BStr(name), nullptr);
    return hr;
}
