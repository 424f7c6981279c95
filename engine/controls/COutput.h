#pragma once
#include <cstdint>

#include "engine/controls/CControlElement.h"
#include "engine/controls/IXFormsOutput.h"
#include "engine/framework/ElementClassIds.h"

// The output element: shows its bound value, or, unbound, the string value
// of its "value" expression, evaluated in its parent's context and
// refreshed whenever a node the expression read changes.
class COutput : public CControlElement<COutput, IXFormsOutput> {
public:
    static const Table& Members();

    HRESULT getValue(Variant* value) override;
    HRESULT DynamicChange() override;

private:
    void CompileValueExpression();

    std::uint32_t valueCycle_ = kUnknown;
};
