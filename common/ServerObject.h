#pragma once
#include <utility>

#include "common/ServerModule.h"
#include "platform/com/ComObject.h"

// An object of class T that counts as an object of its component library
// while it lives, so that the library is not unloaded under it. The count
// is taken before T is made and given back after T is gone.
//
// A library makes every object it hands out this way: those its class
// factories create (see ServedClass) and those its objects hand out that may
// outlive them.
template <class T>
class ServerObject final : private ServerModule::LiveObject, public T {
public:
    template <class... Arguments>
    explicit ServerObject(Arguments&&... arguments) : T(std::forward<Arguments>(arguments)...)
    {
    }

    // Makes one and asks it for `iid`: the creation function of a ServedClass.
    static HRESULT Create(const IID& iid, void** object)
    {
        return MakeObject<ServerObject>()->QueryInterface(iid, object);
    }
};
