#pragma once
#include <memory>

#include "platform/com/ComObject.h"
#include "platform/com/IClassFactory.h"
#include "tests/host/net/CTestMimeFilter.h"

// Makes test filters of one behaviour, all logging to one log; or, when
// told to fail, makes none.
class CTestFilterFactory final : public ComObject<IClassFactory> {
public:
    static constexpr CLSID clsid{
        0x3b1a03f0, 0x7c2e, 0x4f10, {0x9a, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf0}};

    CTestFilterFactory(FilterBehaviour behaviour, std::shared_ptr<FilterLog> log, bool failing = false);

    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override;
    HRESULT LockServer(bool) override { return S_OK; }

private:
    FilterBehaviour behaviour_;
    std::shared_ptr<FilterLog> log_;
    bool failing_;
};
