#include "platform/net/NetworkSettings.h"

#include <mutex>

namespace {

struct SettingsSlot {
    std::mutex lock;
    NetworkSettings settings;
};

SettingsSlot& TheSettingsSlot()
{
    static SettingsSlot slot;
    return slot;
}

}  // namespace

std::string NetworkSettings::userAgent() const
{
    return "Mozilla/5.0 (compatible; " + productToken + "; Linux)";
}

NetworkSettings NetworkSettings::Current()
{
    SettingsSlot& slot = TheSettingsSlot();
    std::lock_guard guard(slot.lock);
    return slot.settings;
}

void NetworkSettings::SetCurrent(NetworkSettings settings)
{
    SettingsSlot& slot = TheSettingsSlot();
    std::lock_guard guard(slot.lock);
    slot.settings = std::move(settings);
}
