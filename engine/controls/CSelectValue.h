#pragma once
#include "engine/controls/IXFormsSelectValue.h"
#include "engine/framework/CXFormsContextElement.h"
#include "engine/framework/ElementClassIds.h"

// The value element of an item: the value choosing the item writes. A
// bound value element reads its node; an unbound one its own text.
class CSelectValue : public CXFormsContextElement<CSelectValue, IXFormsSelectValue> {
public:
    static const Table& Members();

    HRESULT getValue(Variant* value) override;
    HRESULT get_descendentDependent(VARIANT_BOOL* dependent) override;
};
