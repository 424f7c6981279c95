/*
 * Serves the bytes of a finished download to a MIME filter that reads them as its protocol, and
 * records what the filter reports back as its sink. Read and Seek share one position into the
 * shared byte string, and Abort makes every later read fail. Start, Continue, Suspend and Resume
 * are refused because no transfer is left to run. The sink side only stores the reported type, the
 * data flag and the result for the owner to read afterwards, while Switch forwards to the attached
 * filter's Continue.
 */
#include "host/net/CDownloadProtocol.h"

#include <algorithm>
#include <cstring>

#include "platform/com/ErrorInfo.h"

CDownloadProtocol::CDownloadProtocol(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}

HRESULT CDownloadProtocol::Start(const BStr&, IInternetProtocolSink*, IInternetBindInfo*, std::uint32_t,
                                 std::uintptr_t)
{
    return error_info::Fail(E_UNEXPECTED, "The download has already been made");
}

HRESULT CDownloadProtocol::Continue(const PROTOCOLDATA*)
{
    return error_info::Fail(E_UNEXPECTED, "The download handed no work over to continue");
}

HRESULT CDownloadProtocol::Abort(HRESULT reason, std::uint32_t)
{
    // A success code is replaced by E_ABORT, so Abort(S_OK) still makes the FAILED check in Read
    // stop further reads.
    abortedWith_ = FAILED(reason) ? reason : E_ABORT;
    return S_OK;
}

HRESULT CDownloadProtocol::Terminate(std::uint32_t)
{
    return S_OK;
}

HRESULT CDownloadProtocol::Suspend()
{
    return error_info::Fail(E_NOTIMPL, "A finished download cannot be suspended");
}

HRESULT CDownloadProtocol::Resume()
{
    return error_info::Fail(E_NOTIMPL, "A finished download cannot be resumed");
}

HRESULT CDownloadProtocol::Read(void* buffer, ULONG size, ULONG* read)
{
    // Zeroed first so that every failure path reports nothing read.
    if (read) *read = 0;
    if (!buffer && size > 0) return E_POINTER;
    if (FAILED(abortedWith_)) return error_info::Fail(abortedWith_, "The download was aborted");
    // Seek and this line keep position_ at most the size. For example, with 10 bytes at position
    // 8, a read of 4 copies 2 and returns S_FALSE; at the end, any nonzero read copies 0 and
    // returns S_FALSE.
    const std::size_t count = std::min<std::size_t>(size, bytes_->size() - position_);
    std::memcpy(buffer, bytes_->data() + position_, count);
    position_ += count;
    if (read) *read = static_cast<ULONG>(count);
    return count == size ? S_OK : S_FALSE;
}

HRESULT CDownloadProtocol::Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition)
{
    const std::int64_t size = static_cast<std::int64_t>(bytes_->size());
    std::int64_t from = origin == SEEK_ORIGIN_SET ? 0 : origin == SEEK_ORIGIN_CURRENT ? position_ : size;
    // Origins above SEEK_ORIGIN_END are rejected, and so are targets outside 0..size; seeking
    // exactly to the end is allowed.
    if (origin > SEEK_ORIGIN_END || from + move < 0 || from + move > size)
        return error_info::Fail(E_INVALIDARG, "Seek beyond the downloaded data");
    position_ = static_cast<std::size_t>(from + move);
    if (newPosition) *newPosition = position_;
    return S_OK;
}

// The data of a finished download stays readable until this object goes,
// so locking has nothing to keep.
HRESULT CDownloadProtocol::LockRequest(std::uint32_t)
{
    return S_OK;
}

HRESULT CDownloadProtocol::UnlockRequest()
{
    return S_OK;
}

HRESULT CDownloadProtocol::Switch(const PROTOCOLDATA* data)
{
    // Without an attached filter there is nowhere to send the switched work.
    if (!filter_) return error_info::Fail(E_UNEXPECTED, "No filter is running on this download");
    return filter_->Continue(data);
}

HRESULT CDownloadProtocol::ReportProgress(ULONG statusCode, const BStr& statusText)
{
    // Only a MIME-type status with text is kept, and a later one replaces an earlier one.
    if (statusCode == BINDSTATUS_MIMETYPEAVAILABLE && !statusText.isEmpty()) reportedType_ = statusText.str();
    return S_OK;
}

HRESULT CDownloadProtocol::ReportData(std::uint32_t, ULONG, ULONG)
{
    dataReported_ = true;
    return S_OK;
}

HRESULT CDownloadProtocol::ReportResult(HRESULT result, std::uint32_t, const BStr& resultText)
{
    // Each report overwrites the last, so the final result is the one that counts.
    reportedResult_ = result;
    reportedResultText_ = resultText.str();
    return S_OK;
}
