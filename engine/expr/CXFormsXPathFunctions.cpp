#include "engine/expr/CXFormsXPathFunctions.h"

const DispatchTable<CXFormsXPathFunctions>& CXFormsXPathFunctions::Members()
{
    // The library's members join this table; a call of a function that is not
    // in it fails the evaluation.
    static const DispatchTable<CXFormsXPathFunctions> table{};
    return table;
}
