#pragma once
#include <cstddef>
#include <string>

#include "platform/com/ComObject.h"
#include "platform/com/IClassFactory.h"
#include "platform/net/IInternetProtocol.h"
#include "platform/net/IInternetProtocolSink.h"

// The part the page filter's two MIME filters share: one filter object
// serves one download. It sits between the browser and the protocol that
// downloads the document, holds the whole document back until the protocol
// has delivered all of it, lets its class rewrite it (RewriteBuffer), and
// hands it on in one piece (a single ReportData with first, last and all
// data available). A filter object also serves as the class factory of its
// own class: the session makes one filter per download through it.
//
// A document larger than kMaxBufferedBytes is not held back: what was
// buffered goes on unchanged and the rest passes straight through, so a huge
// or endless download cannot exhaust memory. A line on standard error says
// that the document went on as it came.
class CVQMimeFilter : public ComObject<IInternetProtocol, IInternetProtocolSink, IClassFactory> {
public:
    static constexpr std::size_t kMaxBufferedBytes = 32 * 1024 * 1024;
    // How much each read of the underlying protocol asks for.
    static constexpr ULONG kReadChunk = 8000;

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

    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override;
    HRESULT LockServer(bool lock) override;

protected:
    CVQMimeFilter() = default;
    ~CVQMimeFilter() = default;

    // The whole document, for RewriteBuffer to read and replace.
    std::string& buffer() { return buffer_; }

private:
    void reportPassingThrough() const;
    // Rewrites the buffered document in place; leaving it as it is passes
    // the document on unchanged.
    virtual void RewriteBuffer() = 0;
    // A new filter object of the same class, asked for `iid`.
    virtual HRESULT CreateSibling(const IID& iid, void** object) = 0;

    // Reads what the underlying protocol has; true once it reported the end.
    bool drainUnderlyingProtocol();
    void reportSniffedType();
    HRESULT handOnWhole();
    HRESULT handOnUnchanged(std::uint32_t flags, ULONG progress, ULONG progressMax);

    ComPtr<IInternetProtocol> underlying_;
    ComPtr<IInternetProtocolSink> outgoing_;
    std::string buffer_;
    std::string url_;
    std::size_t position_ = 0;
    bool allRead_ = false;
    bool mimeTypeReported_ = false;
    bool done_ = false;
    // Past the buffering limit: Read serves the buffer, then the protocol below.
    bool passingThrough_ = false;
};
