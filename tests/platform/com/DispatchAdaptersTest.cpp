/*
 * Tests the by-name call layer built from a DispatchTable: each entry maps a member id and name to
 * a getter, a setter or a method of an interface, and InvokeByName converts the script-side
 * Variant arguments to the method's parameter types and converts the result back. GadgetBase
 * implements every IGadget method over a few fields and counts the calls made to scale, pair and
 * reset, so the tests can show that a refused call never reached the method. GadgetMembers builds
 * one static table per class. The dial variants show a member of IDial reached either directly or
 * through a delegated part.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/com/CEnumUnknown.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ErrorInfo.h"

// The typed adapters of the member tables: each argument and result type
// crosses the by-name boundary through one conversion, and a call with the
// wrong arguments is refused before the method runs.
namespace {

// Dark is 7 so that reading shade shows the enum is returned as its integer value, 7.
enum class Shade { Light = 1, Dark = 7 };

// An interface whose members span the parameter types the adapters convert: strings, whole and
// floating numbers, booleans, enums, Variants, objects and enumerators.
struct IGadget : IDispatch {
    // Differs from IDial's iid only in its last byte.
    static constexpr IID iid{0x10000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    using Base = IDispatch;
    virtual HRESULT get_name(BStr* name) = 0;
    virtual HRESULT put_name(const BStr& name) = 0;
    virtual HRESULT get_count(long* count) = 0;
    virtual HRESULT put_count(long count) = 0;
    virtual HRESULT get_ratio(double* ratio) = 0;
    virtual HRESULT get_on(VARIANT_BOOL* on) = 0;
    virtual HRESULT put_on(VARIANT_BOOL on) = 0;
    virtual HRESULT get_shade(Shade* shade) = 0;
    virtual HRESULT get_payload(Variant* payload) = 0;
    virtual HRESULT put_payload(const Variant& payload) = 0;
    virtual HRESULT scale(double factor, int times, double* scaled) = 0;
    virtual HRESULT pair(IGadget* other, IGadget** paired) = 0;
    virtual HRESULT items(IEnumUnknown** items) = 0;
    virtual HRESULT get_partner(IGadget** partner) = 0;
    virtual HRESULT get_itself(IUnknown** itself) = 0;
    virtual HRESULT get_letter(long index, BStr* letter) = 0;
    virtual HRESULT describe(const BStr& what, const Variant* detail, BStr* text) = 0;
    virtual HRESULT reset() = 0;
    virtual HRESULT refuse(BStr* never) = 0;
};

// A member of a second interface that only some gadgets have.
struct IDial : IUnknown {
    static constexpr IID iid{0x10000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
    using Base = IUnknown;
    virtual HRESULT get_position(long* position) = 0;
};

// Shared implementation for every gadget class; Derived is the class whose table is used, and
// Interfaces adds interfaces beyond IGadget.
template <class Derived, class... Interfaces>
class GadgetBase : public DispatchObject<Derived, ComObject<IGadget, Interfaces...>> {
public:
    HRESULT get_name(BStr* name) override { return *name = name_, S_OK; }
    HRESULT put_name(const BStr& name) override { return name_ = name, S_OK; }
    HRESULT get_count(long* count) override { return *count = count_, S_OK; }
    HRESULT put_count(long count) override { return count_ = count, S_OK; }
    HRESULT get_ratio(double* ratio) override { return *ratio = 0.25, S_OK; }
    HRESULT get_on(VARIANT_BOOL* on) override { return *on = on_, S_OK; }
    HRESULT put_on(VARIANT_BOOL on) override { return on_ = on, S_OK; }
    HRESULT get_shade(Shade* shade) override { return *shade = Shade::Dark, S_OK; }
    HRESULT get_payload(Variant* payload) override { return *payload = payload_, S_OK; }
    HRESULT put_payload(const Variant& payload) override { return payload_ = payload, S_OK; }
    HRESULT scale(double factor, int times, double* scaled) override
    {
        // Counted so the tests can prove a refused call never ran.
        ++calls;
        *scaled = factor * times;
        return S_OK;
    }
    HRESULT pair(IGadget* other, IGadget** paired) override
    {
        ++calls;
        *paired = ComPtr<IGadget>(other ? other : this).detach();
        // S_FALSE for a missing argument, which the tests expect to come back from the call
        // unchanged.
        return other ? S_OK : S_FALSE;
    }
    HRESULT items(IEnumUnknown** items) override
    {
        *items = MakeObject<CEnumUnknown>(std::vector<ComPtr<IUnknown>>{}).detach();
        return S_OK;
    }
    HRESULT get_partner(IGadget** partner) override
    {
        *partner = nullptr;
        // Hands out no object with S_FALSE; the adapter still produces a VT_DISPATCH holding null.
        return S_FALSE;
    }
    HRESULT get_itself(IUnknown** itself) override
    {
        *itself = ComPtr<IUnknown>(static_cast<IGadget*>(this)).detach();
        return S_OK;
    }
    HRESULT get_letter(long index, BStr* letter) override
    {
        // With the name "first", indexes 0 to 4 are valid, so 4 gives "t" and 5 gives
        // E_INVALIDARG.
        if (index < 0 || index >= static_cast<long>(name_.length())) return E_INVALIDARG;
        *letter = BStr(name_.str().substr(index, 1));
        return S_OK;
    }
    HRESULT describe(const BStr& what, const Variant* detail, BStr* text) override
    {
        Variant detailText;
        // detail is null when the argument was left out; a given empty Variant is converted to an
        // empty string, giving "box with ".
        if (detail) detail->changeType(VT_BSTR, detailText);
        *text = BStr(what.str() + (detail ? " with " + detailText.asString().str() : " alone"));
        return S_OK;
    }
    HRESULT reset() override
    {
        ++calls;
        return S_OK;
    }
    // Always fails without writing the result, to show that the code and the untouched result pass
    // through.
    HRESULT refuse(BStr*) override { return E_ACCESSDENIED; }

    // Counts calls to scale, pair and reset only.
    int calls = 0;
    // The index and write tests depend on these starting values: "first", 3 and false.
    BStr name_{"first"};
    long count_ = 3;
    VARIANT_BOOL on_ = VARIANT_FALSE;
    Variant payload_;
};

template <class Self>
const DispatchTable<Self>& GadgetMembers()
{
    // Built once per class; ids run from 1 to 17. Names are found without regard to case, as the
    // test that reads "SHADE" shows.
    static const DispatchTable<Self> table{
        {1, "name", dispatch::Property(&IGadget::get_name, &IGadget::put_name)},
        {2, "count", dispatch::Property(&IGadget::get_count, &IGadget::put_count)},
        {3, "ratio", dispatch::Getter(&IGadget::get_ratio)},
        {4, "on", dispatch::Property(&IGadget::get_on, &IGadget::put_on)},
        {5, "shade", dispatch::Getter(&IGadget::get_shade)},
        {6, "payload", dispatch::Property(&IGadget::get_payload, &IGadget::put_payload)},
        {7, "scale", dispatch::Method(&IGadget::scale)},
        {8, "pair", dispatch::Method(&IGadget::pair)},
        {9, "items", dispatch::Method(&IGadget::items)},
        {10, "reset", dispatch::Method(&IGadget::reset)},
        {11, "refuse", dispatch::Method(&IGadget::refuse)},
        {12, "position", dispatch::Getter(&IDial::get_position)},
        {13, "scaleOnce", dispatch::Method(&IGadget::scale, {Variant(1)})},
        {14, "partner", dispatch::Getter(&IGadget::get_partner)},
        {15, "itself", dispatch::Getter(&IGadget::get_itself)},
        {16, "letter", dispatch::Getter(&IGadget::get_letter)},
        {17, "describe", dispatch::Method(&IGadget::describe)},
    };
    return table;
}

class CPlainGadget : public GadgetBase<CPlainGadget> {
public:
    static const DispatchTable<CPlainGadget>& Members() { return GadgetMembers<CPlainGadget>(); }
};

// Implements IDial itself, so position reads 42.
class CDialGadget : public GadgetBase<CDialGadget, IDial> {
public:
    static const DispatchTable<CDialGadget>& Members() { return GadgetMembers<CDialGadget>(); }
    HRESULT get_position(long* position) override { return *position = 42, S_OK; }
};

// A dial held by another object, that the gadget hands out when asked.
class CDialPart : public ComObject<IDial> {
public:
    HRESULT get_position(long* position) override { return *position = 7, S_OK; }
};

class CLinkedGadget : public GadgetBase<CLinkedGadget> {
public:
    static const DispatchTable<CLinkedGadget>& Members() { return GadgetMembers<CLinkedGadget>(); }

protected:
    // Interfaces the gadget does not implement are asked of the part, so IDial, and with it
    // position, is found there.
    HRESULT QueryOtherInterface(const IID& iid, void** object) override
    {
        return part_->QueryInterface(iid, object);
    }

private:
    // Created with the gadget and owned by it for its whole lifetime.
    ComPtr<CDialPart> part_ = MakeObject<CDialPart>();
};

HRESULT Call(IDispatch* object, const std::string& name, std::uint16_t flags, DispatchArguments arguments,
             Variant* result)
{
    // Every test goes through the same by-name entry point a script would use.
    return InvokeByName(object, name, flags, arguments, result);
}

Variant Get(IDispatch* object, const std::string& name)
{
    Variant result;
    // Streams the member name so a failing read says which property it was.
    EXPECT_EQ(S_OK, Call(object, name, DISPATCH_PROPERTYGET, {}, &result)) << name;
    return result;
}

TEST(DispatchAdapters, PropertiesReadEveryValueTypeAsItsVariant)
{
    auto gadget = MakeObject<CPlainGadget>();
    EXPECT_EQ(Variant(BStr("first")), Get(gadget.get(), "name"));
    EXPECT_EQ(Variant(std::int32_t{3}), Get(gadget.get(), "count"));
    EXPECT_EQ(Variant(0.25), Get(gadget.get(), "ratio"));
    EXPECT_EQ(Variant(false), Get(gadget.get(), "on"));
    // Upper case finds the member "shade", and the enum comes back as the integer 7.
    EXPECT_EQ(Variant(std::int32_t{7}), Get(gadget.get(), "SHADE"));
    EXPECT_EQ(VT_EMPTY, Get(gadget.get(), "payload").type());

    // No object is a null object.
    Variant partner;
    // The getter's own S_FALSE passes through rather than being replaced by S_OK.
    EXPECT_EQ(S_FALSE, Call(gadget.get(), "partner", DISPATCH_PROPERTYGET, {}, &partner));
    EXPECT_EQ(VT_DISPATCH, partner.type());
    EXPECT_EQ(nullptr, partner.asDispatch());
}

TEST(DispatchAdapters, PropertyWritesConvertTheValueToTheSetterType)
{
    struct Case {
        const char* name;
        Variant written;
        Variant read;
    };
    // Each row writes to a fresh gadget, then reads the value back. Numbers become whole by
    // truncating toward zero and wrapping modulo 2^32: 4294967297.0 gives 1, 2147483648.0 gives
    // -2147483648, and NaN gives 0.
    const Case cases[] = {
        {"name", Variant(12), Variant(BStr("12"))},
        {"name", Variant(true), Variant(BStr("true"))},
        {"count", Variant("41"), Variant(std::int32_t{41})},
        {"count", Variant(2.0), Variant(std::int32_t{2})},
        // Script's numbers as script makes them whole.
        {"count", Variant(2.9), Variant(std::int32_t{2})},
        {"count", Variant(-2.9), Variant(std::int32_t{-2})},
        {"count", Variant(std::nan("")), Variant(std::int32_t{0})},
        {"count", Variant(4294967297.0), Variant(std::int32_t{1})},
        {"count", Variant(2147483648.0), Variant(std::int32_t{-2147483648})},
        {"on", Variant(1), Variant(true)},
        {"on", Variant("false"), Variant(false)},
        {"payload", Variant::Null(), Variant::Null()},
        // Script's null where a value is expected reads as the empty value.
        {"name", Variant::Null(), Variant(BStr(""))},
        {"count", Variant::Null(), Variant(std::int32_t{0})},
        {"on", Variant::Null(), Variant(false)},
        {"payload", Variant("kept"), Variant("kept")},
    };
    for (const Case& c : cases) {
        // A fresh gadget per row, so a write never leaks into the next check.
        auto gadget = MakeObject<CPlainGadget>();
        EXPECT_EQ(S_OK, Call(gadget.get(), c.name, DISPATCH_PROPERTYPUT, {c.written}, nullptr)) << c.name;
        EXPECT_EQ(c.read, Get(gadget.get(), c.name)) << c.name;
    }
}

TEST(DispatchAdapters, BadWritesAreRefusedAndChangeNothing)
{
    struct Case {
        const char* name;
        DispatchArguments arguments;
        HRESULT expected;
    };
    // Each row writes with bad arguments, then checks that name and count still hold their
    // starting values.
    const Case cases[] = {
        {"count", {Variant("many")}, DISP_E_TYPEMISMATCH},
        {"count", {}, DISP_E_BADPARAMCOUNT},
        // Read-only properties are not written, not even through the getter.
        {"ratio", {Variant(1.0)}, DISP_E_MEMBERNOTFOUND},
        {"shade", {Variant(1)}, DISP_E_MEMBERNOTFOUND},
    };
    for (const Case& c : cases) {
        auto gadget = MakeObject<CPlainGadget>();
        EXPECT_EQ(c.expected, Call(gadget.get(), c.name, DISPATCH_PROPERTYPUT, c.arguments, nullptr))
            << c.name;
        EXPECT_EQ(Variant(BStr("first")), Get(gadget.get(), "name"));
        EXPECT_EQ(Variant(std::int32_t{3}), Get(gadget.get(), "count"));
    }
}

TEST(DispatchAdapters, IndexedPropertiesTakeTheirIndex)
{
    struct Case {
        std::uint16_t flags;
        DispatchArguments arguments;
        HRESULT expected;
        Variant read;
    };
    // The index converts like any other argument, so "4" selects "t". GET combined with METHOD is
    // accepted, and on failure the result keeps "untouched".
    const Case cases[] = {
        {DISPATCH_PROPERTYGET, {Variant(1)}, S_OK, Variant(BStr("i"))},
        {DISPATCH_PROPERTYGET | DISPATCH_METHOD, {Variant("4")}, S_OK, Variant(BStr("t"))},
        {DISPATCH_PROPERTYGET, {Variant(5)}, E_INVALIDARG, Variant("untouched")},
        {DISPATCH_PROPERTYGET, {}, DISP_E_BADPARAMCOUNT, Variant("untouched")},
        {DISPATCH_PROPERTYGET, {Variant("first")}, DISP_E_TYPEMISMATCH, Variant("untouched")},
        {DISPATCH_PROPERTYPUT, {Variant(1), Variant("x")}, DISP_E_MEMBERNOTFOUND, Variant("untouched")},
    };
    for (const Case& c : cases) {
        auto gadget = MakeObject<CPlainGadget>();
        Variant result("untouched");
        EXPECT_EQ(c.expected, Call(gadget.get(), "letter", c.flags, c.arguments, &result));
        EXPECT_EQ(c.read, result);
    }
}

TEST(DispatchAdapters, MethodsTakeTheirArgumentsInOrderAndReturnTheResult)
{
    auto gadget = MakeObject<CPlainGadget>();
    Variant result;
    // The string "1.5" converts to the double parameter: 1.5 * 4.0 = 6.0.
    EXPECT_EQ(S_OK, Call(gadget.get(), "scale", DISPATCH_METHOD, {Variant("1.5"), Variant(4.0)}, &result));
    EXPECT_EQ(Variant(6.0), result);

    auto other = MakeObject<CPlainGadget>();
    EXPECT_EQ(S_OK, Call(gadget.get(), "pair", DISPATCH_METHOD, {Variant(ComPtr<IDispatch>(other.get()))},
                         &result));
    ASSERT_EQ(VT_DISPATCH, result.type());
    // Compares identities, not the interface pointers, since the result may be a different
    // interface of the same object.
    EXPECT_EQ(IdentityOf(other), IdentityOf(result.asDispatch()));

    // No object is an argument too; the method's own answer comes back.
    EXPECT_EQ(S_FALSE, Call(gadget.get(), "pair", DISPATCH_METHOD, {Variant::Null()}, &result));
    EXPECT_EQ(IdentityOf(gadget), IdentityOf(result.asDispatch()));

    // An object without by-name members comes back as its identity.
    EXPECT_EQ(S_OK, Call(gadget.get(), "items", DISPATCH_METHOD, {}, &result));
    ASSERT_EQ(VT_UNKNOWN, result.type());
    EXPECT_TRUE(ComPtr<IUnknown>(result.asUnknown()).query<IEnumUnknown>());
    // A VT_UNKNOWN result holds the object's identity pointer itself.
    EXPECT_EQ(IdentityOf(result.asUnknown()).get(), result.asUnknown());

    // Handed out as a plain object, one with by-name members still has them.
    EXPECT_EQ(S_OK, Call(gadget.get(), "itself", DISPATCH_PROPERTYGET, {}, &result));
    ASSERT_EQ(VT_DISPATCH, result.type());
    EXPECT_EQ(IdentityOf(gadget), IdentityOf(result.asDispatch()));

    EXPECT_EQ(S_OK, Call(gadget.get(), "reset", DISPATCH_METHOD, {}, nullptr));
    // Four counted calls in this test: scale, pair twice and reset.
    EXPECT_EQ(4, gadget->calls);
}

TEST(DispatchAdapters, LeftOutLastArgumentsTakeTheirDefaults)
{
    struct Case {
        DispatchArguments arguments;
        HRESULT expected;
        double scaled;
    };
    // Only the last argument has a default: one argument gives 2.5 * 1 and two give 2.5 * 3 = 7.5,
    // while zero or three arguments are refused and the result stays -1.
    const Case cases[] = {
        {{Variant(2.5)}, S_OK, 2.5},
        {{Variant(2.5), Variant(3)}, S_OK, 7.5},
        {{}, DISP_E_BADPARAMCOUNT, -1},
        {{Variant(2.5), Variant(3), Variant(4)}, DISP_E_BADPARAMCOUNT, -1},
    };
    for (const Case& c : cases) {
        auto gadget = MakeObject<CPlainGadget>();
        Variant result(-1.0);
        EXPECT_EQ(c.expected, Call(gadget.get(), "scaleOnce", DISPATCH_METHOD, c.arguments, &result));
        EXPECT_EQ(Variant(c.scaled), result);
    }
}

TEST(DispatchAdapters, AnOptionalArgumentLeftOutIsNoValue)
{
    struct Case {
        DispatchArguments arguments;
        HRESULT expected;
        Variant described;
    };
    // A left-out optional argument reaches the method as a null pointer, and an explicit empty
    // Variant as a value; too few or too many arguments still fail.
    const Case cases[] = {
        {{Variant("box")}, S_OK, Variant(BStr("box alone"))},
        {{Variant("box"), Variant(3)}, S_OK, Variant(BStr("box with 3"))},
        {{Variant("box"), Variant()}, S_OK, Variant(BStr("box with "))},
        {{}, DISP_E_BADPARAMCOUNT, Variant("untouched")},
        {{Variant("box"), Variant(3), Variant(4)}, DISP_E_BADPARAMCOUNT, Variant("untouched")},
    };
    for (const Case& c : cases) {
        auto gadget = MakeObject<CPlainGadget>();
        Variant result("untouched");
        EXPECT_EQ(c.expected, Call(gadget.get(), "describe", DISPATCH_METHOD, c.arguments, &result));
        EXPECT_EQ(c.described, result);
    }
}

TEST(DispatchAdapters, WrongArgumentsAreRefusedBeforeTheMethodRuns)
{
    struct Case {
        const char* name;
        DispatchArguments arguments;
        HRESULT expected;
    };
    // An object that is not a gadget, so passing it to pair is a type mismatch even though it is
    // an object.
    auto stranger = MakeObject<CEnumUnknown>(std::vector<ComPtr<IUnknown>>{});
    const Case cases[] = {
        {"scale", {Variant(2.0)}, DISP_E_BADPARAMCOUNT},
        {"scale", {Variant(2.0), Variant(1), Variant(1)}, DISP_E_BADPARAMCOUNT},
        {"scale", {Variant("two"), Variant(1)}, DISP_E_TYPEMISMATCH},
        {"scale", {Variant(2.0), Variant("once")}, DISP_E_TYPEMISMATCH},
        {"pair", {}, DISP_E_BADPARAMCOUNT},
        {"pair", {Variant("a gadget")}, DISP_E_TYPEMISMATCH},
        {"pair", {Variant(ComPtr<IUnknown>(stranger.get()))}, DISP_E_TYPEMISMATCH},
        {"reset", {Variant(1)}, DISP_E_BADPARAMCOUNT},
    };
    for (const Case& c : cases) {
        auto gadget = MakeObject<CPlainGadget>();
        Variant result("untouched");
        EXPECT_EQ(c.expected, Call(gadget.get(), c.name, DISPATCH_METHOD, c.arguments, &result)) << c.name;
        EXPECT_EQ(Variant("untouched"), result) << c.name;
        // Zero calls proves each refusal happened before the method body.
        EXPECT_EQ(0, gadget->calls) << c.name;
    }
}

TEST(DispatchAdapters, ARefusedCallSaysWhichArgumentIsWrong)
{
    struct Case {
        const char* name;
        std::uint16_t flags;
        DispatchArguments arguments;
        std::string message;
    };
    // Arguments are numbered from 1, and a property write reports "The value" instead of an
    // argument number.
    const Case cases[] = {
        {"scale", DISPATCH_METHOD, {Variant(2.0), Variant("once")}, "Argument 2 is not a whole number"},
        {"scale", DISPATCH_METHOD, {Variant("twice"), Variant(1)}, "Argument 1 is not a number"},
        {"pair", DISPATCH_METHOD, {Variant(true)}, "Argument 1 is not an object of the right kind"},
        {"scale", DISPATCH_METHOD, {Variant(2.0)}, "Wrong number of arguments (1 given)"},
        {"count", DISPATCH_PROPERTYPUT, {Variant("many")}, "The value is not a whole number"},
    };
    for (const Case& c : cases) {
        auto gadget = MakeObject<CPlainGadget>();
        // Cleared first so Take returns only the message set by this row's call.
        error_info::Clear();
        EXPECT_TRUE(FAILED(Call(gadget.get(), c.name, c.flags, c.arguments, nullptr))) << c.message;
        EXPECT_EQ(c.message, error_info::Take());
    }
}

TEST(DispatchAdapters, AFailedCallPassesItsCodeOnAndLeavesTheResult)
{
    auto gadget = MakeObject<CPlainGadget>();
    Variant result("untouched");
    // The method's own failure code is returned unchanged.
    EXPECT_EQ(E_ACCESSDENIED, Call(gadget.get(), "refuse", DISPATCH_METHOD, {}, &result));
    EXPECT_EQ(Variant("untouched"), result);
}

TEST(DispatchAdapters, MethodsAreNotReadAsProperties)
{
    auto gadget = MakeObject<CPlainGadget>();
    Variant result;
    // A method entry does not answer a property read, and reset does not run.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Call(gadget.get(), "reset", DISPATCH_PROPERTYGET, {}, &result));
    EXPECT_EQ(0, gadget->calls);
}

TEST(DispatchAdapters, MembersOfAnotherInterfaceExistOnlyWhereItIs)
{
    auto dial = MakeObject<CDialGadget>();
    EXPECT_EQ(Variant(std::int32_t{42}), Get(dial.get(), "position"));
    auto linked = MakeObject<CLinkedGadget>();
    // Found through the delegated part, so this is the part's 7 and not the dial gadget's 42.
    EXPECT_EQ(Variant(std::int32_t{7}), Get(linked.get(), "position"));

    auto plain = MakeObject<CPlainGadget>();
    Variant result;
    // The entry exists in the plain gadget's table too, but the object lacks IDial, so the member
    // is not found.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Call(plain.get(), "position", DISPATCH_PROPERTYGET, {}, &result));
}

}  // namespace
