#include "engine/expr/CXFormsXPathFunctions.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/expr/XFormsDateParseError.h"
#include "engine/expr/XFormsDateParser.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"

namespace {

using Self = CXFormsXPathFunctions;
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// The nodes of a node-set argument: the items of a node list, or the node
// itself when a single node arrives.
std::vector<ComPtr<IXMLDOMNode>> NodesOf(IDispatch* nodeSet)
{
    std::vector<ComPtr<IXMLDOMNode>> nodes;
    auto list = ComPtr<IDispatch>(nodeSet).query<IXMLDOMNodeList>();
    if (!list) {
        if (auto node = ComPtr<IDispatch>(nodeSet).query<IXMLDOMNode>()) nodes.push_back(node);
        return nodes;
    }
    long length = 0;
    list->get_length(&length);
    for (long index = 0; index < length; ++index) {
        ComPtr<IXMLDOMNode> node;
        if (list->get_item(index, node.put()) == S_OK) nodes.push_back(node);
    }
    return nodes;
}

ComPtr<IXMLDOMNode> FirstNodeOf(IDispatch* nodeSet)
{
    ComPtr<IXMLDOMNode> node;
    if (auto list = ComPtr<IDispatch>(nodeSet).query<IXMLDOMNodeList>()) {
        list->get_item(0, node.put());
        return node;
    }
    return ComPtr<IDispatch>(nodeSet).query<IXMLDOMNode>();
}

std::string NodeValueText(IXMLDOMNode* node)
{
    Variant value;
    node->get_nodeValue(&value);
    return value.type() == VT_BSTR ? value.asString().str() : std::string();
}

// A node's XPath string value: the descendant text of an element or a
// document in document order; the value of any other node (attribute, text,
// CDATA, comment, processing instruction), so that functions over text()
// nodes read the same text as sum() and string() do.
std::string StringValueOfNode(IXMLDOMNode* node)
{
    if (!node) return {};
    DOMNodeType type = NODE_INVALID;
    node->get_nodeType(&type);
    if (type != NODE_ELEMENT && type != NODE_DOCUMENT) return NodeValueText(node);
    ComPtr<IXMLDOMNodeList> texts;
    if (FAILED(node->selectNodes(BStr(".//text()"), texts.put())) || !texts) return {};
    std::string text;
    for (const ComPtr<IXMLDOMNode>& textNode : NodesOf(texts.get())) text += NodeValueText(textNode.get());
    return text;
}

// The string value of an argument: a node set gives that of its first node,
// a string itself, a boolean "true" or "false", anything else its conversion
// to text. A value without a text form fails the call.
HRESULT StringValueOf(const Variant& value, std::string& text)
{
    switch (value.type()) {
        case VT_DISPATCH:
            text = StringValueOfNode(FirstNodeOf(value.asDispatch()).get());
            return S_OK;
        case VT_BSTR:
            text = value.asString().str();
            return S_OK;
        case VT_BOOL:
            text = value.asBool() ? "true" : "false";
            return S_OK;
        default:
            break;
    }
    Variant converted;
    if (FAILED(value.changeType(VT_BSTR, converted))) {
        return error_info::Fail(E_FAIL, "The function argument has no string value");
    }
    text = converted.asString().str();
    return S_OK;
}

// A node set is true when it has a node, a string when it is not empty, a
// number when it is neither 0 nor NaN; anything else is false.
bool BooleanValueOf(const Variant& value)
{
    switch (value.type()) {
        case VT_DISPATCH:
            return FirstNodeOf(value.asDispatch()) != nullptr;
        case VT_BSTR:
            return !value.asString().isEmpty();
        case VT_BOOL:
            return value.asBool();
        case VT_R8:
        case VT_R4:
            return value.asDouble() != 0 && !std::isnan(value.asDouble());
        case VT_I2:
        case VT_I4:
        case VT_UI1:
            return value.asInt() != 0;
        default:
            return false;
    }
}

// The nodes' string values read as XPath numbers, so that these functions
// agree with sum() and number(): "", " 5x" or "1e3" are NaN, " 5 " is 5.
std::vector<double> NumbersOf(IDispatch* nodeSet)
{
    std::vector<double> numbers;
    for (const ComPtr<IXMLDOMNode>& node : NodesOf(nodeSet)) {
        numbers.push_back(number_text::ParseXPathNumber(StringValueOfNode(node.get())));
    }
    return numbers;
}

// The number that `prefer` keeps against every other; NaN for no numbers and
// as soon as one of them is NaN.
template <class Prefer>
double Extreme(const std::vector<double>& numbers, Prefer prefer)
{
    if (numbers.empty()) return kNotANumber;
    double chosen = numbers.front();
    for (double number : numbers) {
        if (std::isnan(number)) return kNotANumber;
        chosen = prefer(chosen, number);
    }
    return chosen;
}

using DateParse = XFormsDateTime (*)(std::string_view);
using DateMeasure = double (XFormsDateTime::*)() const;

// A measure of the parsed text, or NaN when the text does not parse.
double MeasureOf(const std::string& text, DateParse parse, DateMeasure measure)
{
    try {
        return (parse(text).*measure)();
    } catch (const XFormsDateParseError&) {
        return kNotANumber;
    }
}

// A dateTime, or failing that a date with an optional time zone.
XFormsDateTime ParseDateTimeOrDate(std::string_view text)
{
    try {
        return XFormsDateParser::ParseDateTime(text);
    } catch (const XFormsDateParseError&) {
        return XFormsDateParser::ParseDate(text);
    }
}

HRESULT MeasureArgument(const Variant& argument, DateParse parse, DateMeasure measure, double* result)
{
    if (!result) return E_POINTER;
    std::string text;
    if (HRESULT hr = StringValueOf(argument, text); FAILED(hr)) return hr;
    *result = MeasureOf(text, parse, measure);
    return S_OK;
}

bool IsTrueText(std::string_view text)
{
    return text == "1" || AsciiCase::equalIgnoringCase(text, "true");
}

// The moment this file was compiled, as yyyy-mm-ddThh:mm:ss, with the fixed
// offset that the build stamp has always carried.
std::string BuildStamp()
{
    constexpr std::string_view kMonthNames = "JanFebMarAprMayJunJulAugSepOctNovDec";
    constexpr std::string_view kCompileDate = __DATE__;  // "Mmm dd yyyy", the day blank-padded
    const std::size_t month = kMonthNames.find(kCompileDate.substr(0, 3)) / 3 + 1;
    const char dayTens = kCompileDate[4] == ' ' ? '0' : kCompileDate[4];
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.4s-%02zu-%c%cT%s+01:00", kCompileDate.data() + 7, month, dayTens,
                  kCompileDate[5], __TIME__);
    return stamp;
}

// A property of this processor by name; "" for a name it does not have, as
// XForms asks for properties an implementation does not support.
std::string PropertyValue(std::string_view name)
{
    if (name == "vendor:build") return BuildStamp();
    constexpr std::pair<std::string_view, std::string_view> kFixedProperties[] = {
        {"version", "1.0"},
        {"conformance-level", "full"},
        {"vendor:name", "Tarvik, INC"},
        {"vendor:url", "http://vqforms.org/"},
    };
    for (const auto& [propertyName, value] : kFixedProperties) {
        if (propertyName == name) return std::string(value);
    }
    return {};
}

// The local date and time of an instant with its offset from UTC as the
// time-zone data gives it, daylight saving included; "Z" when the offset is 0.
std::string LocalDateTimeText(std::time_t instant)
{
    std::tm local{};
    if (!localtime_r(&instant, &local)) return {};
    const long offset = local.tm_gmtoff;
    const long absoluteOffset = std::labs(offset);
    char text[80];
    if (offset == 0) {
        std::snprintf(text, sizeof text, "%d-%2d-%2dT%2d:%2d:%2dZ", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    } else {
        std::snprintf(text, sizeof text, "%d-%2d-%2dT%2d:%2d:%2d%c%2ld:%2ld", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                      offset > 0 ? '+' : '-', absoluteOffset / 3600, absoluteOffset % 3600 / 60);
    }
    std::string formatted = text;
    // Every field after the year has two digits.
    for (char& c : formatted) {
        if (c == ' ') c = '0';
    }
    return formatted;
}

}  // namespace

HRESULT CXFormsXPathFunctions::if_function(const Variant& condition, const Variant& trueAlternative,
                                           const Variant& falseAlternative, BStr* result)
{
    if (!result) return E_POINTER;
    std::string text;
    HRESULT hr = StringValueOf(BooleanValueOf(condition) ? trueAlternative : falseAlternative, text);
    if (FAILED(hr)) return hr;
    *result = BStr(std::move(text));
    return S_OK;
}

HRESULT CXFormsXPathFunctions::avg_function(IDispatch* nodes, double* result)
{
    if (!result) return E_POINTER;
    const std::vector<double> numbers = NumbersOf(nodes);
    // A NaN among the numbers makes the sum NaN.
    const double sum = std::accumulate(numbers.begin(), numbers.end(), 0.0);
    *result = numbers.empty() ? kNotANumber : sum / static_cast<double>(numbers.size());
    return S_OK;
}

HRESULT CXFormsXPathFunctions::min_function(IDispatch* nodes, double* result)
{
    if (!result) return E_POINTER;
    *result = Extreme(NumbersOf(nodes), [](double a, double b) { return b < a ? b : a; });
    return S_OK;
}

HRESULT CXFormsXPathFunctions::max_function(IDispatch* nodes, double* result)
{
    if (!result) return E_POINTER;
    *result = Extreme(NumbersOf(nodes), [](double a, double b) { return b > a ? b : a; });
    return S_OK;
}

HRESULT CXFormsXPathFunctions::property(const Variant& name, BStr* result)
{
    if (!result) return E_POINTER;
    std::string text;
    if (HRESULT hr = StringValueOf(name, text); FAILED(hr)) return hr;
    *result = BStr(PropertyValue(text));
    return S_OK;
}

HRESULT CXFormsXPathFunctions::now(BStr* result)
{
    if (!result) return E_POINTER;
    *result = BStr(LocalDateTimeText(std::time(nullptr)));
    return S_OK;
}

HRESULT CXFormsXPathFunctions::seconds(const Variant& duration, double* result)
{
    return MeasureArgument(duration, &XFormsDateParser::ParseDuration, &XFormsDateTime::durationSeconds,
                           result);
}

HRESULT CXFormsXPathFunctions::months(const Variant& duration, double* result)
{
    return MeasureArgument(duration, &XFormsDateParser::ParseDuration, &XFormsDateTime::durationMonths,
                           result);
}

HRESULT CXFormsXPathFunctions::days_from_date(const Variant& date, double* result)
{
    return MeasureArgument(date, &ParseDateTimeOrDate, &XFormsDateTime::daysSinceEpoch, result);
}

HRESULT CXFormsXPathFunctions::seconds_from_dateTime(const Variant& dateTime, double* result)
{
    return MeasureArgument(dateTime, &XFormsDateParser::ParseDateTime, &XFormsDateTime::secondsSinceEpoch,
                           result);
}

HRESULT CXFormsXPathFunctions::count_non_empty(IDispatch* nodes, double* result)
{
    if (!result) return E_POINTER;
    const std::vector<ComPtr<IXMLDOMNode>> all = NodesOf(nodes);
    *result = static_cast<double>(std::count_if(all.begin(), all.end(), [](const ComPtr<IXMLDOMNode>& node) {
        return !StringValueOfNode(node.get()).empty();
    }));
    return S_OK;
}

// The result is a boolean, as the function is declared in XForms: a number
// would make `boolean-from-string('true') = 'true'` compare 1 with NaN and
// `string(boolean-from-string('true'))` give "1".
HRESULT CXFormsXPathFunctions::boolean_from_string(const Variant& truth, VARIANT_BOOL* result)
{
    if (!result) return E_POINTER;
    std::string text;
    if (HRESULT hr = StringValueOf(truth, text); FAILED(hr)) return hr;
    *result = ToVariantBool(IsTrueText(text));
    return S_OK;
}

const DispatchTable<CXFormsXPathFunctions>& CXFormsXPathFunctions::Members()
{
    using dispatch::Method;
    static const DispatchTable<Self> table{
        {1, "if_function", Method(&Self::if_function)},
        // A node-set argument refuses any other kind of value, as XPath
        // refuses a number where a node set is required.
        {2, "avg_function", Method(&Self::avg_function)},
        {3, "min_function", Method(&Self::min_function)},
        {4, "max_function", Method(&Self::max_function)},
        {5, "property", Method(&Self::property)},
        {6, "now", Method(&Self::now)},
        {7, "seconds", Method(&Self::seconds)},
        {8, "months", Method(&Self::months)},
        {9, "days_from_date", Method(&Self::days_from_date)},
        {10, "seconds_from_dateTime", Method(&Self::seconds_from_dateTime)},
        {11, "count_non_empty", Method(&Self::count_non_empty)},
        {12, "boolean_from_string", Method(&Self::boolean_from_string)},
    };
    return table;
}
