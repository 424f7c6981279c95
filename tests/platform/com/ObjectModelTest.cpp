/*
 * Tests the COM-style object model: interface queries and identity, reference-counted lifetime,
 * dispatch by name through a static member table, the enumerator, the class table, and the value
 * types Guid, BStr and Variant. It also covers locale-independent number text and the stored error
 * description. CSample implements two interface chains and a two-entry dispatch table. The global
 * liveObjects counter, raised in its constructor and lowered in its destructor, shows when an
 * object's last reference is gone.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/com/CEnumUnknown.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"
#include "platform/text/NumberText.h"

namespace {

// Each test interface names its parent in Base; the first test shows that listing only IFirstMore
// in ComObject still lets IFirst be queried.
struct IFirst : IUnknown {
    static constexpr IID iid{0x10000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    using Base = IUnknown;
    virtual int first() = 0;
};

struct IFirstMore : IFirst {
    static constexpr IID iid{0x10000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
    using Base = IFirst;
    virtual int more() = 0;
};

struct ISecond : IDispatch {
    static constexpr IID iid{0x10000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 3}};
    using Base = IDispatch;
};

// Lifetime tests compare this with exact values, so an object leaked by one test would shift what
// later tests see.
int liveObjects = 0;

class CSample : public DispatchObject<CSample, ComObject<IFirstMore, ISecond>> {
public:
    CSample() { ++liveObjects; }
    ~CSample() override { --liveObjects; }
    int first() override { return 1; }
    int more() override { return 2; }

    static const DispatchTable<CSample>& Members()
    {
        // Built once on first call and shared by every CSample. Only Twice is marked as a method,
        // so a call flagged solely as a property get fails on it without running the handler.
        static const DispatchTable<CSample> table{
            {1, "Twice",
             [](CSample&, std::uint16_t, const DispatchArguments& arguments, Variant* result) {
                 Variant number;
                 // The size check comes first, so arguments[0] is never read from an empty list;
                 // text converts too, so "2.5" doubles to 5.0.
                 if (arguments.size() != 1 || FAILED(arguments[0].changeType(VT_R8, number)))
                     return DISP_E_TYPEMISMATCH;
                 *result = Variant(number.asDouble() * 2);
                 return S_OK;
             },
             DispatchMemberKind::Method},
            {2, "value",
             [](CSample& self, std::uint16_t flags, const DispatchArguments& arguments, Variant* result) {
                 // A put may pass a null result, as the dispatch test does, so only the get branch
                 // writes through it.
                 if (flags & DISPATCH_PROPERTYPUT) {
                     self.value = arguments.at(0);
                     return S_OK;
                 }
                 *result = self.value;
                 return S_OK;
             }},
        };
        return table;
    }

    Variant value;
};

TEST(ObjectModel, QueryAnswersForListedInterfacesAndTheirBases)
{
    auto sample = MakeObject<CSample>();
    EXPECT_TRUE(sample.query<IFirst>());
    EXPECT_TRUE(sample.query<IFirstMore>());
    EXPECT_TRUE(sample.query<ISecond>());
    EXPECT_TRUE(sample.query<IDispatch>());
    EXPECT_FALSE(sample.query<IEnumUnknown>());
}

TEST(ObjectModel, IdentityIsTheSameUnknownFromEveryInterface)
{
    auto sample = MakeObject<CSample>();
    ComPtr<IFirst> first = sample.query<IFirst>();
    ComPtr<ISecond> second = sample.query<ISecond>();
    // IdentityOf reduces any interface to the object's IUnknown: equal for two interfaces of one
    // object, different for a second object.
    EXPECT_EQ(IdentityOf(first), IdentityOf(second));
    EXPECT_NE(IdentityOf(first), IdentityOf(MakeObject<CSample>().query<IFirst>()));
}

TEST(ObjectModel, LastReleaseDestroysTheObject)
{
    {
        auto sample = MakeObject<CSample>();
        ComPtr<ISecond> kept = sample.query<ISecond>();
        // Drops only the creator's reference; kept holds the object alive until the block ends.
        sample.reset();
        EXPECT_EQ(liveObjects, 1);
    }
    EXPECT_EQ(liveObjects, 0);
}

TEST(ObjectModel, DispatchMatchesNamesWithoutRegardToCase)
{
    auto sample = MakeObject<CSample>();
    ComPtr<IDispatch> dispatch = sample.query<IDispatch>();
    Variant result;
    ASSERT_EQ(InvokeByName(dispatch.get(), "twice", DISPATCH_METHOD, {Variant("2.5")}, &result), S_OK);
    EXPECT_EQ(result, Variant(5.0));
    ASSERT_EQ(InvokeByName(dispatch.get(), "VALUE", DISPATCH_PROPERTYPUT, {Variant(7)}, nullptr), S_OK);
    ASSERT_EQ(InvokeByName(dispatch.get(), "Value", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result, Variant(7));
    EXPECT_EQ(InvokeByName(dispatch.get(), "missing", DISPATCH_METHOD, {}, &result), DISP_E_UNKNOWNNAME);
}

TEST(ObjectModel, AMethodAskedForAsAPropertyAnswersMemberNotFoundWithoutRunning)
{
    auto sample = MakeObject<CSample>();
    ComPtr<IDispatch> dispatch = sample.query<IDispatch>();
    Variant result("untouched");
    // result keeping "untouched" shows the handler never ran; adding the method flag lets the same
    // call through, and 1 doubled comes back as the double 2.0.
    EXPECT_EQ(InvokeByName(dispatch.get(), "Twice", DISPATCH_PROPERTYGET, {Variant(1)}, &result),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(result, Variant("untouched"));
    ASSERT_EQ(
        InvokeByName(dispatch.get(), "Twice", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {Variant(1)}, &result),
        S_OK);
    EXPECT_EQ(result, Variant(2.0));
}

TEST(ObjectModel, EnumeratorKeepsItsOwnSnapshot)
{
    std::vector<ComPtr<IUnknown>> items{IdentityOf(MakeObject<CSample>().query<IFirst>())};
    auto enumerator = MakeObject<CEnumUnknown>(items);
    items.clear();
    EXPECT_EQ(liveObjects, 1);
    IUnknown* out[2] = {};
    ULONG fetched = 0;
    // Two items are asked for with one left, so the call gives S_FALSE and fetched 1. The item
    // handed out carries its own reference, released on the next line, before dropping the
    // enumerator can bring the count to zero.
    EXPECT_EQ(enumerator->Next(2, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    out[0]->Release();
    enumerator.reset();
    EXPECT_EQ(liveObjects, 0);
}

TEST(ObjectModel, ClassTableCreatesByProgIdAndClassId)
{
    const CLSID clsid{0x10000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    class_table::Register(clsid, {"Test.Sample.1", "Test.Sample"}, class_table::CreatorOf<CSample>());
    ComPtr<IFirst> byName;
    // "test.sample" finds "Test.Sample", so program ids match without regard to case.
    EXPECT_EQ(CreateInstance("test.sample", byName), S_OK);
    EXPECT_EQ(byName->first(), 1);
    ComPtr<IFirst> byId;
    EXPECT_EQ(CreateInstance(clsid.toString(), byId), S_OK);
    ComPtr<IFirst> unknown;
    EXPECT_EQ(CreateInstance("No.Such.Class", unknown), CO_E_CLASSSTRING);
    // The failed lookup leaves a description, which Take reads and clears; Unregister then undoes
    // the registration for later tests.
    EXPECT_NE(error_info::Take(), "");
    class_table::Unregister(clsid);
}

TEST(Guid, ParsesAndFormatsBothWays)
{
    auto guid = Guid::parse("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}");
    ASSERT_TRUE(guid);
    EXPECT_EQ(guid->toString(), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    EXPECT_EQ(Guid::parse("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"), guid);
    // Rejected: first the last group is one digit short, then a separator is not a hyphen.
    EXPECT_FALSE(Guid::parse("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}"));
    EXPECT_FALSE(Guid::parse("{0A1B2C3D+4E5F-6071-8293-A4B5C6D7E8F9}"));
}

TEST(BStr, NullAndEmptyDiffer)
{
    EXPECT_TRUE(BStr().isNull());
    EXPECT_FALSE(BStr("").isNull());
    // Null and empty compare unequal, though str() gives "" for both.
    EXPECT_FALSE(BStr() == BStr(""));
    EXPECT_EQ(BStr().str(), "");
}

TEST(BStr, AssignMakesANonNullString)
{
    BStr text;
    text.assign("");
    EXPECT_EQ(text, BStr(""));
    text.assign("a longer text than fits inline");
    text.assign("short");
    EXPECT_EQ(text, BStr("short"));
}

struct ConversionCase {
    Variant from;
    VarType to;
    HRESULT expected;
    Variant result;
};

TEST(Variant, ChangeTypeTable)
{
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    // Worked rows: -0.0 prints as "0", and 1e21 prints every digit with no exponent. Surrounding
    // spaces are skipped when parsing, but a decimal comma is not accepted. String to VT_I4 rounds
    // halves to even (2.5 to 2, 3.5 to 4), and 1e12 does not fit VT_I4. Any nonzero number, 0.5 or
    // -1, becomes true.
    const std::vector<ConversionCase> cases{
        {Variant(2.5), VT_BSTR, S_OK, Variant("2.5")},
        {Variant(3.0), VT_BSTR, S_OK, Variant("3")},
        {Variant(-0.0), VT_BSTR, S_OK, Variant("0")},
        {Variant(1e21), VT_BSTR, S_OK, Variant("1000000000000000000000")},
        {Variant(0.1), VT_BSTR, S_OK, Variant("0.1")},
        {Variant(notANumber), VT_BSTR, S_OK, Variant("NaN")},
        {Variant(-1.0 / 0.0), VT_BSTR, S_OK, Variant("-Infinity")},
        {Variant(true), VT_BSTR, S_OK, Variant("true")},
        {Variant(42), VT_BSTR, S_OK, Variant("42")},
        {Variant(), VT_BSTR, S_OK, Variant("")},
        {Variant::Null(), VT_BSTR, DISP_E_TYPEMISMATCH, Variant()},
        {Variant(" 1.5 "), VT_R8, S_OK, Variant(1.5)},
        {Variant("1,5"), VT_R8, DISP_E_TYPEMISMATCH, Variant()},
        {Variant("2.5"), VT_I4, S_OK, Variant(2)},
        {Variant("3.5"), VT_I4, S_OK, Variant(4)},
        {Variant(1e12), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        {Variant("false"), VT_BOOL, S_OK, Variant(false)},
        {Variant(0.5), VT_BOOL, S_OK, Variant(true)},
        {Variant::Short(-1), VT_BOOL, S_OK, Variant(true)},
    };
    for (const ConversionCase& c : cases) {
        Variant out;
        EXPECT_EQ(c.from.changeType(c.to, out), c.expected) << "to type " << c.to;
        if (c.expected == S_OK) {
            EXPECT_EQ(out, c.result) << "to type " << c.to;
        }
    }
}

TEST(Variant, BooleansAreNormalisedToTheSixteenBitTrue)
{
    EXPECT_EQ(Variant(true).asVariantBool(), VARIANT_TRUE);
    EXPECT_EQ(ToVariantBool(true), -1);
    EXPECT_EQ(Variant(false).asVariantBool(), VARIANT_FALSE);
}

TEST(NumberText, ConversionsIgnoreTheProcessLocale)
{
    // A locale whose decimal separator is "," must change nothing.
    const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "da_DK.UTF-8"};
    bool switched = false;
    // setlocale returns null for a locale that is not installed and keeps the current one; the ||
    // stops at the first name that works.
    for (const char* name : commaLocales) switched = switched || std::setlocale(LC_ALL, name) != nullptr;
    if (!switched) GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(number_text::FormatNumber(2.5), "2.5");
    EXPECT_EQ(number_text::ParseXPathNumber(" 2.5 "), 2.5);
    EXPECT_EQ(number_text::ParseDecimal("1.25e1"), 12.5);
    Variant text;
    EXPECT_EQ(Variant(0.75).changeType(VT_BSTR, text), S_OK);
    EXPECT_EQ(text, Variant("0.75"));
    std::setlocale(LC_ALL, "C");
}

TEST(NumberText, XPathNumberRules)
{
    // Digits may be missing on either side of the point, but exponents, a plus sign, hex, named
    // infinities, a space after the minus and empty or blank text all give NaN.
    EXPECT_EQ(number_text::ParseXPathNumber("-12.5"), -12.5);
    EXPECT_EQ(number_text::ParseXPathNumber(".5"), 0.5);
    EXPECT_EQ(number_text::ParseXPathNumber("5."), 5.0);
    for (const char* text : {"", " ", "1e3", "+1", "1.2.3", "0x10", "inf", "- 1"})
        EXPECT_TRUE(std::isnan(number_text::ParseXPathNumber(text))) << text;
    EXPECT_EQ(number_text::FormatNumber(123456789012.0), "123456789012");
    EXPECT_EQ(number_text::FormatNumber(0.000001), "0.000001");
}

TEST(ErrorInfo, TakeClearsTheDescription)
{
    // Peek reads the description without clearing it, while Take reads and clears it, so a second
    // Take gives the empty string.
    EXPECT_EQ(error_info::Fail(E_FAIL, "broken"), E_FAIL);
    EXPECT_EQ(error_info::Peek(), "broken");
    EXPECT_EQ(error_info::Take(), "broken");
    EXPECT_EQ(error_info::Take(), "");
}

}  // namespace
