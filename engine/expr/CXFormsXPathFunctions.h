#pragma once
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

// The XForms function library, registered under the functions namespace of
// every expression an evaluator compiles; expressions reach its members by
// the names their rewriting gives (avg_function, days_from_date, ...).
class CXFormsXPathFunctions : public DispatchObject<CXFormsXPathFunctions, ComObject<IDispatch>> {
public:
    static const DispatchTable<CXFormsXPathFunctions>& Members();
};
