#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/ErrorInfo.h"
#include "platform/com/IDispatch.h"
#include "platform/text/AsciiCase.h"

// Whether a member is a property (read, and perhaps written) or a method.
// A method asked for as a property alone (DISPATCH_PROPERTYGET without
// DISPATCH_METHOD) answers DISP_E_MEMBERNOTFOUND without running, as a dual
// interface does; page script reads that as "this member is a function".
enum class DispatchMemberKind { Property, Method };

// Typed adapters: a table member names the interface method itself and the
// adapter moves the values between the by-name call and the method,
//   {8, "parentNode", dispatch::Getter(&IXMLDOMNode::get_parentNode)},
//   {2, "nodeValue", dispatch::Property(&IXMLDOMNode::get_nodeValue, &IXMLDOMNode::put_nodeValue)},
//   {18, "appendChild", dispatch::Method(&IXMLDOMNode::appendChild)},
// A method's parameters are its arguments, first argument first; a last
// pointer parameter that is not an interface (`BStr*`, `long*`, `I**`) is its
// result. A pointer to a const value (`const Variant*`) is an argument the
// caller may leave out, and `Method(&f, {defaults})` gives the last arguments
// values for when they are left out. Wrong argument counts give
// DISP_E_BADPARAMCOUNT, arguments without a conversion DISP_E_TYPEMISMATCH,
// both with a description; a result is written only when the call succeeds,
// and the method's own result code is passed on unchanged.
namespace dispatch {

template <class T>
inline constexpr bool IsInterface = std::is_base_of_v<IUnknown, T>;

// How a value of type T travels in a Variant: FromVariant converts an
// argument, ToVariant a result.
template <class T>
struct Conversion;

namespace detail {

// ECMAScript's ToInt32.
inline std::int32_t ToInt32(double number)
{
    if (!std::isfinite(number)) return 0;
    constexpr double kTwo32 = 4294967296.0;
    double wrapped = std::fmod(std::trunc(number), kTwo32);
    if (wrapped < 0) wrapped += kTwo32;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wrapped));
}

// VariantChangeType into `type`, then `read` takes the value from the result.
// Page script passes null where it means "nothing" (alert(null),
// setTimeout(f, null)): a null argument reads as an empty one, the type's
// empty text, zero or false, as it always has.
template <class Read>
HRESULT ChangeType(const Variant& value, VarType type, Read read)
{
    Variant converted;
    HRESULT hr = (value.type() == VT_NULL ? Variant() : value).changeType(type, converted);
    if (SUCCEEDED(hr)) read(converted);
    return hr;
}

}  // namespace detail

template <>
struct Conversion<Variant> {
    static constexpr const char* expected = "any value";
    static HRESULT FromVariant(const Variant& value, Variant& out)
    {
        out = value;
        return S_OK;
    }
    static Variant ToVariant(Variant value) { return value; }
};

template <>
struct Conversion<BStr> {
    static constexpr const char* expected = "a string";
    static HRESULT FromVariant(const Variant& value, BStr& out)
    {
        return detail::ChangeType(value, VT_BSTR, [&](const Variant& text) { out = text.asString(); });
    }
    static Variant ToVariant(BStr value) { return Variant(std::move(value)); }
};

// The 16-bit boolean of the interfaces (the same type as a 16-bit integer,
// which no member uses).
template <>
struct Conversion<VARIANT_BOOL> {
    static constexpr const char* expected = "a boolean";
    static HRESULT FromVariant(const Variant& value, VARIANT_BOOL& out)
    {
        return detail::ChangeType(value, VT_BOOL, [&](const Variant& flag) { out = flag.asVariantBool(); });
    }
    static Variant ToVariant(VARIANT_BOOL value) { return Variant(value != VARIANT_FALSE); }
};

template <>
struct Conversion<bool> {
    static constexpr const char* expected = "a boolean";
    static HRESULT FromVariant(const Variant& value, bool& out)
    {
        return detail::ChangeType(value, VT_BOOL, [&](const Variant& flag) { out = flag.asBool(); });
    }
    static Variant ToVariant(bool value) { return Variant(value); }
};

// Integers and enumerations travel as VT_I4.
template <class T>
requires((std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, VARIANT_BOOL>) ||
         std::is_enum_v<T>) struct Conversion<T> {
    static constexpr const char* expected = "a whole number";
    static HRESULT FromVariant(const Variant& value, T& out)
    {
        // Script's numbers become whole numbers as script itself makes them
        // (ToInt32): NaN and the infinities are 0, fractions are cut off,
        // and what lies beyond 32 bits wraps around.
        if (value.type() == VT_R8) {
            out = static_cast<T>(detail::ToInt32(value.asDouble()));
            return S_OK;
        }
        return detail::ChangeType(value, VT_I4,
                                  [&](const Variant& number) { out = static_cast<T>(number.asInt()); });
    }
    static Variant ToVariant(T value) { return Variant(static_cast<std::int32_t>(value)); }
};

template <class T>
requires std::is_floating_point_v<T>
struct Conversion<T> {
    static constexpr const char* expected = "a number";
    static HRESULT FromVariant(const Variant& value, T& out)
    {
        return detail::ChangeType(value, VT_R8,
                                  [&](const Variant& number) { out = static_cast<T>(number.asDouble()); });
    }
    static Variant ToVariant(T value) { return Variant(static_cast<double>(value)); }
};

// An object argument: VT_DISPATCH or VT_UNKNOWN answering for I, or an
// empty, null or omitted (VT_ERROR) value for no object. An object result
// with by-name members (one that answers for IDispatch) is VT_DISPATCH, any
// other its identity as VT_UNKNOWN; no object is a null object, VT_DISPATCH
// where the member hands out objects with by-name members, else VT_UNKNOWN.
template <class I>
requires IsInterface<I>
struct Conversion<ComPtr<I>> {
    static constexpr const char* expected = "an object of the right kind";
    static HRESULT FromVariant(const Variant& value, ComPtr<I>& out)
    {
        out.reset();
        IUnknown* object = nullptr;
        switch (value.type()) {
            case VT_EMPTY:
            case VT_NULL:
            case VT_ERROR:
                return S_OK;
            case VT_DISPATCH:
                object = value.asDispatch();
                break;
            case VT_UNKNOWN:
                object = value.asUnknown();
                break;
            default:
                return DISP_E_TYPEMISMATCH;
        }
        if (object && FAILED(object->QueryInterface(I::iid, out.putVoid()))) return DISP_E_TYPEMISMATCH;
        return S_OK;
    }
    static Variant ToVariant(const ComPtr<I>& value)
    {
        if constexpr (std::is_convertible_v<I*, IDispatch*>) {
            return Variant(ComPtr<IDispatch>(value.get()));
        } else {
            if (ComPtr<IDispatch> byName = value.template query<IDispatch>()) return Variant(byName);
            return Variant(IdentityOf(value));  // null for no object
        }
    }
};

// A value that a caller may leave out.
template <class T>
struct Conversion<std::optional<T>> {
    static constexpr const char* expected = Conversion<T>::expected;
    static HRESULT FromVariant(const Variant& value, std::optional<T>& out)
    {
        T converted{};
        HRESULT hr = Conversion<T>::FromVariant(value, converted);
        if (SUCCEEDED(hr)) out = std::move(converted);
        return hr;
    }
};

// How a method's parameter is filled: an input from an argument (by value,
// by const reference, or an interface pointer), an optional input (a pointer
// to a const value, null when the caller leaves it out), or the result slot.
template <class P>
struct Parameter {
    using Stored = std::remove_cvref_t<P>;
    static constexpr bool output = false;
    static constexpr bool optional = false;
    static const Stored& pass(Stored& value) { return value; }
};

template <class I>
requires IsInterface<I>
struct Parameter<I*> {
    using Stored = ComPtr<I>;
    static constexpr bool output = false;
    static constexpr bool optional = false;
    static I* pass(Stored& value) { return value.get(); }
};

template <class T>
requires(!IsInterface<T>) struct Parameter<T*> {
    using Stored = T;
    static constexpr bool output = true;
    static constexpr bool optional = false;
    static T* pass(Stored& value) { return &value; }
};

template <class T>
requires(!IsInterface<T>) struct Parameter<const T*> {
    using Stored = std::optional<T>;
    static constexpr bool output = false;
    static constexpr bool optional = true;
    static const T* pass(Stored& value) { return value ? &*value : nullptr; }
};

template <class I>
requires IsInterface<I>
struct Parameter<I**> {
    using Stored = ComPtr<I>;
    static constexpr bool output = true;
    static constexpr bool optional = false;
    static I** pass(Stored& value) { return value.put(); }
};

template <class C>
using Call =
    std::function<HRESULT(C& self, std::uint16_t flags, const DispatchArguments& arguments, Variant* result)>;

// A member bound to a method of C; a table takes it for any class that is,
// or answers for, C.
template <class C>
struct Binding {
    Call<C> call;
    DispatchMemberKind kind = DispatchMemberKind::Property;
};

namespace detail {

template <class... P>
constexpr bool LastIsOutput()
{
    if constexpr (sizeof...(P) == 0)
        return false;
    else
        return Parameter<std::tuple_element_t<sizeof...(P) - 1, std::tuple<P...>>>::output;
}

template <class... P>
constexpr std::size_t InputCount()
{
    return sizeof...(P) - (LastIsOutput<P...>() ? 1 : 0);
}

template <class... P>
constexpr bool OnlyLastIsOutput()
{
    constexpr bool outputs[] = {Parameter<P>::output..., false};
    for (std::size_t i = 0; i < InputCount<P...>(); ++i)
        if (outputs[i]) return false;
    return true;
}

template <std::size_t K, class P, class Stored>
HRESULT ConvertArgument(const DispatchArguments& arguments, Stored& stored, HRESULT hr)
{
    if constexpr (Parameter<P>::output)
        return hr;
    else if (FAILED(hr) || K >= arguments.size())  // an optional argument left out
        return hr;
    else if (HRESULT converted = Conversion<Stored>::FromVariant(arguments[K], stored); FAILED(converted))
        return error_info::Fail(
            converted, "Argument " + std::to_string(K + 1) + " is not " + Conversion<Stored>::expected);
    else
        return S_OK;
}

// Converts the arguments, calls the method and converts its result.
template <class C, class Function, class... P, std::size_t... K>
HRESULT Invoke(C& self, Function function, const DispatchArguments& given, const DispatchArguments& defaults,
               Variant* result, std::index_sequence<K...>)
{
    static_assert(OnlyLastIsOutput<P...>(), "only the last parameter of a by-name member may be its result");
    constexpr std::size_t inputs = InputCount<P...>();
    constexpr bool optional[] = {Parameter<P>::optional..., false};
    const auto wrongCount = [&given] {
        return error_info::Fail(DISP_E_BADPARAMCOUNT,
                                "Wrong number of arguments (" + std::to_string(given.size()) + " given)");
    };
    if (given.size() > inputs) return wrongCount();
    // Left-out last arguments take their defaults; optional ones may stay out.
    DispatchArguments completed;
    if (given.size() < inputs) {
        completed = given;
        const std::size_t firstDefault = inputs - std::min(defaults.size(), inputs);
        for (std::size_t k = given.size(); k < inputs; ++k) {
            if (k >= firstDefault && completed.size() == k)
                completed.push_back(defaults[defaults.size() - (inputs - k)]);
            else if (!optional[k] || k >= firstDefault)
                return wrongCount();
        }
    }
    const DispatchArguments& arguments = given.size() < inputs ? completed : given;
    std::tuple<typename Parameter<P>::Stored...> values;
    HRESULT hr = S_OK;
    ((hr = ConvertArgument<K, P>(arguments, std::get<K>(values), hr)), ...);
    if (FAILED(hr)) return hr;
    hr = (self.*function)(Parameter<P>::pass(std::get<K>(values))...);
    if constexpr (LastIsOutput<P...>()) {
        constexpr std::size_t last = sizeof...(P) - 1;
        using Result = std::tuple_element_t<last, std::tuple<typename Parameter<P>::Stored...>>;
        if (result && SUCCEEDED(hr))
            *result = Conversion<Result>::ToVariant(std::move(std::get<last>(values)));
    }
    return hr;
}

template <class C, class Function, class... P>
Call<C> Bind(Function function, DispatchArguments defaults)
{
    return [function, defaults = std::move(defaults)](C& self, std::uint16_t,
                                                      const DispatchArguments& arguments, Variant* result) {
        return Invoke<C, Function, P...>(self, function, arguments, defaults, result,
                                         std::index_sequence_for<P...>{});
    };
}

// The read of a property that is also written: the getter, whatever
// arguments come with it.
template <class C, class T, class Function>
HRESULT Get(C& self, Function get, Variant* result)
{
    typename Parameter<T*>::Stored value{};
    HRESULT hr = (self.*get)(Parameter<T*>::pass(value));
    if (result && SUCCEEDED(hr))
        *result = Conversion<typename Parameter<T*>::Stored>::ToVariant(std::move(value));
    return hr;
}

}  // namespace detail

// A method call: every parameter but the result is an argument. `defaults`
// are the values of the last arguments when a caller leaves them out.
template <class C, class... P>
Binding<C> Method(HRESULT (C::*method)(P...), DispatchArguments defaults = {})
{
    return {detail::Bind<C, decltype(method), P...>(method, std::move(defaults)), DispatchMemberKind::Method};
}

template <class C, class... P>
Binding<C> Method(HRESULT (C::*method)(P...) const, DispatchArguments defaults = {})
{
    return {detail::Bind<C, decltype(method), P...>(method, std::move(defaults)), DispatchMemberKind::Method};
}

// A read-only property, perhaps with an index (`get_item(long, IXMLDOMNode**)`);
// writing it answers DISP_E_MEMBERNOTFOUND.
template <class C, class... P>
Binding<C> Getter(HRESULT (C::*get)(P...))
{
    static_assert(detail::LastIsOutput<P...>(), "a property getter ends with its result");
    return {
        [call = detail::Bind<C, decltype(get), P...>(get, {})](
            C& self, std::uint16_t flags, const DispatchArguments& arguments, Variant* result) -> HRESULT {
            if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) return DISP_E_MEMBERNOTFOUND;
            return call(self, flags, arguments, result);
        },
        DispatchMemberKind::Property};
}

// A property read and written: the put takes the first argument.
template <class C, class T, class V>
Binding<C> Property(HRESULT (C::*get)(T*), HRESULT (C::*put)(V))
{
    return {[get, put](C& self, std::uint16_t flags, const DispatchArguments& arguments,
                       Variant* result) -> HRESULT {
                if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
                    if (arguments.empty()) return DISP_E_BADPARAMCOUNT;
                    typename Parameter<V>::Stored value{};
                    using Stored = typename Parameter<V>::Stored;
                    if (HRESULT hr = Conversion<Stored>::FromVariant(arguments[0], value); FAILED(hr))
                        return error_info::Fail(
                            hr, std::string("The value is not ") + Conversion<Stored>::expected);
                    return (self.*put)(Parameter<V>::pass(value));
                }
                return detail::Get<C, T>(self, get, result);
            },
            DispatchMemberKind::Property};
}

}  // namespace dispatch

// The member table of a class reachable by name. Each member has a fixed
// dispatch id, a name matched without regard to case, and a handler that
// runs on the object for a method call, a property get or a property put.
template <class Object>
class DispatchTable {
public:
    using Handler = std::function<HRESULT(Object& self, std::uint16_t flags,
                                          const DispatchArguments& arguments, Variant* result)>;
    struct Member {
        Member(DISPID id, std::string name, Handler handler,
               DispatchMemberKind kind = DispatchMemberKind::Property)
            : id(id), name(std::move(name)), handler(std::move(handler)), kind(kind)
        {
        }
        // A member bound by an adapter. A member of another interface of
        // the object is looked up on it; an object without that interface
        // does not have the member.
        template <class C>
        Member(DISPID id, std::string name, dispatch::Binding<C> binding)
            : id(id), name(std::move(name)), kind(binding.kind)
        {
            if constexpr (std::is_base_of_v<C, Object>) {
                handler = std::move(binding.call);
            } else {
                handler = [call = std::move(binding.call)](Object& self, std::uint16_t flags,
                                                           const DispatchArguments& arguments,
                                                           Variant* result) -> HRESULT {
                    ComPtr<C> specific = ComPtr<Object>(&self).template query<C>();
                    if (!specific) return DISP_E_MEMBERNOTFOUND;
                    return call(*specific, flags, arguments, result);
                };
            }
        }

        DISPID id;
        std::string name;
        Handler handler;
        DispatchMemberKind kind = DispatchMemberKind::Property;
    };

    DispatchTable(std::initializer_list<Member> members) : members_(members) {}
    // Members gathered from several lists (a base class's and its own).
    explicit DispatchTable(std::vector<Member> members) : members_(std::move(members)) {}

    HRESULT idOfName(std::string_view name, DISPID* id) const
    {
        if (!id) return E_POINTER;
        for (const Member& member : members_) {
            if (AsciiCase::equalIgnoringCase(member.name, name)) {
                *id = member.id;
                return S_OK;
            }
        }
        *id = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }

    HRESULT invoke(Object& self, DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) const
    {
        for (const Member& member : members_) {
            if (member.id != id) continue;
            if (member.kind == DispatchMemberKind::Method && (flags & DISPATCH_METHOD) == 0 &&
                (flags & DISPATCH_PROPERTYGET) != 0)
                return DISP_E_MEMBERNOTFOUND;
            return member.handler(self, flags, arguments, result);
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    std::vector<Member> members_;
};

// IDispatch for a ComObject class whose members are listed in a static
// `Members()` table: `class CFoo : public DispatchObject<CFoo, IFoo> {...}`.
template <class Derived, class Base>
class DispatchObject : public Base {
public:
    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override
    {
        return Derived::Members().idOfName(name, id);
    }
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override
    {
        return Derived::Members().invoke(static_cast<Derived&>(*this), id, flags, arguments, result);
    }
};
