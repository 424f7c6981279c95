#pragma once
#include <memory>
#include <string>

#include "platform/com/ComObject.h"
#include "platform/net/IInternetProtocol.h"
#include "platform/net/IInternetProtocolSink.h"
#include "tests/host/net/FilterLog.h"

// How a test filter treats the document.
enum class FilterBehaviour {
    PassThrough,    // reports the downloaded bytes as they are
    Rewrite,        // reports a comment and the bytes in upper case
    HoldBack,       // reports nothing until it hears the end of the download
    ChangeType,     // reports the bytes as text/html
    ViaSwitch,      // does its work in Continue, through its sink's Switch
    FailStart,      // Start fails
    FailRead,       // reports data, but Read fails
    NoData,         // reads the download but never reports data
    ReportFailure,  // reports a failed result to its sink
};

// A MIME filter as a component writes one: started with the loader's sink,
// it reads the download from that sink's protocol and reports its own data
// to it; the loader reads the result from it. Every call is logged.
class CTestMimeFilter final : public ComObject<IInternetProtocol, IInternetProtocolSink> {
public:
    CTestMimeFilter(FilterBehaviour behaviour, std::shared_ptr<FilterLog> log);

    HRESULT Start(const BStr& url, IInternetProtocolSink* sink, IInternetBindInfo* bindInfo,
                  std::uint32_t flags, std::uintptr_t reserved) override;
    HRESULT Continue(const PROTOCOLDATA* data) override;
    HRESULT Abort(HRESULT reason, std::uint32_t options) override;
    HRESULT Terminate(std::uint32_t options) override;
    HRESULT Suspend() override { return E_NOTIMPL; }
    HRESULT Resume() override { return E_NOTIMPL; }
    HRESULT Read(void* buffer, ULONG size, ULONG* read) override;
    HRESULT Seek(std::int64_t, std::uint32_t, std::uint64_t*) override { return E_NOTIMPL; }
    HRESULT LockRequest(std::uint32_t) override { return S_OK; }
    HRESULT UnlockRequest() override { return S_OK; }

    HRESULT Switch(const PROTOCOLDATA* data) override;
    HRESULT ReportProgress(ULONG statusCode, const BStr& statusText) override;
    HRESULT ReportData(std::uint32_t flags, ULONG progress, ULONG progressMax) override;
    HRESULT ReportResult(HRESULT result, std::uint32_t error, const BStr& resultText) override;

private:
    HRESULT process();
    std::string readDownload();
    std::string transformed(const std::string& input) const;
    void reportFiltered();
    void log(std::string call) { log_->calls.push_back(std::move(call)); }

    FilterBehaviour behaviour_;
    std::shared_ptr<FilterLog> log_;
    ComPtr<IInternetProtocolSink> sink_;
    ComPtr<IInternetProtocol> download_;
    std::string output_;
    std::size_t position_ = 0;
    bool reported_ = false;
};
