#include "host/script/IScriptObjectSlot.h"
#include "platform/com/ComObject.h"
#include "platform/com/ErrorInfo.h"
#include "tests/host/script/ScriptEngineFixture.h"

namespace {

// A host object that keeps a slot for its script object, as page elements
// do; its one member "label" reads its label.
class CSlottedObject final : public ComObject<IDispatch, IScriptObjectSlot> {
public:
    explicit CSlottedObject(std::string label) : label_(std::move(label)) {}
    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override
    {
        *id = name == "label" ? 1 : DISPID_UNKNOWN;
        return name == "label" ? S_OK : DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, std::uint16_t, const DispatchArguments&, Variant* result) override
    {
        if (id != 1) return DISP_E_MEMBERNOTFOUND;
        if (result) *result = Variant(label_);
        return S_OK;
    }
    ScriptObjectSlot& scriptObjectSlot() override { return slot_; }

private:
    std::string label_;
    ScriptObjectSlot slot_;
};

// An object of its own that hands out the slot of another object when
// asked for one, as an object that passes on the interfaces it lacks does.
class CSlotLender final : public ComObject<IDispatch> {
public:
    explicit CSlotLender(ComPtr<CSlottedObject> owner) : owner_(std::move(owner)) {}
    HRESULT GetIDsOfNames(const std::string&, DISPID* id) override
    {
        *id = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID, std::uint16_t, const DispatchArguments&, Variant*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }

protected:
    HRESULT QueryOtherInterface(const IID& iid, void** object) override
    {
        return owner_->QueryInterface(iid, object);
    }

private:
    ComPtr<CSlottedObject> owner_;
};

using ScriptValues = ScriptEngineFixture;

// "héllo 😀" in UTF-8: the emoji is one character outside the BMP, two
// UTF-16 code units for script.
constexpr const char* kTextWithEmoji = "h\xC3\xA9llo \xF0\x9F\x98\x80";

TEST_F(ScriptValues, HostValuesReachScript)
{
    const struct {
        Variant value;
        const char* expected;  // typeof value + ':' + value
    } cases[] = {
        {Variant(42), "number:42"},
        {Variant::Short(-7), "number:-7"},
        {Variant(2.5), "number:2.5"},
        {Variant(true), "boolean:true"},
        {Variant(false), "boolean:false"},
        {Variant("plain"), "string:plain"},
        {Variant(kTextWithEmoji), "string:h\xC3\xA9llo \xF0\x9F\x98\x80"},
        {Variant::Null(), "object:null"},
        {Variant(), "undefined:undefined"},
        {Variant::Array({Variant(1), Variant("a")}), "object:1,a"},
    };
    for (const auto& c : cases) {
        window->value = c.value;
        EXPECT_EQ(text("typeof value + ':' + value"), c.expected);
    }
}

TEST_F(ScriptValues, NonBmpTextHasTwoCodeUnitsInScript)
{
    window->value = Variant(kTextWithEmoji);
    EXPECT_EQ(
        text(
            "value.length + ':' + value.charCodeAt(6).toString(16) + ':' + value.charCodeAt(7).toString(16)"),
        "8:d83d:de00");
}

TEST_F(ScriptValues, ScriptValuesReachHost)
{
    const struct {
        const char* code;
        Variant expected;
    } cases[] = {
        {"42", Variant(42)},
        {"-2147483648", Variant(-2147483647 - 1)},
        {"2147483648", Variant(2147483648.0)},
        {"2.5", Variant(2.5)},
        {"-0", Variant(-0.0)},
        {"true", Variant(true)},
        {"false", Variant(false)},
        {"'h\\u00e9llo \\ud83d\\ude00'", Variant(kTextWithEmoji)},
        {"'lone \\ud800'", Variant("lone \xEF\xBF\xBD")},
        {"null", Variant::Null()},
        {"undefined", Variant()},
    };
    for (const auto& c : cases) {
        const Variant value = run(c.code);
        EXPECT_EQ(value.type(), c.expected.type()) << c.code;
        EXPECT_EQ(value, c.expected) << c.code;
    }
}

TEST_F(ScriptValues, TextSurvivesTheRoundTrip)
{
    window->value = Variant(kTextWithEmoji);
    run("value = value + '!'");
    EXPECT_EQ(window->value, Variant(std::string(kTextWithEmoji) + "!"));
}

TEST_F(ScriptValues, ScriptObjectsReachHostByName)
{
    const Variant object = run("({ count: 3, label: 'x', twice: function (n) { return 2 * n; } })");
    ASSERT_EQ(object.type(), VT_DISPATCH);
    Variant result;
    ASSERT_EQ(InvokeByName(object.asDispatch(), "label", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result, Variant("x"));
    ASSERT_EQ(InvokeByName(object.asDispatch(), "TWICE", DISPATCH_METHOD, {Variant(21)}, &result), S_OK);
    EXPECT_EQ(result, Variant(42));
    Variant ignored;
    ASSERT_EQ(InvokeByName(object.asDispatch(), "count", DISPATCH_PROPERTYPUT, {Variant(4)}, &ignored), S_OK);
    ASSERT_EQ(InvokeByName(object.asDispatch(), "count", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result, Variant(4));
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(object.asDispatch()->GetIDsOfNames("missing", &id), DISP_E_UNKNOWNNAME);
}

TEST_F(ScriptValues, ScriptArraysReachHostWithLengthAndIndexes)
{
    const Variant array = run("[10, 20, 30]");
    ASSERT_EQ(array.type(), VT_DISPATCH);
    Variant result;
    ASSERT_EQ(InvokeByName(array.asDispatch(), "length", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result, Variant(3));
    ASSERT_EQ(InvokeByName(array.asDispatch(), "1", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result, Variant(20));
}

TEST_F(ScriptValues, ObjectsKeepTheirIdentityBothWays)
{
    run("var made = {}; value = made");
    EXPECT_EQ(text("value === made"), "true") << "a script object comes back as itself";
    const Variant first = run("made");
    const Variant second = run("made");
    EXPECT_EQ(IdentityOf(ComPtr<IDispatch>(first.asDispatch())),
              IdentityOf(ComPtr<IDispatch>(second.asDispatch())));
    window->value = Variant(ComPtr<IDispatch>(&no));
    EXPECT_EQ(text("value === no"), "true") << "a host object comes back as its script object";
    EXPECT_EQ(run("no").asDispatch(), static_cast<IDispatch*>(&no)) << "and goes to the host as itself";
}

// Every host object script has met stays the same script object, with the
// expandos script gave it, however many it has met and whatever the
// collector freed in between; the handler all of them share is the same one
// throughout.
TEST_F(ScriptValues, HostObjectsStayTheSameScriptObjectsThroughCollection)
{
    for (int i = 0; i < 500; ++i) document.add("e" + std::to_string(i), ComPtr<IDispatch>(&form));
    run("var seen = [];"
        "for (var i = 0; i < 500; ++i) {"
        "  var e = document.getElementById('e' + i); e.mark = i; if (i % 2) seen.push(e);"
        "}");
    run("var garbage = []; for (var i = 0; i < 20000; ++i) garbage.push({n: i}); garbage = null;"
        "Duktape.gc(); Duktape.gc();");
    EXPECT_EQ(text("var same = 0, marked = 0;"
                   "for (var i = 0; i < 500; ++i) {"
                   "  var e = document.getElementById('e' + i);"
                   "  if (e.mark === i) ++marked;"
                   "  if (i % 2 && seen[(i - 1) / 2] === e) ++same;"
                   "}"
                   "marked + ' ' + same"),
              "500 250");
    EXPECT_EQ(text("document.getElementById('e7').innerHTML === undefined"), "false");
}

// An object that keeps its script object in a slot of its own is the same
// script object each time its heap meets it, and a different one, with
// expandos of its own, in another heap; the slot lets go of a heap that
// goes, so a heap made later meets the object afresh. An object that lends
// another's slot is still an object of its own.
TEST_F(ScriptValues, ObjectsWithASlotAreOneScriptObjectPerHeap)
{
    auto slotted = MakeObject<CSlottedObject>("first");
    auto lender = MakeObject<CSlotLender>(slotted);
    window->value = Variant(ComPtr<IDispatch>(slotted));
    run("var kept = value; kept.mark = 'one'");
    EXPECT_EQ(text("value === kept && value.mark + ' ' + value.label"), "one first");

    auto second = std::make_unique<ScriptEngine>(ComPtr<IDispatch>(window));
    const auto secondText = [&](std::string_view code) {
        Variant result;
        EXPECT_EQ(second->execute(code, "second.js", 1, &result), S_OK) << code << ": " << error_info::Take();
        Variant converted;
        result.changeType(VT_BSTR, converted);
        return converted.type() == VT_BSTR ? converted.asString().str() : std::string();
    };
    EXPECT_EQ(secondText("var kept = value; typeof kept.mark + ' ' + kept.label"), "undefined first");
    window->value = Variant(ComPtr<IDispatch>(slotted));
    EXPECT_EQ(secondText("kept.mark = 'two'; value === kept"), "true");
    EXPECT_EQ(text("value === kept && value.mark"), "one");

    engine.reset();
    EXPECT_EQ(secondText("value === kept && value.mark"), "two");
    second.reset();
    engine = std::make_unique<ScriptEngine>(ComPtr<IDispatch>(window));
    EXPECT_EQ(text("var again = value; typeof again.mark + ' ' + again.label + ' ' + (value === again)"),
              "undefined first true");

    window->value = Variant(ComPtr<IDispatch>(lender));
    run("var lent = value");
    window->value = Variant(ComPtr<IDispatch>(slotted));
    EXPECT_EQ(text("(lent !== value) + ' ' + typeof lent.label"), "true undefined");
    EXPECT_EQ(run("lent").asDispatch(), static_cast<IDispatch*>(lender.get()));
}

// A host object keeps the expandos script gives it and only those: a name
// it was never given is absent, reads as undefined and deletes quietly;
// toString falls back to the object's text.
TEST_F(ScriptValues, ExpandosAreAbsentUntilGivenAndGoWhenDeleted)
{
    EXPECT_EQ(text("var e = document.getElementById('no');"
                   "[typeof e.extra, 'extra' in e, delete e.extra, 'innerHTML' in e].join()"),
              "undefined,false,true,true");
    EXPECT_EQ(text("e.extra = 5; [e.extra, 'extra' in e].join()"), "5,true");
    EXPECT_EQ(text("delete e.extra; [typeof e.extra, 'extra' in e].join()"), "undefined,false");
    EXPECT_EQ(text("typeof document.getElementById('group').toString"), "function");
}

}  // namespace
