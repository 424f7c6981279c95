/*
 * Holds the process's single download session in a static slot guarded by a mutex. The host's
 * Install writes the slot, and CoInternetGetSession hands out a reference under the same lock, so
 * a reader never sees the slot while it is being replaced.
 */
#include "platform/net/InternetSession.h"

#include <mutex>

#include "platform/com/ErrorInfo.h"
#include "platform/net/InternetErrors.h"

namespace {

struct SessionSlot {
    std::mutex lock;
    ComPtr<IInternetSession> session;
};

SessionSlot& TheSessionSlot()
{
    static SessionSlot slot;
    return slot;
}

}  // namespace

void internet_session::Install(ComPtr<IInternetSession> session)
{
    SessionSlot& slot = TheSessionSlot();
    std::lock_guard guard(slot.lock);
    slot.session = std::move(session);
}

HRESULT CoInternetGetSession(std::uint32_t mode, IInternetSession** session, std::uint32_t reserved)
{
    if (!session) return E_POINTER;
    *session = nullptr;
    if (mode != 0 || reserved != 0)
        return error_info::Fail(E_INVALIDARG, "CoInternetGetSession takes mode 0");
    SessionSlot& slot = TheSessionSlot();
    std::lock_guard guard(slot.lock);
    if (!slot.session)
        return error_info::Fail(INET_E_NO_SESSION,
                                "No download session: the host has not started its networking");
    return ReturnInterface(slot.session, session);
}
