#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "host/net/CDownloadProtocol.h"
#include "platform/com/IClassFactory.h"
#include "platform/net/IInternetProtocol.h"
#include "platform/net/IInternetProtocolSink.h"

// Runs one download through one MIME filter that the registered factory
// makes. The loader's side of the exchange, in order: the filter is
// started on the URL with the download (a CDownloadProtocol) as its sink,
// no bind information, flags 0; it hears the content type
// (BINDSTATUS_MIMETYPEAVAILABLE) and that the whole document is there
// (ReportData with BSCF_WHOLE_DOCUMENT). The filter reads the download and
// reports its own data (and may first report a new content type); a filter
// that holds the document back reports it once it hears the end of the
// download (ReportResult). The loader then reads the filter until S_FALSE,
// tells it the download has ended, if it has not yet, and terminates it.
class MimeFilterPass {
public:
    struct Outcome {
        HRESULT result = S_OK;
        std::string problem;      // why the filter failed
        std::string contentType;  // the filtered document's type
        std::string bytes;
    };

    MimeFilterPass(ComPtr<IClassFactory> factory, std::size_t maxBytes);

    Outcome run(const std::string& url, const std::string& contentType, std::string bytes);

private:
    Outcome filter(const std::string& url, const std::string& contentType);
    HRESULT makeFilter();
    HRESULT start(const std::string& url);
    HRESULT announce(const std::string& contentType);
    HRESULT awaitData();
    HRESULT readFiltered(std::string& bytes);
    HRESULT reportEnd();
    void finish();
    // Records why the filter failed and returns the code.
    HRESULT fail(HRESULT code, std::string what);
    HRESULT failIfReportedFailure();

    ComPtr<IClassFactory> factory_;
    std::size_t maxBytes_;
    std::shared_ptr<const std::string> download_;
    ComPtr<CDownloadProtocol> protocol_;
    ComPtr<IInternetProtocol> filter_;
    ComPtr<IInternetProtocolSink> filterSink_;
    bool started_ = false;
    bool endReported_ = false;
    std::string problem_;
};
