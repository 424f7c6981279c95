#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/net/IInternetProtocol.h"
#include "platform/net/IInternetProtocolSink.h"

// The protocol below a MIME filter and the browser above it in one object,
// as a filter sees them: Read answers from a script of (bytes, result)
// steps; what the filter reports is recorded.
class ScriptedDownload final : public ComObject<IInternetProtocol, IInternetProtocolSink> {
public:
    struct Step {
        std::string bytes;
        HRESULT result;
    };
    struct DataReport {
        std::uint32_t flags;
        ULONG progress;
        ULONG maximum;
    };

    // A download whose Read gives the whole document, then S_FALSE.
    static ComPtr<ScriptedDownload> Whole(std::string bytes);

    void add(std::string bytes, HRESULT result) { steps_.push_back({std::move(bytes), result}); }

    std::vector<std::string> reportedTypes;
    std::vector<DataReport> dataReports;
    std::vector<HRESULT> results;
    int reads = 0;
    bool terminated = false;

    HRESULT Start(const BStr&, IInternetProtocolSink*, IInternetBindInfo*, std::uint32_t,
                  std::uintptr_t) override;
    HRESULT Continue(const PROTOCOLDATA*) override { return S_OK; }
    HRESULT Abort(HRESULT, std::uint32_t) override { return S_OK; }
    HRESULT Terminate(std::uint32_t) override;
    HRESULT Suspend() override { return S_OK; }
    HRESULT Resume() override { return S_OK; }
    HRESULT Read(void* buffer, ULONG size, ULONG* read) override;
    HRESULT Seek(std::int64_t, std::uint32_t, std::uint64_t*) override { return E_NOTIMPL; }
    HRESULT LockRequest(std::uint32_t) override { return S_OK; }
    HRESULT UnlockRequest() override { return S_OK; }

    HRESULT Switch(const PROTOCOLDATA*) override { return S_OK; }
    HRESULT ReportProgress(ULONG statusCode, const BStr& statusText) override;
    HRESULT ReportData(std::uint32_t flags, ULONG progress, ULONG progressMax) override;
    HRESULT ReportResult(HRESULT result, std::uint32_t, const BStr&) override;

private:
    std::deque<Step> steps_;
};

// Runs a filter over a whole download as the browser would: start, the
// content type (unless empty), the data, then reads until S_FALSE.
struct FilteredDocument {
    std::string bytes;
    std::vector<std::string> reportedTypes;
    std::vector<ScriptedDownload::DataReport> dataReports;
};
FilteredDocument RunFilter(IInternetProtocol& filter, const std::string& bytes,
                           const std::string& contentType);
// Everything the filter gives until S_FALSE, read in pieces of `piece` bytes.
std::string ReadAll(IInternetProtocol& filter, ULONG piece = 1000);
