#pragma once
#include "engine/actions/CXFormsActionElement.h"
#include "engine/actions/IXFormsActionKinds.h"
#include "engine/framework/ElementClassIds.h"

// setvalue: writes the value of "value" (evaluated with the bound node as
// context), or the element's own text, into the bound node.
class CSetValue : public CXFormsActionElement<CSetValue, IXFormsSetValue> {
public:
    HRESULT Perform(IDOMEventObject* event);

private:
    HRESULT WriteValue(const Variant& value);

    ComPtr<IUnknown> compiledValue_;
};
