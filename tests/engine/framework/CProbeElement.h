#pragma once
#include "engine/framework/CXFormsContextElement.h"
#include "platform/com/Guid.h"

inline constexpr CLSID CLSID_ProbeElement{0x7e570002, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};

// A bound element of the test namespace ("probe"), standing in for the
// controls of the form: it binds with "ref", "bind" and "model" as every
// context element does and counts the refreshes it gets. With
// restless="true" every refresh of it asks its model for a rebuild and
// another refresh, as a form whose listener changes data on every refresh
// does.
class CProbeElement : public CXFormsContextElement<CProbeElement, IXFormsEvaluationContext> {
public:
    static const Table& Members();
    // Enters the class in the class table for the life of the object.
    struct Registration {
        Registration();
        ~Registration();
    };

    HRESULT StaticChange() override;
    int staticChanges() const { return staticChanges_; }

private:
    int staticChanges_ = 0;
};
