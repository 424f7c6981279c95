/*
 * Drives libcurl transfers from the event loop as a LoopSource. start adds an easy handle to a
 * single multi handle, and each poll performs, waits at most the timeout, performs again and then
 * hands the finished transfers to their completions. Each transfer stays in transfers_ by id until
 * it is taken, and the id travels with its handle as CURLOPT_PRIVATE so that finished messages map
 * back to it. Refused handles and multi-level failures both end through take, where the transfer's
 * finish builds the response.
 */
#include "host/net/CurlMultiDriver.h"

#include <algorithm>
#include <utility>

#include "host/loop/EventLoop.h"

CurlMultiDriver::CurlMultiDriver(EventLoop& loop) : loop_(loop), multi_(curl_multi_init())
{
    loop_.addSource(*this);
}

CurlMultiDriver::~CurlMultiDriver()
{
    loop_.removeSource(*this);
    // Handles leave the multi handle before their transfers are destroyed and before cleanup;
    // pending completions are not called.
    for (auto& [id, entry] : transfers_) curl_multi_remove_handle(multi_, entry.transfer->handle());
    transfers_.clear();
    curl_multi_cleanup(multi_);
}

CurlMultiDriver::TransferId CurlMultiDriver::start(HttpRequest request, Completion completion)
{
    // Ids start at 1 and are never reused while the driver lives.
    const TransferId id = ++lastId_;
    auto transfer = std::make_unique<CurlTransfer>(std::move(request));
    // A handle the multi interface refuses ends at the next poll with the
    // transfer's own failure.
    bool added =
        transfer->handle() && multi_ && curl_multi_add_handle(multi_, transfer->handle()) == CURLM_OK;
    // Stores the id in the handle so that collectFinished can map curl's finished message back to
    // its transfer.
    if (added) curl_easy_setopt(transfer->handle(), CURLOPT_PRIVATE, reinterpret_cast<void*>(id));
    transfers_.emplace(id, Transfer{std::move(transfer), std::move(completion)});
    if (!added) refused_.push_back(id);
    return id;
}

void CurlMultiDriver::cancel(TransferId id)
{
    auto found = transfers_.find(id);
    if (found == transfers_.end()) return;
    // A cancelled transfer's completion never runs; an unknown id is ignored.
    curl_multi_remove_handle(multi_, found->second.transfer->handle());
    transfers_.erase(found);
}

// Completions run after libcurl has been left, so they may start, cancel
// or wait for other transfers.
void CurlMultiDriver::poll(std::int64_t timeoutMilliseconds)
{
    std::vector<Finished> finished;
    int running = 0;
    CURLMcode code = curl_multi_perform(multi_, &running);
    // Waits only while curl has running transfers, with a negative timeout clamped to 0; the
    // second perform picks up whatever arrived during the wait.
    if (code == CURLM_OK && running > 0)
        code = curl_multi_poll(multi_, nullptr, 0,
                               static_cast<int>(std::max<std::int64_t>(timeoutMilliseconds, 0)), nullptr);
    if (code == CURLM_OK) code = curl_multi_perform(multi_, &running);
    if (code == CURLM_OK)
        collectFinished(finished);
    else
        failEveryTransfer(code, finished);
    // Completions run only after the whole batch has been collected.
    for (Finished& done : finished) done.completion(std::move(done.response));
}

void CurlMultiDriver::collectFinished(std::vector<Finished>& finished)
{
    // exchange empties the list first; a refused id cancelled before this poll is skipped by the
    // contains check.
    for (TransferId id : std::exchange(refused_, {}))
        if (transfers_.contains(id)) finished.push_back(take(id, CURLE_FAILED_INIT));
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        // Only completion messages matter; any other kind is skipped.
        if (message->msg != CURLMSG_DONE) continue;
        void* id = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &id);
        // Skips handles whose transfer was cancelled after curl finished it.
        if (transfers_.contains(reinterpret_cast<TransferId>(id)))
            finished.push_back(take(reinterpret_cast<TransferId>(id), message->data.result));
    }
}

void CurlMultiDriver::failEveryTransfer(CURLMcode code, std::vector<Finished>& finished)
{
    std::vector<TransferId> ids;
    // Ids are copied first because take erases from transfers_ while the loop runs.
    for (const auto& [id, entry] : transfers_) ids.push_back(id);
    for (TransferId id : ids) {
        Finished failed = take(id, CURLE_RECV_ERROR);
        // Appends the multi error text, so the completion sees why every transfer failed together.
        failed.response.error += std::string(" (") + curl_multi_strerror(code) + ")";
        finished.push_back(std::move(failed));
    }
}

CurlMultiDriver::Finished CurlMultiDriver::take(TransferId id, CURLcode code)
{
    auto found = transfers_.find(id);
    // Callers check that the id is present; the entry is moved out and erased before finish, so
    // its handle is already removed from the multi handle when the response is built.
    Transfer entry = std::move(found->second);
    transfers_.erase(found);
    if (entry.transfer->handle()) curl_multi_remove_handle(multi_, entry.transfer->handle());
    return {std::move(entry.completion), entry.transfer->finish(code)};
}
