#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/IDispatch.h"

namespace dispatch_detail {
bool NamesEqualIgnoringCase(std::string_view a, std::string_view b);
}

// Whether a member is a property (read, and perhaps written) or a method.
// A method asked for as a property alone (DISPATCH_PROPERTYGET without
// DISPATCH_METHOD) answers DISP_E_MEMBERNOTFOUND without running, as a dual
// interface does; page script reads that as "this member is a function".
enum class DispatchMemberKind { Property, Method };

// The member table of a class reachable by name. Each member has a fixed
// dispatch id, a name matched without regard to case, and a handler that
// runs on the object for a method call, a property get or a property put.
template <class Object>
class DispatchTable {
public:
    using Handler = std::function<HRESULT(Object& self, std::uint16_t flags,
                                          const DispatchArguments& arguments, Variant* result)>;
    struct Member {
        DISPID id;
        std::string name;
        Handler handler;
        DispatchMemberKind kind = DispatchMemberKind::Property;
    };

    DispatchTable(std::initializer_list<Member> members) : members_(members) {}

    HRESULT idOfName(std::string_view name, DISPID* id) const
    {
        if (!id) return E_POINTER;
        for (const Member& member : members_) {
            if (dispatch_detail::NamesEqualIgnoringCase(member.name, name)) {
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
