#pragma once
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

// The XForms function library, registered under the functions namespace of
// every expression an evaluator compiles; expressions reach its members by
// the names their rewriting gives (avg_function, days_from_date, ...).
//
// Node-set arguments arrive as node lists (or single nodes). A value that
// cannot be read as a string fails the call with E_FAIL, which fails the
// evaluation; a date or duration that does not parse gives NaN instead.
class CXFormsXPathFunctions : public DispatchObject<CXFormsXPathFunctions, ComObject<IDispatch>> {
public:
    // The string value of trueAlternative when condition is true, else that of
    // falseAlternative.
    HRESULT if_function(const Variant& condition, const Variant& trueAlternative,
                        const Variant& falseAlternative, BStr* result);
    // The mean, smallest and largest of the nodes' numbers; NaN for an empty
    // set and as soon as one node's text is not a number.
    HRESULT avg_function(IDispatch* nodes, double* result);
    HRESULT min_function(IDispatch* nodes, double* result);
    HRESULT max_function(IDispatch* nodes, double* result);
    // The processor's properties by name; "" for a name it does not have.
    HRESULT property(const Variant& name, BStr* result);
    // The local date and time with its offset from UTC, or "Z" at UTC.
    HRESULT now(BStr* result);
    // A duration's days, hours, minutes and seconds as seconds.
    HRESULT seconds(const Variant& duration, double* result);
    // A duration's years and months as months.
    HRESULT months(const Variant& duration, double* result);
    // Days from 1970-01-01 to the UTC date of a dateTime or date.
    HRESULT days_from_date(const Variant& date, double* result);
    // Seconds from 1970-01-01T00:00:00Z to a dateTime; a date alone is NaN.
    HRESULT seconds_from_dateTime(const Variant& dateTime, double* result);
    // The number of nodes whose string value is not empty.
    HRESULT count_non_empty(IDispatch* nodes, double* result);
    // True for "true" and "1" in any letter case, false for anything else.
    HRESULT boolean_from_string(const Variant& truth, VARIANT_BOOL* result);

    static const DispatchTable<CXFormsXPathFunctions>& Members();
};
