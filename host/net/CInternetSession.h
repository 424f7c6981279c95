#pragma once
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/net/IInternetSession.h"

// The host's download session: the MIME filters that components register
// for content types. There is one per process, installed as the session
// that CoInternetGetSession hands out.
class CInternetSession final : public ComObject<IInternetSession> {
public:
    // The session of this process, made and installed on first use.
    static ComPtr<CInternetSession> ForProcess();

    HRESULT RegisterMimeFilter(IClassFactory* factory, const CLSID& clsid, const BStr& mimeType) override;
    HRESULT UnregisterMimeFilter(IClassFactory* factory, const BStr& mimeType) override;

    struct Registration {
        ComPtr<IClassFactory> factory;
        CLSID clsid;
        std::string mimeType;  // lower case
    };

    // The filter registered for a content type (the latest one); its
    // factory is null when there is none.
    Registration mimeFilterFor(std::string_view mimeType) const;

private:
    mutable std::mutex lock_;
    std::vector<Registration> registrations_;
};
