// The classes the example library serves; its entry points, object counts
// and registration come from common/, its registry script is
// ExampleRegistry.txt.
#include "common/ServedClass.h"
#include "common/ServerObject.h"
#include "examples/component/CTickerFactory.h"

namespace {

constexpr ServedClass kExampleClasses[] = {
    {CLSID_TickerFactory, &ServerObject<CTickerFactory>::Create},
};

}  // namespace

std::span<const ServedClass> ServedClasses()
{
    return kExampleClasses;
}
