/*
 * Keeps the process's MIME filter registrations under one mutex. Registering appends an entry,
 * unregistering drops every entry that matches a type and factory, and lookup returns the most
 * recent entry for a type. Types are lowercased on every path, so matching ignores ASCII case.
 * ForProcess creates the single instance and installs it once.
 */
#include "host/net/CInternetSession.h"

#include <algorithm>
#include <cctype>

#include "platform/com/ErrorInfo.h"
#include "platform/net/InternetSession.h"
#include "platform/text/AsciiCase.h"

ComPtr<CInternetSession> CInternetSession::ForProcess()
{
    // A function-local static, so the session is created and installed exactly once, even when the
    // first calls come from several threads at the same time; every later call returns the same
    // object.
    static const ComPtr<CInternetSession> session = [] {
        ComPtr<CInternetSession> made = MakeObject<CInternetSession>();
        internet_session::Install(ComPtr<IInternetSession>(made));
        return made;
    }();
    return session;
}

HRESULT CInternetSession::RegisterMimeFilter(IClassFactory* factory, const CLSID& clsid, const BStr& mimeType)
{
    if (!factory) return error_info::Fail(E_POINTER, "RegisterMimeFilter needs a class factory");
    if (mimeType.isEmpty()) return error_info::Fail(E_INVALIDARG, "RegisterMimeFilter needs a content type");
    std::lock_guard guard(lock_);
    // Duplicates are kept; the latest one wins in mimeFilterFor.
    registrations_.push_back({ComPtr<IClassFactory>(factory), clsid, AsciiCase::lower(mimeType.view())});
    return S_OK;
}

HRESULT CInternetSession::UnregisterMimeFilter(IClassFactory* factory, const BStr& mimeType)
{
    const std::string type = AsciiCase::lower(mimeType.view());
    // Factories are compared through IdentityOf on both sides, not by raw pointer.
    ComPtr<IUnknown> identity = IdentityOf(factory);
    std::vector<Registration> removed;
    {
        std::lock_guard guard(lock_);
        auto matches = [&](const Registration& registration) {
            return registration.mimeType == type && IdentityOf(registration.factory.get()) == identity;
        };
        // stable_partition keeps the surviving entries in their order, which the latest-wins
        // lookup relies on.
        auto kept = std::stable_partition(registrations_.begin(), registrations_.end(),
                                          [&](const Registration& r) { return !matches(r); });
        // Removed entries move into a local vector and are released when the function returns,
        // after the lock has been dropped.
        removed.assign(std::make_move_iterator(kept), std::make_move_iterator(registrations_.end()));
        registrations_.erase(kept, registrations_.end());
    }
    // S_FALSE means no registration matched.
    return removed.empty() ? S_FALSE : S_OK;
}

CInternetSession::Registration CInternetSession::mimeFilterFor(std::string_view mimeType) const
{
    const std::string type = AsciiCase::lower(mimeType);
    std::lock_guard guard(lock_);
    auto found =
        std::find_if(registrations_.rbegin(), registrations_.rend(),
                     [&](const Registration& registration) { return registration.mimeType == type; });
    return found == registrations_.rend() ? Registration{} : *found;
}
