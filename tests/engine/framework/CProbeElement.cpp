#include "tests/engine/framework/CProbeElement.h"

#include "engine/framework/EventSystemAccess.h"
#include "engine/model/IXFormsModel.h"
#include "platform/com/ClassTable.h"

const CProbeElement::Table& CProbeElement::Members()
{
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

HRESULT CProbeElement::StaticChange()
{
    HRESULT hr = XFormsContextBase::StaticChange();
    if (hr == S_FALSE) return hr;
    ++staticChanges_;
    if (attribute("restless") != "true") return hr;
    if (ComPtr<IXFormsModel> owner = model())
        for (const char* name : {"xforms-rebuild", "xforms-refresh"})
            DispatchXFormsEvent(owner.get(), BStr(name), nullptr);
    return hr;
}
