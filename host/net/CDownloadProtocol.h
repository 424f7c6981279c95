#pragma once
#include <memory>
#include <string>

#include "platform/com/ComObject.h"
#include "platform/net/IInternetProtocol.h"
#include "platform/net/IInternetProtocolSink.h"

// A finished download as the protocol under a MIME filter: the filter
// reads the downloaded bytes from it (S_FALSE at the end), and reports to
// it as its sink: the type it makes of the data, that its data is ready,
// how it ended. Work the filter hands to Switch goes straight back to the
// filter's Continue, since the loader already runs on the thread that owns
// the download.
class CDownloadProtocol final : public ComObject<IInternetProtocol, IInternetProtocolSink> {
public:
    explicit CDownloadProtocol(std::shared_ptr<const std::string> bytes);

    // The filter whose Continue receives switched work; null lets go of it.
    void attachFilter(IInternetProtocol* filter) { filter_ = filter; }

    bool dataReported() const { return dataReported_; }
    // The content type the filter reported; "" when it reported none.
    const std::string& reportedType() const { return reportedType_; }
    HRESULT reportedResult() const { return reportedResult_; }
    const std::string& reportedResultText() const { return reportedResultText_; }

    HRESULT Start(const BStr& url, IInternetProtocolSink* sink, IInternetBindInfo* bindInfo,
                  std::uint32_t flags, std::uintptr_t reserved) override;
    HRESULT Continue(const PROTOCOLDATA* data) override;
    HRESULT Abort(HRESULT reason, std::uint32_t options) override;
    HRESULT Terminate(std::uint32_t options) override;
    HRESULT Suspend() override;
    HRESULT Resume() override;
    HRESULT Read(void* buffer, ULONG size, ULONG* read) override;
    HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) override;
    HRESULT LockRequest(std::uint32_t options) override;
    HRESULT UnlockRequest() override;

    HRESULT Switch(const PROTOCOLDATA* data) override;
    HRESULT ReportProgress(ULONG statusCode, const BStr& statusText) override;
    HRESULT ReportData(std::uint32_t flags, ULONG progress, ULONG progressMax) override;
    HRESULT ReportResult(HRESULT result, std::uint32_t error, const BStr& resultText) override;

private:
    std::shared_ptr<const std::string> bytes_;
    std::size_t position_ = 0;
    HRESULT abortedWith_ = S_OK;
    IInternetProtocol* filter_ = nullptr;  // the filter pass holds it while it runs
    bool dataReported_ = false;
    std::string reportedType_;
    HRESULT reportedResult_ = S_OK;
    std::string reportedResultText_;
};
