/*
 * Drives one filter object through a fixed sequence over a download held in memory: the bytes
 * become a CDownloadProtocol that the filter reports into, then the filter is created, started,
 * told the type and the whole size, made to produce data, read until S_FALSE, told the end if not
 * yet told, and finally terminated and detached. Each step runs only if every earlier one
 * succeeded, and the first failure records its message in problem_ through fail. On failure the
 * caller gets the original type and bytes back; on success the filter's output, with the type it
 * reported if any.
 */
#include "host/net/MimeFilterPass.h"

#include <cstdio>
#include <vector>

#include "platform/com/ErrorInfo.h"

namespace {

// How much each Read of the filter asks for.
constexpr ULONG kReadChunk = 16 * 1024;

std::string HexOf(HRESULT code)
{
    char text[16];
    // Eight upper-case hex digits, e.g. E_FAIL prints as 0x80004005.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

}  // namespace

MimeFilterPass::MimeFilterPass(ComPtr<IClassFactory> factory, std::size_t maxBytes)
    : factory_(std::move(factory)), maxBytes_(maxBytes)
{
}

MimeFilterPass::Outcome MimeFilterPass::run(const std::string& url, const std::string& contentType,
                                            std::string bytes)
{
    error_info::Clear();
    // The protocol object holds the same shared bytes, so they stay alive while it uses them.
    download_ = std::make_shared<const std::string>(std::move(bytes));
    protocol_ = MakeObject<CDownloadProtocol>(download_);
    Outcome outcome = filter(url, contentType);
    // Runs whatever filter returned, so a started filter is terminated and every filter is
    // detached.
    finish();
    return outcome;
}

MimeFilterPass::Outcome MimeFilterPass::filter(const std::string& url, const std::string& contentType)
{
    Outcome outcome;
    outcome.result = makeFilter();
    if (SUCCEEDED(outcome.result)) outcome.result = start(url);
    if (SUCCEEDED(outcome.result)) outcome.result = announce(contentType);
    if (SUCCEEDED(outcome.result)) outcome.result = awaitData();
    if (SUCCEEDED(outcome.result)) outcome.result = readFiltered(outcome.bytes);
    if (SUCCEEDED(outcome.result) && !endReported_) outcome.result = reportEnd();
    // Any failure discards partial output and hands back the download unchanged, under the type
    // the caller gave.
    if (FAILED(outcome.result)) return {outcome.result, problem_, contentType, *download_};
    // A type the filter reported into the protocol replaces the announced one.
    outcome.contentType = protocol_->reportedType().empty() ? contentType : protocol_->reportedType();
    return outcome;
}

HRESULT MimeFilterPass::makeFilter()
{
    HRESULT hr = factory_->CreateInstance(nullptr, IInternetProtocol::iid, filter_.putVoid());
    // A success that yields no object also fails, as E_NOINTERFACE.
    if (FAILED(hr) || !filter_) return fail(FAILED(hr) ? hr : E_NOINTERFACE, "the factory made no filter");
    filterSink_ = filter_.query<IInternetProtocolSink>();
    if (!filterSink_) return fail(E_NOINTERFACE, "the filter has no sink to report the download to");
    protocol_->attachFilter(filter_.get());
    return S_OK;
}

HRESULT MimeFilterPass::start(const std::string& url)
{
    // The download object is the filter's sink: whatever the filter reports lands in protocol_.
    HRESULT hr =
        filter_->Start(BStr(url), static_cast<IInternetProtocolSink*>(protocol_.get()), nullptr, 0, 0);
    if (FAILED(hr)) return fail(hr, "Start failed");
    // Set only after Start succeeds, so finish terminates only a filter that started.
    started_ = true;
    return S_OK;
}

HRESULT MimeFilterPass::announce(const std::string& contentType)
{
    HRESULT hr = filterSink_->ReportProgress(BINDSTATUS_MIMETYPEAVAILABLE, BStr(contentType));
    if (FAILED(hr)) return fail(hr, "it refused the content type");
    const auto size = static_cast<ULONG>(download_->size());
    // The size is given as both progress and total, telling the filter the whole document is
    // there.
    hr = filterSink_->ReportData(BSCF_WHOLE_DOCUMENT, size, size);
    if (FAILED(hr)) return fail(hr, "it failed on the downloaded data");
    // A filter may report failure into the protocol instead of returning it, so that is checked
    // after each notification.
    return failIfReportedFailure();
}

HRESULT MimeFilterPass::awaitData()
{
    // A filter that holds the document back until the end is told of the end now, so it can report
    // its data.
    if (!protocol_->dataReported()) {
        if (HRESULT hr = reportEnd(); FAILED(hr)) return hr;
    }
    if (!protocol_->dataReported()) return fail(E_FAIL, "it reported no data");
    return S_OK;
}

HRESULT MimeFilterPass::readFiltered(std::string& bytes)
{
    std::vector<char> buffer(kReadChunk);
    for (;;) {
        ULONG read = 0;
        // Each Read must fill the whole 16 KiB chunk with S_OK or end with S_FALSE, e.g. 40 KiB of
        // output reads as 16 KiB, 16 KiB, then 8 KiB with S_FALSE.
        HRESULT hr = filter_->Read(buffer.data(), kReadChunk, &read);
        if (FAILED(hr)) return fail(hr, "Read failed");
        if (read > kReadChunk) return fail(E_UNEXPECTED, "Read claimed more bytes than were asked for");
        bytes.append(buffer.data(), read);
        // Checked after each append, so the output can pass maxBytes_ by less than one chunk
        // before this fails.
        if (bytes.size() > maxBytes_)
            return fail(E_OUTOFMEMORY, "it gave more than " + std::to_string(maxBytes_) + " bytes");
        if (hr == S_FALSE) return S_OK;
        if (hr != S_OK || read != kReadChunk)
            return fail(E_UNEXPECTED, "Read gave S_OK without filling the request");
    }
}

HRESULT MimeFilterPass::reportEnd()
{
    // Set before the call, so filter does not report the end a second time even when this call
    // fails.
    endReported_ = true;
    HRESULT hr = filterSink_->ReportResult(S_OK, 0, BStr());
    if (FAILED(hr)) return fail(hr, "it failed on the end of the download");
    return failIfReportedFailure();
}

HRESULT MimeFilterPass::failIfReportedFailure()
{
    HRESULT reported = protocol_->reportedResult();
    if (SUCCEEDED(reported)) return S_OK;
    const std::string& text = protocol_->reportedResultText();
    return fail(reported, "it reported failure" + (text.empty() ? std::string() : ": " + text));
}

void MimeFilterPass::finish()
{
    // Terminate's result is not checked.
    if (started_) filter_->Terminate(0);
    // Detached so the protocol keeps no pointer to the filter released next.
    protocol_->attachFilter(nullptr);
    filterSink_.reset();
    filter_.reset();
}

HRESULT MimeFilterPass::fail(HRESULT code, std::string what)
{
    // Pending error information joins the message, e.g. 'Read failed (0x80004005: detail)'.
    std::string detail = error_info::Take();
    problem_ = std::move(what) + " (" + HexOf(code) + (detail.empty() ? "" : ": " + detail) + ")";
    return code;
}
