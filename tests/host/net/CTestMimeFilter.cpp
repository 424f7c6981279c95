/*
 * Start keeps the loader's sink and the download protocol it exposes. ReportData from that sink
 * leads to process, either directly or through Switch and Continue. process reads the whole
 * download, transforms it and reports the result back, which the loader then pulls through Read.
 */
#include "tests/host/net/CTestMimeFilter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/com/ErrorInfo.h"

namespace {

// Small on purpose: the download is read in many pieces.
constexpr ULONG kDownloadChunk = 7;

// Only S_OK and S_FALSE are named, and any other code prints as "an error".
const char* NameOf(HRESULT code)
{
    return code == S_OK ? "S_OK" : code == S_FALSE ? "S_FALSE" : "an error";
}

}  // namespace

CTestMimeFilter::CTestMimeFilter(FilterBehaviour behaviour, std::shared_ptr<FilterLog> log)
    : behaviour_(behaviour), log_(std::move(log))
{
}

// The sink and protocol are kept even when FailStart makes the call fail.
HRESULT CTestMimeFilter::Start(const BStr& url, IInternetProtocolSink* sink, IInternetBindInfo* bindInfo,
                               std::uint32_t flags, std::uintptr_t reserved)
{
    log("Start " + url.str() + " bindInfo=" + (bindInfo ? "set" : "null") +
        " flags=" + std::to_string(flags) + " reserved=" + std::to_string(reserved));
    sink_ = sink;
    sink->QueryInterface(IInternetProtocol::iid, download_.putVoid());
    if (behaviour_ == FilterBehaviour::FailStart)
        return error_info::Fail(E_FAIL, "the test filter refuses to start");
    return S_OK;
}

HRESULT CTestMimeFilter::ReportProgress(ULONG statusCode, const BStr& statusText)
{
    log("ReportProgress " + std::to_string(statusCode) + " " + statusText.str());
    return S_OK;
}

HRESULT CTestMimeFilter::ReportData(std::uint32_t flags, ULONG progress, ULONG progressMax)
{
    log("ReportData " + std::to_string(flags) + " " + std::to_string(progress) + "/" +
        std::to_string(progressMax));
    // With ViaSwitch the work goes through the sink's Switch, and process runs when Continue is
    // called back.
    if (behaviour_ != FilterBehaviour::ViaSwitch) return process();
    PROTOCOLDATA work;
    return sink_->Switch(&work);
}

HRESULT CTestMimeFilter::Continue(const PROTOCOLDATA*)
{
    log("Continue");
    return process();
}

// The download is read for every behaviour. NoData and HoldBack report nothing here, and HoldBack
// waits for ReportResult.
HRESULT CTestMimeFilter::process()
{
    output_ = transformed(readDownload());
    if (behaviour_ == FilterBehaviour::ReportFailure)
        return sink_->ReportResult(E_FAIL, 0, BStr("cannot transcode"));
    if (behaviour_ == FilterBehaviour::NoData || behaviour_ == FilterBehaviour::HoldBack) return S_OK;
    reportFiltered();
    return S_OK;
}

// Reads to the end, checking that only a full read answers S_OK.
std::string CTestMimeFilter::readDownload()
{
    std::string input;
    char buffer[kDownloadChunk];
    HRESULT hr = S_OK;
    bool contractKept = true;
    // The loop ends at the first result other than S_OK. A short read that still answers S_OK
    // breaks the contract. Example: 20 bytes read as 7, 7, then 6 with S_FALSE is fine, while 6
    // with S_OK is not.
    do {
        ULONG read = 0;
        hr = download_->Read(buffer, kDownloadChunk, &read);
        input.append(buffer, read);
        contractKept = contractKept && (hr != S_OK || read == kDownloadChunk);
    } while (hr == S_OK);
    log("download gave " + std::to_string(input.size()) + " bytes, then " + NameOf(hr) +
        (contractKept ? "" : " (a short read answered S_OK)"));
    return input;
}

std::string CTestMimeFilter::transformed(const std::string& input) const
{
    if (behaviour_ != FilterBehaviour::Rewrite) return input;
    std::string upper = input;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return "<!-- filtered -->" + upper;
}

// reported_ lets HoldBack report once. The whole output is reported at once, with progress equal
// to its maximum.
void CTestMimeFilter::reportFiltered()
{
    reported_ = true;
    if (behaviour_ == FilterBehaviour::ChangeType) sink_->ReportProgress(13, BStr("text/html"));
    const auto size = static_cast<ULONG>(output_.size());
    sink_->ReportData(13, size, size);
}

HRESULT CTestMimeFilter::ReportResult(HRESULT result, std::uint32_t, const BStr&)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
    log(std::string("ReportResult ") + code);
    if (behaviour_ == FilterBehaviour::HoldBack && !reported_) reportFiltered();
    return S_OK;
}

// Successive reads continue from position_. A read answers S_OK only when it fills the buffer, so
// 10 bytes read with size 7 give 7 then 3 with S_FALSE.
HRESULT CTestMimeFilter::Read(void* buffer, ULONG size, ULONG* read)
{
    log("Read");
    *read = 0;
    if (behaviour_ == FilterBehaviour::FailRead)
        return error_info::Fail(E_FAIL, "the test filter cannot read");
    const std::size_t count = std::min<std::size_t>(size, output_.size() - position_);
    std::memcpy(buffer, output_.data() + position_, count);
    position_ += count;
    *read = static_cast<ULONG>(count);
    return count == size ? S_OK : S_FALSE;
}

HRESULT CTestMimeFilter::Abort(HRESULT, std::uint32_t)
{
    log("Abort");
    return S_OK;
}

HRESULT CTestMimeFilter::Terminate(std::uint32_t)
{
    log("Terminate");
    sink_.reset();
    download_.reset();
    return S_OK;
}

HRESULT CTestMimeFilter::Switch(const PROTOCOLDATA* data)
{
    return sink_->Switch(data);
}
