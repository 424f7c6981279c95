#pragma once
#include <string>
#include <vector>

#include "engine/framework/CXFormsContextElement.h"
#include "platform/com/Guid.h"

inline constexpr CLSID CLSID_ProbeElement{0x7e570002, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};

// A bound element of the test namespace ("probe"), standing in for the
// controls of the form: it binds with "ref", "bind" and "model" as every
// context element does and counts the refreshes it gets. With
// restless="true" every refresh of it asks its model for a rebuild and
// another refresh, as a form whose listener changes data on every refresh
// does. With dependent="true" it is descendant-dependent, as a selection
// control whose shown value comes from its items. Every refresh call a
// ready probe gets is written to the refresh log as "dynamic ID",
// "static ID" or "events ID".
class CProbeElement : public CXFormsContextElement<CProbeElement, IXFormsEvaluationContext> {
public:
    static const Table& Members();
    // Enters the class in the class table for the life of the object.
    struct Registration {
        Registration();
        ~Registration();
    };

    HRESULT StaticChange() override;
    HRESULT DynamicChange() override;
    HRESULT DispatchEvents() override;
    HRESULT get_descendentDependent(VARIANT_BOOL* dependent) override;
    int staticChanges() const { return staticChanges_; }

    // The refresh calls of every probe of the process, in the order made.
    static std::vector<std::string>& RefreshLog();

private:
    void Log(const char* call);

    int staticChanges_ = 0;
};
