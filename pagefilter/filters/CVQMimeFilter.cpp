/*
 * Start binds the filter to the sink and to the protocol below, which it gets by querying that
 * same sink. Most calls are forwarded one way or the other; the work happens in ReportData, which
 * drains the protocol below into buffer_. Once the end is reached, handOnWhole rewrites and
 * reports the whole document, and Read then serves buffer_. Past kMaxBufferedBytes the filter
 * switches to pass-through: Read serves the rest of buffer_ and then reads the protocol below
 * directly.
 */
#include "pagefilter/filters/CVQMimeFilter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/net/MimeTypes.h"

HRESULT CVQMimeFilter::Start(const BStr& url, IInternetProtocolSink* sink, IInternetBindInfo* bindInfo,
                             std::uint32_t flags, std::uintptr_t reserved)
{
    if (!sink) return E_POINTER;
    buffer_.clear();
    url_ = url.str();
    position_ = 0;
    allRead_ = mimeTypeReported_ = done_ = passingThrough_ = false;
    outgoing_ = sink;
    // Without an IInternetProtocol from the sink, Start fails and every forwarding call returns
    // E_UNEXPECTED.
    underlying_ = outgoing_.query<IInternetProtocol>();
    return underlying_ ? S_OK : E_NOINTERFACE;
}

HRESULT CVQMimeFilter::Continue(const PROTOCOLDATA* data)
{
    return underlying_ ? underlying_->Continue(data) : E_UNEXPECTED;
}

HRESULT CVQMimeFilter::Abort(HRESULT reason, std::uint32_t options)
{
    return underlying_ ? underlying_->Abort(reason, options) : E_UNEXPECTED;
}

HRESULT CVQMimeFilter::Terminate(std::uint32_t options)
{
    outgoing_.reset();
    if (!underlying_) return E_UNEXPECTED;
    // Moved out, so any later call finds no protocol and returns E_UNEXPECTED, a second Terminate
    // included.
    ComPtr<IInternetProtocol> underlying = std::move(underlying_);
    return underlying->Terminate(options);
}

HRESULT CVQMimeFilter::Suspend()
{
    return underlying_ ? underlying_->Suspend() : E_UNEXPECTED;
}

HRESULT CVQMimeFilter::Resume()
{
    return underlying_ ? underlying_->Resume() : E_UNEXPECTED;
}

HRESULT CVQMimeFilter::Read(void* buffer, ULONG size, ULONG* read)
{
    if (!buffer && size) return E_POINTER;
    // position_ never passes buffer_.size(): it grows only by what was copied, and it is reset
    // after each replacement of the buffer.
    const std::size_t fromBuffer = std::min<std::size_t>(size, buffer_.size() - position_);
    if (fromBuffer) std::memcpy(buffer, buffer_.data() + position_, fromBuffer);
    position_ += fromBuffer;
    ULONG delivered = static_cast<ULONG>(fromBuffer);
    HRESULT passed = S_FALSE;
    if (passingThrough_ && underlying_) {
        passed = S_OK;
        while (delivered < size && passed == S_OK) {
            ULONG more = 0;
            passed = underlying_->Read(static_cast<char*>(buffer) + delivered, size - delivered, &more);
            more = std::min(more, size - delivered);
            delivered += more;
            // A success with no bytes would loop forever, so it counts as more to come.
            if (more == 0 && passed == S_OK) passed = E_PENDING;
        }
    }
    if (read) *read = delivered;
    // E.g. size 100, 40 bytes left in buffer_, 30 from below and then S_FALSE: 70 are delivered
    // and S_FALSE is returned. A full read is S_OK even at the end.
    if (delivered == size) return S_OK;
    if (!passingThrough_ || passed == S_FALSE) return S_FALSE;
    // The protocol below has more to come, or failed.
    return FAILED(passed) ? passed : E_PENDING;
}

HRESULT CVQMimeFilter::Seek(std::int64_t, std::uint32_t, std::uint64_t*)
{
    return E_NOTIMPL;
}

HRESULT CVQMimeFilter::LockRequest(std::uint32_t options)
{
    return underlying_ ? underlying_->LockRequest(options) : E_UNEXPECTED;
}

HRESULT CVQMimeFilter::UnlockRequest()
{
    return underlying_ ? underlying_->UnlockRequest() : E_UNEXPECTED;
}

HRESULT CVQMimeFilter::Switch(const PROTOCOLDATA* data)
{
    return outgoing_ ? outgoing_->Switch(data) : E_UNEXPECTED;
}

HRESULT CVQMimeFilter::ReportProgress(ULONG statusCode, const BStr& statusText)
{
    // Remembered so that reportSniffedType does not report a second type.
    if (statusCode == BINDSTATUS_MIMETYPEAVAILABLE) mimeTypeReported_ = true;
    return outgoing_ ? outgoing_->ReportProgress(statusCode, statusText) : E_UNEXPECTED;
}

HRESULT CVQMimeFilter::ReportData(std::uint32_t flags, ULONG progress, ULONG progressMax)
{
    // Once the whole document has gone on, further notifications from below are swallowed.
    if (done_) return S_OK;
    if (!outgoing_ || !underlying_) return E_UNEXPECTED;
    if (passingThrough_) return outgoing_->ReportData(flags, progress, progressMax);
    if (!drainUnderlyingProtocol()) {
        // Under the limit, the filter waits for the next notification. The drain stops only once
        // the buffer exceeds the limit, so it may hold up to kReadChunk bytes more.
        if (buffer_.size() <= kMaxBufferedBytes) return S_OK;
        passingThrough_ = true;
        reportPassingThrough();
        return handOnUnchanged(flags, progress, progressMax);
    }
    return handOnWhole();
}

HRESULT CVQMimeFilter::ReportResult(HRESULT result, std::uint32_t error, const BStr& resultText)
{
    return outgoing_ ? outgoing_->ReportResult(result, error, resultText) : E_UNEXPECTED;
}

HRESULT CVQMimeFilter::CreateInstance(IUnknown*, const IID& iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    return CreateSibling(iid, object);
}

HRESULT CVQMimeFilter::LockServer(bool)
{
    return S_OK;
}

// A read that fails without delivering anything, or that succeeds with
// nothing, means nothing more is there yet: the next ReportData carries on.
bool CVQMimeFilter::drainUnderlyingProtocol()
{
    char chunk[kReadChunk];
    while (!allRead_ && buffer_.size() <= kMaxBufferedBytes) {
        ULONG got = 0;
        HRESULT hr = underlying_->Read(chunk, kReadChunk, &got);
        // Clamped so that a count above the request cannot append bytes past chunk.
        got = std::min(got, kReadChunk);
        if (FAILED(hr) && got == 0) break;
        // Bytes that come with a failure code are kept and reading goes on; only S_FALSE marks the
        // end.
        allRead_ = hr == S_FALSE;
        buffer_.append(chunk, got);
        if (got == 0 && !allRead_) break;
    }
    return allRead_;
}

// Only when the protocol below named no type: the type found in the bytes,
// an XML document going on as an HTML page.
void CVQMimeFilter::reportSniffedType()
{
    if (mimeTypeReported_) return;
    std::string type = mime_types::FindMimeFromData(buffer_, "text/html");
    if (type.empty()) return;
    if (type == "text/xml") type = "text/html";
    mimeTypeReported_ = true;
    outgoing_->ReportProgress(BINDSTATUS_MIMETYPEAVAILABLE, BStr(type));
}

void CVQMimeFilter::reportPassingThrough() const
{
    std::fprintf(stderr,
                 "vqforms: %s is larger than the %zu MiB the page filter holds; it goes on unchanged\n",
                 url_.empty() ? "a document" : url_.c_str(), kMaxBufferedBytes / (1024 * 1024));
}

HRESULT CVQMimeFilter::handOnWhole()
{
    reportSniffedType();
    // done_ is set first, so a ReportData arriving during the rewrite or the report returns at
    // once. The type is sniffed before RewriteBuffer changes the bytes.
    done_ = true;
    RewriteBuffer();
    position_ = 0;
    return outgoing_->ReportData(BSCF_WHOLE_DOCUMENT, 0, static_cast<ULONG>(buffer_.size()));
}

HRESULT CVQMimeFilter::handOnUnchanged(std::uint32_t flags, ULONG progress, ULONG progressMax)
{
    reportSniffedType();
    position_ = 0;
    // The caller's progress goes on with the first-data flag added, so the browser starts reading
    // what Read serves.
    return outgoing_->ReportData(flags | BSCF_FIRSTDATANOTIFICATION, progress, progressMax);
}
