/*
 * Tests the form function library in two ways. It first calls the library's members by name
 * through the dispatch interface with hand-built arguments. It then runs expressions through the
 * XPath evaluator, where hyphenated form names are rewritten to those members and the stylesheet
 * engine converts the results. Both fixtures parse the same small document, and each of its
 * elements holds one kind of awkward text. Numbers are compared with NaN counted as equal to NaN.
 * Time tests bracket now() between two clock readings and change the process TZ only inside a
 * scoped guard that puts it back.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/expr/CXFormsXPathFunctions.h"
#include "engine/expr/XFormsDateParser.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"
#include "tests/engine/expr/ExpressionTestSupport.h"

using namespace expr_test;

namespace {

// Expected value for the cases whose result must be NaN; it is only ever compared through
// SameNumber, because NaN == NaN is false.
const double kNaN = std::nan("");

// Numbers that are equal, or both NaN.
bool SameNumber(double a, double b)
{
    // Without the isnan branch, every case expecting kNaN would fail even when the function
    // returned NaN.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Whether a text has a shape in which 'D' stands for an ASCII digit, 'S' for
// "+" or "-", and any other character for itself.
bool HasShape(std::string_view text, std::string_view shape)
{
    // The shape fixes the exact length, so "2002-01-01T10:00:00+01:00" fits
    // "DDDD-DD-DDTDD:DD:DD+01:00" but a form with fractional seconds does not.
    if (text.size() != shape.size()) return false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        const bool fits = shape[index] == 'D'   ? c >= '0' && c <= '9'
                          : shape[index] == 'S' ? c == '+' || c == '-'
                                                : c == shape[index];
        if (!fits) return false;
    }
    return true;
}

// Each child of r is a fixture: a ends in an empty v, b is 1..3, c mixes a number with a word, d
// is negative, e is padded with spaces, f holds texts XPath does not read as numbers, g mixes a
// number with a letter, h has empty elements, t holds truth words, w has mixed content with an
// attribute, comment and PI, p holds a property name, and dates holds a date, a duration and a
// dateTime.
const char* const kDocument =
    "<r>"
    "<a><v>1</v><v>2</v><v></v></a>"
    "<b><v>1</v><v>2</v><v>3</v></b>"
    "<c><v>3</v><v>x</v></c>"
    "<d><v>-5</v><v>-3</v></d>"
    "<e><v> 5 </v></e>"
    "<f><v>1e3</v><v>0x10</v><v>inf</v><v>+5</v><v>NaN</v></f>"
    "<g><v>2</v><v>Y</v></g>"
    "<h><v/><v/></h>"
    "<t><v>TRUE</v><v>1</v><v>yes</v></t>"
    "<w a='7'>te<x>x</x>t<!--note--><?pi data?></w>"
    "<p>version</p>"
    "<dates><d>2002-01-01</d><d>P1DT2H</d><d>2040-01-01T00:00:00Z</d></dates>"
    "</r>";

// Each test gets a fresh library object and a freshly parsed document; the helpers below invoke
// members by name, as the stylesheet engine does, rather than calling C++ methods directly.
class FunctionLibraryTest : public ::testing::Test {
protected:
    ComPtr<CXFormsXPathFunctions> functions = MakeObject<CXFormsXPathFunctions>();
    ComPtr<IXMLDOMDocument> document = LoadXml(kDocument);

    // The nodes a path selects, as the stylesheet engine passes a node set.
    Variant Nodes(const std::string& path)
    {
        ComPtr<IXMLDOMNodeList> list;
        // A failing path is reported with the path text, and the list is still wrapped so the test
        // goes on to the call.
        EXPECT_EQ(document->selectNodes(BStr(path), list.put()), S_OK) << path;
        return Variant(ComPtr<IDispatch>(list));
    }

    HRESULT Call(const std::string& name, const DispatchArguments& arguments, Variant& result)
    {
        // Dispatching by name exercises the library's own name lookup and argument-count checks,
        // which direct C++ calls would skip.
        return InvokeByName(functions.get(), name, DISPATCH_METHOD, arguments, &result);
    }

    double Number(const std::string& name, const DispatchArguments& arguments)
    {
        Variant result;
        EXPECT_EQ(Call(name, arguments, result), S_OK) << name;
        EXPECT_EQ(result.type(), VT_R8) << name;
        // The sentinel -12345 is returned when the result is not a double, so the expected-value
        // comparison in the caller fails as well and prints the sentinel.
        return result.type() == VT_R8 ? result.asDouble() : -12345.0;
    }

    std::string Text(const std::string& name, const DispatchArguments& arguments)
    {
        Variant result;
        EXPECT_EQ(Call(name, arguments, result), S_OK) << name;
        EXPECT_EQ(result.type(), VT_BSTR) << name;
        // As in Number, a placeholder text is returned for a non-string result so that the
        // caller's comparison also fails visibly.
        return result.type() == VT_BSTR ? result.asString().str() : "(not a string)";
    }
};

// avg of /r/b/v is (1+2+3)/3 = 2. /r/e/v reads " 5 " as 5 because XPath number() allows
// surrounding spaces. Each f text (exponent, hex, inf, leading plus, NaN) is NaN because none of
// them is an XPath number. An empty node set gives NaN for avg, min and max, and 0 for
// count_non_empty.
TEST_F(FunctionLibraryTest, AggregatesReadNodeTextsAsXPathNumbers)
{
    struct Case {
        std::string function;
        std::string path;
        double expected;
    };
    const std::vector<Case> cases{
        {"avg_function", "/r/b/v", 2},
        // The empty text is NaN, as number('') is.
        {"avg_function", "/r/a/v", kNaN},
        {"avg_function", "/r/c/v", kNaN},
        {"avg_function", "/r/e/v", 5},
        {"avg_function", "/r/w/@a", 7},
        {"avg_function", "/r/missing", kNaN},
        {"avg_function", "/r/f/v[1]", kNaN},
        {"avg_function", "/r/f/v[2]", kNaN},
        {"avg_function", "/r/f/v[3]", kNaN},
        {"avg_function", "/r/f/v[4]", kNaN},
        {"avg_function", "/r/f/v[5]", kNaN},
        {"min_function", "/r/b/v", 1},
        {"min_function", "/r/d/v", -5},
        {"min_function", "/r/c/v", kNaN},
        {"min_function", "/r/g/v", kNaN},
        {"min_function", "/r/h/v", kNaN},
        {"min_function", "/r/t/v[3]", kNaN},
        {"min_function", "/r/missing", kNaN},
        {"max_function", "/r/b/v", 3},
        {"max_function", "/r/d/v", -3},
        {"max_function", "/r/c/v", kNaN},
        {"max_function", "/r/g/v", kNaN},
        {"max_function", "/r/h/v", kNaN},
        {"max_function", "/r/missing", kNaN},
        {"count_non_empty", "/r/a/v", 2},
        {"count_non_empty", "/r/h/v", 0},
        {"count_non_empty", "/r/missing", 0},
        {"count_non_empty", "/r/w | /r/w/@a | /r/w/comment()", 3},
        {"count_non_empty", "/r/a/v/text()", 2},
    };
    for (const Case& c : cases) {
        // Each call passes exactly one argument, the node set wrapped as an IDispatch variant.
        const double result = Number(c.function, {Nodes(c.path)});
        EXPECT_TRUE(SameNumber(result, c.expected)) << c.function << "(" << c.path << ") = " << result;
    }
}

TEST_F(FunctionLibraryTest, AggregatesTakeASingleNodeAsAOneNodeSet)
{
    ComPtr<IXMLDOMNode> node;
    // ASSERT rather than EXPECT, because the next line would otherwise wrap a node that was never
    // returned.
    ASSERT_EQ(document->selectSingleNode(BStr("/r/d/v"), node.put()), S_OK);
    // A lone node, not a list, is accepted as a set of one; the first v of d is -5, so max is -5.
    EXPECT_EQ(Number("max_function", {Variant(ComPtr<IDispatch>(node))}), -5);
}

// The condition is converted as XPath boolean() does: zero, NaN, the empty string, false, an empty
// node set and an empty variant pick the second alternative. The string "0" is non-empty and picks
// the first, and so does a set of empty elements, because the set itself is non-empty.
TEST_F(FunctionLibraryTest, IfPicksAnAlternativeByTheBooleanValueOfTheCondition)
{
    struct Case {
        std::string name;
        Variant condition;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"zero", Variant(0.0), "b"},
        {"NaN", Variant(kNaN), "b"},
        {"number", Variant(-2.5), "a"},
        {"integer", Variant(std::int32_t{3}), "a"},
        {"empty string", Variant(""), "b"},
        {"string", Variant("0"), "a"},
        {"false", Variant(false), "b"},
        {"true", Variant(true), "a"},
        {"empty node set", Nodes("/missing"), "b"},
        {"node set", Nodes("/r/h/v"), "a"},
        {"nothing", Variant(), "b"},
    };
    for (const Case& c : cases) {
        // Argument order is condition, then the alternative for true, then the alternative for
        // false.
        EXPECT_EQ(Text("if_function", {c.condition, Variant("a"), Variant("b")}), c.expected) << c.name;
    }
}

// Picked alternatives are turned into strings: an element yields its descendant text in document
// order, so w gives "te"+"x"+"t" = "text" with the comment and PI left out. A node set yields its
// first node's value, and an empty set yields "".
TEST_F(FunctionLibraryTest, IfReturnsTheStringValueOfThePickedAlternative)
{
    struct Case {
        std::string name;
        Variant alternative;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"element: its descendant text in order", Nodes("/r/w"), "text"},
        {"attribute: its value", Nodes("/r/w/@a"), "7"},
        {"first node of several", Nodes("/r/b/v"), "1"},
        {"comment: its content", Nodes("/r/w/comment()"), "note"},
        {"text node: its text", Nodes("/r/w/text()"), "te"},
        {"empty node set", Nodes("/missing"), ""},
        {"number", Variant(2.5), "2.5"},
        {"integer", Variant(std::int32_t{-3}), "-3"},
        {"boolean", Variant(false), "false"},
        {"null string", Variant(BStr()), ""},
    };
    for (const Case& c : cases) {
        // The third argument is an error variant that has no string form; because the condition is
        // true the call still succeeds, which shows the alternative not picked is never converted.
        EXPECT_EQ(Text("if_function", {Variant(true), c.alternative, Variant::Error(E_FAIL)}), c.expected)
            << c.name;
    }
}

// Names match exactly and case-sensitively, so "VERSION" gives "". A node set is read by its first
// node's text, so /r/p holding "version" gives "1.0". Any unknown name gives an empty string, not
// a failure.
TEST_F(FunctionLibraryTest, PropertyAnswersKnownNamesAndNothingForOthers)
{
    struct Case {
        Variant name;
        std::string expected;
    };
    const std::vector<Case> cases{
        {Variant("version"), "1.0"},
        {Variant("conformance-level"), "full"},
        {Variant("vendor:name"), "Tarvik, INC"},
        {Variant("vendor:url"), "http://vqforms.org/"},
        {Nodes("/r/p"), "1.0"},
        {Variant("foo"), ""},
        {Variant("in:valid"), ""},
        {Variant("VERSION"), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Text("property", {c.name}), c.expected);
}

TEST_F(FunctionLibraryTest, PropertyVendorBuildIsADateTimeWithAFixedOffset)
{
    const std::string stamp = Text("property", {Variant("vendor:build")});
    // The offset is always +01:00, whatever the process time zone; ASSERT keeps the parse below
    // from running on a malformed stamp.
    ASSERT_TRUE(HasShape(stamp, "DDDD-DD-DDTDD:DD:DD+01:00")) << stamp;
    // The shape alone would accept an impossible date such as month 13, so the stamp is also
    // parsed and checked as a real calendar date-time.
    EXPECT_TRUE(XFormsDateParser::ParseDateTime(stamp).isValidCalendarDateTime()) << stamp;
}

// Worked values: P1DT2H = 86400+7200 = 93600 seconds. seconds ignores years and months, so P1Y
// gives 0, and months ignores days, so P1Y2M3D gives 12+2 = 14. P25000D = 2,160,000,000, which is
// above the 32-bit signed range. 2002-01-01 is 32*365 + 8 leap days = 11688 days after 1970-01-01.
// A date with an offset counts its UTC day: 00:30+01:00 falls on 2001-12-31, giving 11687, and
// 23:59:59-05:00 falls on 2002-01-02, giving 11689. 2040-01-01Z is 25567 days = 2,208,988,800
// seconds. 1900-02-29 and 2002-02-30 do not exist and give NaN.
TEST_F(FunctionLibraryTest, DateAndDurationFunctions)
{
    struct Case {
        std::string function;
        std::string text;
        double expected;
    };
    const std::vector<Case> cases{
        {"seconds", "P1DT2H", 93600},
        {"seconds", "P1Y", 0},
        {"seconds", "PT1.5S", 1.5},
        {"seconds", "-PT1M", -60},
        {"seconds", "P25000D", 2160000000},
        {"seconds", "-P1DT0.25S", -86400.25},
        {"seconds", "PT5", kNaN},
        {"seconds", "", kNaN},
        {"seconds", "P1D ", kNaN},
        {"months", "P1Y2M", 14},
        {"months", "P1Y2M3D", 14},
        {"months", "-P2Y", -24},
        {"months", "P", kNaN},
        {"months", "P5", kNaN},
        {"months", "P99999999999999999999Y", kNaN},
        {"days_from_date", "1970-01-02", 1},
        {"days_from_date", "1969-12-31", -1},
        {"days_from_date", "2002-01-01", 11688},
        {"days_from_date", "2002-01-01T00:30:00+01:00", 11687},
        {"days_from_date", "2002-01-01T23:59:59-05:00", 11689},
        {"days_from_date", "2000-02-29", 11016},
        {"days_from_date", "1900-02-29", kNaN},
        {"days_from_date", "2002-02-30", kNaN},
        {"days_from_date", "02-01-01", kNaN},
        {"days_from_date", "0099-12-31", kNaN},
        {"seconds_from_dateTime", "1970-01-01T00:00:01.25Z", 1.25},
        {"seconds_from_dateTime", "2040-01-01T00:00:00Z", 2208988800},
        {"seconds_from_dateTime", "2002-01-01T01:00:00+01:00", 11688.0 * 86400},
        {"seconds_from_dateTime", "2002-01-01", kNaN},
        {"seconds_from_dateTime", "2002-02-30T00:00:00Z", kNaN},
        {"seconds_from_dateTime", "x", kNaN},
    };
    for (const Case& c : cases) {
        // The text is passed as a plain string variant; unparsable input yields NaN rather than a
        // failed call.
        const double result = Number(c.function, {Variant(c.text)});
        EXPECT_TRUE(SameNumber(result, c.expected)) << c.function << "('" << c.text << "') = " << result;
    }
}

// Only the first node is read: /r/dates/d has three nodes, and 11688 comes from the first one,
// 2002-01-01. An empty set gives NaN rather than failing.
TEST_F(FunctionLibraryTest, DateFunctionsReadTheFirstNodeOfANodeSet)
{
    EXPECT_EQ(Number("days_from_date", {Nodes("/r/dates/d")}), 11688);
    EXPECT_EQ(Number("seconds", {Nodes("/r/dates/d[2]")}), 93600);
    EXPECT_EQ(Number("seconds_from_dateTime", {Nodes("/r/dates/d[3]")}), 2208988800);
    EXPECT_TRUE(std::isnan(Number("months", {Nodes("/missing")})));
}

// True only for exactly "true" in any letter case or "1", with no trimming, so " true" and "11"
// are false. The number 1.0 reads as "1", and a node set reads its first node, "TRUE".
TEST_F(FunctionLibraryTest, BooleanFromStringIsTrueForTrueAndOneInAnyCase)
{
    struct Case {
        Variant truth;
        bool expected;
    };
    const std::vector<Case> cases{
        {Variant("true"), true},   {Variant("TRUE"), true},   {Variant("tRuE"), true},
        {Variant("True"), true},   {Variant("1"), true},      {Variant(1.0), true},
        {Variant(true), true},     {Nodes("/r/t/v"), true},   {Variant("yes"), false},
        {Variant(""), false},      {Variant(" true"), false}, {Variant("true "), false},
        {Variant("0"), false},     {Variant("false"), false}, {Variant("11"), false},
        {Variant("truee"), false}, {Variant(false), false},   {Nodes("/missing"), false},
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        Variant result;
        ASSERT_EQ(Call("boolean_from_string", {cases[index].truth}, result), S_OK) << index;
        // Comparing against a boolean variant checks the result type as well: a number 1 would not
        // be equal to Variant(true).
        EXPECT_EQ(result, Variant(cases[index].expected)) << "case " << index;
    }
}

// Each failure returns its HRESULT without writing the result variant. Error and null arguments
// fail with E_FAIL; a non-node-set where a set is needed fails with DISP_E_TYPEMISMATCH; a wrong
// argument count fails with DISP_E_BADPARAMCOUNT; an unknown member fails with DISP_E_UNKNOWNNAME.
TEST_F(FunctionLibraryTest, CallsThatCannotBeServedFailAndLeaveTheResult)
{
    struct Case {
        std::string function;
        DispatchArguments arguments;
        HRESULT expected;
    };
    const std::vector<Case> cases{
        // An argument without a string form fails the evaluation.
        {"seconds", {Variant::Error(E_FAIL)}, E_FAIL},
        {"days_from_date", {Variant::Null()}, E_FAIL},
        {"property", {Variant::Error(E_FAIL)}, E_FAIL},
        {"boolean_from_string", {Variant::Error(E_FAIL)}, E_FAIL},
        {"if_function", {Variant(false), Variant("a"), Variant::Error(E_FAIL)}, E_FAIL},
        // A node set is required.
        {"avg_function", {Variant("5")}, DISP_E_TYPEMISMATCH},
        {"count_non_empty", {Variant(1.0)}, DISP_E_TYPEMISMATCH},
        {"avg_function", {}, DISP_E_BADPARAMCOUNT},
        {"now", {Variant(1.0)}, DISP_E_BADPARAMCOUNT},
        {"if_function", {Variant(true), Variant("a")}, DISP_E_BADPARAMCOUNT},
        {"no_such_function", {}, DISP_E_UNKNOWNNAME},
    };
    for (const Case& c : cases) {
        // Pre-filled so that any write by a failing call shows up as a changed value.
        Variant result("kept");
        EXPECT_EQ(Call(c.function, c.arguments, result), c.expected) << c.function;
        EXPECT_EQ(result, Variant("kept")) << c.function;
    }
}

// Dispatch lookup ignores letter case, so "AVG_FUNCTION" reaches avg_function, which gives
// (1+2+3)/3 = 2.
TEST_F(FunctionLibraryTest, MemberNamesMatchWithoutRegardToCase)
{
    EXPECT_EQ(Number("AVG_FUNCTION", {Nodes("/r/b/v")}), 2);
    EXPECT_EQ(Number("Seconds_From_DateTime", {Variant("1970-01-01T00:00:01Z")}), 1);
}

// Sets TZ for the process while it lives, then puts the previous value back.
class ScopedTimeZone {
public:
    // tzset makes the C library reread TZ, so later localtime_r calls, and now() inside the
    // library, use the new zone.
    explicit ScopedTimeZone(const char* zone)
    {
        // The value is copied because the pointer returned by getenv may be overwritten by the
        // setenv that follows.
        if (const char* previous = std::getenv("TZ")) previous_ = previous;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        // When TZ was not set before, it is removed rather than set to an empty value, so the
        // process returns to its default zone.
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Copying is deleted so that exactly one destructor restores the saved value.
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

bool ZoneDataExists(const std::string& zone)
{
    // Only checks that the zone file is present, under TZDIR if that is set and otherwise under
    // the usual system directory.
    const char* directory = std::getenv("TZDIR");
    return std::filesystem::exists(std::string(directory ? directory : "/usr/share/zoneinfo") + "/" + zone);
}

long CurrentOffsetSeconds()
{
    const std::time_t instant = std::time(nullptr);
    std::tm local{};
    localtime_r(&instant, &local);
    // tm_gmtoff is seconds east of UTC for the current instant, e.g. 19800 for +05:30; under a
    // daylight-saving zone it changes with the season.
    return local.tm_gmtoff;
}

// now() is the local time with the process's real offset: read back, it is
// the current instant, and its offset is the one the time-zone data gives.
void ExpectNowIsTheCurrentInstant(CXFormsXPathFunctions& functions)
{
    // The two clock readings bracket the call, so a correct now() can only fall between them, at
    // whole-second resolution.
    const std::time_t before = std::time(nullptr);
    BStr text;
    ASSERT_EQ(functions.now(&text), S_OK);
    const std::time_t after = std::time(nullptr);
    // now() writes whole seconds with either Z or a signed hh:mm offset, and no fractional part.
    ASSERT_TRUE(HasShape(text.view(), "DDDD-DD-DDTDD:DD:DDZ") ||
                HasShape(text.view(), "DDDD-DD-DDTDD:DD:DDSDD:DD"))
        << text.str();
    const XFormsDateTime value = XFormsDateParser::ParseDateTime(text.view());
    const long offset = CurrentOffsetSeconds();
    // The parsed offset in minutes must match the process offset, e.g. 330 minutes * 60 = 19800
    // seconds for Kolkata.
    EXPECT_EQ(value.timeZoneMinutes * 60, offset) << text.str();
    // Z appears exactly when the offset is zero, so UTC is never written as +00:00 and a non-zero
    // offset never as Z.
    EXPECT_EQ(text.str().back() == 'Z', offset == 0) << text.str();
    // Converting to seconds since the epoch removes the offset, so the check holds in any zone.
    EXPECT_GE(value.secondsSinceEpoch(), static_cast<double>(before)) << text.str();
    EXPECT_LE(value.secondsSinceEpoch(), static_cast<double>(after)) << text.str();
}

TEST_F(FunctionLibraryTest, NowIsTheLocalTimeWithTheProcessOffset)
{
    ExpectNowIsTheCurrentInstant(*functions);
}

// Checks that now() follows TZ changes made while the process runs: a zone with a fixed offset
// first proves the change took effect, then now() must report that same offset.
TEST_F(FunctionLibraryTest, NowFollowsTheTimeZoneOfTheProcess)
{
    struct Case {
        const char* zone;
        std::optional<long> fixedOffsetSeconds;  // when the zone has no daylight saving
    };
    const std::vector<Case> cases{
        {"UTC", 0},
        {"Asia/Kolkata", 5 * 3600 + 30 * 60},
        {"America/New_York", std::nullopt},
    };
    for (const Case& c : cases) {
        // GTEST_SKIP returns from the test body, so a missing zone skips the whole test before TZ
        // is touched.
        if (!ZoneDataExists(c.zone)) GTEST_SKIP() << "no time-zone data for " << c.zone;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        // Scoped per iteration, so each zone is restored before the next one is set and the
        // original is back when the loop ends.
        ScopedTimeZone zone(c.zone);
        // Only zones without daylight saving have a single offset to compare; New York is checked
        // only for consistency between now() and the C library.
        if (c.fixedOffsetSeconds) {
            EXPECT_EQ(CurrentOffsetSeconds(), *c.fixedOffsetSeconds);
        }
        ExpectNowIsTheCurrentInstant(*functions);
    }
}

// Through the evaluator: the expression's rewriting reaches the library and
// the stylesheet engine converts its results.
class FunctionLibraryEvaluationTest : public ::testing::Test {
protected:
    // These tests go through the evaluator, so expression rewriting, namespace mapping and the
    // engine's result conversion are all on the path.
    ComPtr<IVQXPathEvaluator> evaluator = NewEvaluator();
    ComPtr<IXMLDOMDocument> document = LoadXml(kDocument);

    Variant Evaluate(const std::string& expression, VQXPathResultType type)
    {
        Variant result;
        // The document is passed by its identity interface as the context node; any call that does
        // not return S_OK is reported with its expression.
        EXPECT_EQ(
            evaluator->evaluate(BStr(expression), nullptr, IdentityOf(document).get(), 0, 1, type, &result),
            S_OK)
            << expression;
        return result;
    }
};

TEST_F(FunctionLibraryEvaluationTest, NumericFunctions)
{
    struct Case {
        std::string expression;
        double expected;
    };
    const std::vector<Case> cases{
        {"avg(/r/b/v)", 2},
        {"avg(/r/a/v)", kNaN},
        {"avg(/r/e/v)", 5},
        {"min(/r/c/v)", kNaN},
        {"max(/r/d/v)", -3},
        {"min(/r/g/v)", kNaN},
        {"max(/r/h/v)", kNaN},
        {"min(/r/missing)", kNaN},
        {"count-non-empty(/r/a/v)", 2},
        // Text nodes have their text as string value, as in sum().
        {"avg(/r/b/v/text()) = sum(/r/b/v/text()) div count(/r/b/v/text())", 1},
        {"count-non-empty(/r/a/v/text())", 2},
        {"seconds('P25000D')", 2160000000},
        {"seconds('-PT1M') * 2", -120},
        {"months('P5')", kNaN},
        {"days-from-date('2002-01-01')", 11688},
        {"days-from-date('2002-02-30')", kNaN},
        {"seconds-from-dateTime('2040-01-01T00:00:00Z')", 2208988800},
        {"seconds-from-dateTime('1970-01-01T00:00:01.25Z')", 1.25},
        {"seconds-from-dateTime('2002-01-01')", kNaN},
    };
    for (const Case& c : cases) {
        // NUMBER_TYPE converts a boolean comparison to 1 or 0, which is why the avg = sum div
        // count case expects 1.
        const Variant result = Evaluate(c.expression, NUMBER_TYPE);
        ASSERT_EQ(result.type(), VT_R8) << c.expression;
        EXPECT_TRUE(SameNumber(result.asDouble(), c.expected)) << c.expression << " = " << result.asDouble();
    }
}

// boolean-from-string must yield a real boolean: in "= 'true'" the string is compared as a
// boolean, and string() gives "true" rather than "1".
TEST_F(FunctionLibraryEvaluationTest, StringAndBooleanFunctions)
{
    struct Case {
        std::string expression;
        VQXPathResultType type;
        Variant expected;
    };
    const std::vector<Case> cases{
        {"if(boolean-from-string('1'), 'y', 'n')", STRING_TYPE, Variant("y")},
        {"if(boolean-from-string('yes'), 'y', 'n')", STRING_TYPE, Variant("n")},
        {"boolean-from-string('true') = true()", BOOLEAN_TYPE, Variant(true)},
        {"boolean-from-string('false') = false()", BOOLEAN_TYPE, Variant(true)},
        // A boolean result, not a number: it compares with a string as a boolean
        // and converts to text as "true".
        {"boolean-from-string('1') = 'true'", BOOLEAN_TYPE, Variant(true)},
        {"string(boolean-from-string('TRUE'))", STRING_TYPE, Variant("true")},
        {"if(/r/b/v, 'a', 'b')", STRING_TYPE, Variant("a")},
        {"if(/missing, 'a', 'b')", STRING_TYPE, Variant("b")},
        {"if(0, 'a', 'b')", STRING_TYPE, Variant("b")},
        {"if(1, /r/w, 'b')", STRING_TYPE, Variant("text")},
        {"avg(/r/b/v) = sum(/r/b/v) div count(/r/b/v)", BOOLEAN_TYPE, Variant(true)},
        {"string(avg(/r/a/v)) = string(sum(/r/a/v) div count(/r/a/v))", BOOLEAN_TYPE, Variant(true)},
        {"property('version')", STRING_TYPE, Variant("1.0")},
        {"property('in:valid')", STRING_TYPE, Variant("")},
        {"property('foo')", STRING_TYPE, Variant("")},
    };
    // Variant equality checks both type and value, so a number where a string or boolean was
    // expected fails.
    for (const Case& c : cases) EXPECT_EQ(Evaluate(c.expression, c.type), c.expected) << c.expression;
}

// When a library function fails inside an expression, evaluate returns S_FALSE instead of an error
// code and leaves the caller's result unchanged.
TEST_F(FunctionLibraryEvaluationTest, AValueWhereANodeSetIsRequiredFailsTheEvaluation)
{
    for (const char* expression : {"avg('5')", "min(1)", "count-non-empty(true())"}) {
        Variant result("kept");
        EXPECT_EQ(evaluator->evaluate(BStr(expression), nullptr, IdentityOf(document).get(), 0, 1, ANY_TYPE,
                                      &result),
                  S_FALSE)
            << expression;
        EXPECT_EQ(result, Variant("kept")) << expression;
    }
}

TEST_F(FunctionLibraryEvaluationTest, NowIsAValidDateTimeOfThisInstant)
{
    const std::time_t before = std::time(nullptr);
    // STRING_TYPE returns now()'s text, which is parsed back so it can be compared with the clock.
    const Variant text = Evaluate("now()", STRING_TYPE);
    ASSERT_EQ(text.type(), VT_BSTR);
    const double seconds = XFormsDateParser::ParseDateTime(text.asString().view()).secondsSinceEpoch();
    EXPECT_GE(seconds, static_cast<double>(before)) << text.asString().str();
    // The upper bound reads the clock only after evaluation returns, so the whole evaluation lies
    // inside the window.
    EXPECT_LE(seconds, static_cast<double>(std::time(nullptr))) << text.asString().str();
}

}  // namespace
