/*
 * Implements ScriptedDownload and two helpers that drive a filter through it. RunFilter starts the
 * filter on a whole-document download, reports the type and the data, and then drains the filter
 * with ReadAll. The filter's reads reach ScriptedDownload::Read, and its reports land in the
 * recorded vectors.
 */
#include "tests/pagefilter/ScriptedDownload.h"

#include <algorithm>
#include <cstring>

ComPtr<ScriptedDownload> ScriptedDownload::Whole(std::string bytes)
{
    ComPtr<ScriptedDownload> download = MakeObject<ScriptedDownload>();
    // S_FALSE on the single step marks the end of data.
    download->add(std::move(bytes), S_FALSE);
    return download;
}

HRESULT ScriptedDownload::Start(const BStr&, IInternetProtocolSink*, IInternetBindInfo*, std::uint32_t,
                                std::uintptr_t)
{
    // The arguments are ignored; data comes only from the script, through Read.
    return S_OK;
}

HRESULT ScriptedDownload::Terminate(std::uint32_t)
{
    terminated = true;
    return S_OK;
}

// A step larger than the request is served over several reads, each
// answering S_OK until the step's last bytes.
HRESULT ScriptedDownload::Read(void* buffer, ULONG size, ULONG* read)
{
    // Counted on every call, even one on an empty script.
    ++reads;
    *read = 0;
    // An empty script means the download is over.
    if (steps_.empty()) return S_FALSE;
    Step& step = steps_.front();
    // Example: a 10-byte step read with size 4 answers S_OK with 4, S_OK with 4, then the step's
    // own result with 2.
    const ULONG count = static_cast<ULONG>(std::min<std::size_t>(size, step.bytes.size()));
    std::memcpy(buffer, step.bytes.data(), count);
    *read = count;
    step.bytes.erase(0, count);
    if (!step.bytes.empty()) return S_OK;
    HRESULT result = step.result;
    steps_.pop_front();
    return result;
}

HRESULT ScriptedDownload::ReportProgress(ULONG statusCode, const BStr& statusText)
{
    // Only the content type is recorded; other statuses are accepted and dropped.
    if (statusCode == BINDSTATUS_MIMETYPEAVAILABLE) reportedTypes.push_back(statusText.str());
    return S_OK;
}

HRESULT ScriptedDownload::ReportData(std::uint32_t flags, ULONG progress, ULONG progressMax)
{
    dataReports.push_back({flags, progress, progressMax});
    return S_OK;
}

HRESULT ScriptedDownload::ReportResult(HRESULT result, std::uint32_t, const BStr&)
{
    results.push_back(result);
    return S_OK;
}

std::string ReadAll(IInternetProtocol& filter, ULONG piece)
{
    std::string bytes;
    std::vector<char> buffer(piece);
    for (;;) {
        ULONG read = 0;
        HRESULT hr = filter.Read(buffer.data(), piece, &read);
        bytes.append(buffer.data(), read);
        // The bytes of the final read are kept before returning; any result but S_OK ends the
        // loop, E_PENDING as well as S_FALSE.
        if (hr != S_OK) return bytes;
    }
}

FilteredDocument RunFilter(IInternetProtocol& filter, const std::string& bytes,
                           const std::string& contentType)
{
    ComPtr<ScriptedDownload> download = ScriptedDownload::Whole(bytes);
    ComPtr<IInternetProtocolSink> sink;
    filter.QueryInterface(IInternetProtocolSink::iid, sink.putVoid());
    filter.Start(BStr("http://127.0.0.1/page"), download.get(), nullptr, 0, 0);
    // An empty type skips this report, leaving the filter to work the type out itself.
    if (!contentType.empty()) sink->ReportProgress(BINDSTATUS_MIMETYPEAVAILABLE, BStr(contentType));
    // One notification for the whole document, with progress and maximum both set to its size.
    sink->ReportData(BSCF_WHOLE_DOCUMENT, static_cast<ULONG>(bytes.size()), static_cast<ULONG>(bytes.size()));
    // The reports are copied out before Terminate.
    FilteredDocument document{ReadAll(filter), download->reportedTypes, download->dataReports};
    filter.Terminate(0);
    return document;
}
