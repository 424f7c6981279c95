/*
 * Keeps the process's current settings in a static slot guarded by a mutex. Current returns a
 * copy, so a change made through SetCurrent reaches only the loaders and requests created after
 * it.
 */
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

std::string NetworkSettings::addressOf(const std::string& url) const
{
    for (const auto& [prefix, replacement] : substitutes)
        if (url.starts_with(prefix)) return replacement + url.substr(prefix.size());
    return url;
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
