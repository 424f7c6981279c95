// The test component library: one class, served and registered through
// common/ as the product libraries are.
#include "common/ServedClass.h"
#include "common/ServerObject.h"
#include "tests/host/components/TestServerObject.h"

namespace {

constexpr ServedClass kTestServerClasses[] = {
    {CLSID_TestServerObject, &ServerObject<CTestServerObject>::Create},
};

}  // namespace

std::span<const ServedClass> ServedClasses()
{
    return kTestServerClasses;
}
