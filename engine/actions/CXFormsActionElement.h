#pragma once
#include <vector>

#include "engine/actions/XFormsActionBase.h"
#include "engine/framework/CXFormsContextElement.h"

// An action element's behaviour: Derived's primary interface (derived from
// IXFormsAction) over the action state of XFormsActionBase. Derived does
// its own work in Perform.
template <class Derived, class Primary>
class CXFormsActionElement : public CXFormsContextElementOver<XFormsActionBase, Derived, Primary> {
public:
    using Table = typename CXFormsContextElementOver<XFormsActionBase, Derived, Primary>::Table;

    // IXFormsAction
    HRESULT PerformAction(IDOMEventObject* event) override
    {
        return static_cast<Derived*>(this)->Perform(event);
    }

    static const Table& Members()
    {
        static const Table table(
            CXFormsContextElementOver<XFormsActionBase, Derived, Primary>::ElementMembers());
        return table;
    }
};
