#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/live/LiveServer.h"
#include "host/windows/DialogPresenter.h"
#include "platform/com/ComPtr.h"

class Browser;
class BrowserWindow;
class CHTMLWindow;
class EventLoop;
class HeadlessDialogs;
class HtmlPage;

// The host's side of the live view: it runs the page in the host's first
// window on the loop of the user-interface thread and keeps every tab of
// the server showing it. A tab that connects gets the whole page; after
// that, what the page's script, behaviours and timers change reaches every
// tab as batches of the change log; what a user does in a tab comes back
// and is done in the host as user input, and the batch it causes goes out
// with the number of the tab's last input done (so a tab keeps what was
// typed since). The windows and modeless dialogs the pages open are
// mirrored the same way, each beside the page in every tab, until the host
// closes them (or the user does in a tab). Alerts, confirms and prompts are put to the tabs and the
// page waits for the first answer. When the page's file, or a style sheet
// or script file of the page, changes on disk, the page loads again, in the
// host and in every tab.
//
// Messages from a tab are lines of tab-separated fields: a number the tab
// counts up, a kind, a node id, and the rest of the line as its text:
// The node id is that of the first window's page, or WINDOW:NODE for a
// window or dialog the pages opened (WINDOW counts the browser's windows in
// the order they were opened, the first being 0).
//   click, focus, blur, change: the node
//   close: the user closed the window (node 0)
//   input: the field's whole text is now the rest
//   key: the rest names a key (Enter, Escape, Up, a character…)
//   select: the rest lists the node ids of the chosen options, comma-separated
//   answer: the node is the dialog's number; the rest "ok", "ok\tTEXT" or "cancel"
//   resync: the tab asks for the whole page again
//   panel: the rest is "open" or "closed": whether the tab shows the side
//          panel, which gets the instance documents while it is open
class LiveSession : private DialogPresenter {
public:
    // Serves the folder's pages when the first window shows none of it.
    LiveSession(Browser& browser, HeadlessDialogs& dialogs, EventLoop& loop, LiveServer& server);
    ~LiveSession();
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    // Runs until stop becomes true (looked at several times a second).
    void run(const std::atomic<bool>& stop);
    // A message of the browser (a script error, a resource that cannot be
    // read): every tab shows it for a moment and keeps it in its event log.
    void showMessage(const std::string& text);

    // How often files are looked at for live reload.
    static constexpr int fileCheckMilliseconds = 300;

    // The path under the served folder of a file: URL ("/forms/a.html"),
    // or "" when it lies outside.
    static std::string PathUnderRoot(const std::string& root, const std::string& url);

private:
    struct Tab {
        std::uint64_t lastInput = 0;  // the number of the tab's last input done
        bool panel = false;           // the tab shows the side panel
    };
    struct Input {
        std::uint64_t number = 0;
        std::string kind;
        std::size_t window = 0;
        std::uint64_t node = 0;
        std::string text;
    };

    void alert(const std::string& text) override;
    bool confirm(const std::string& question) override;
    std::optional<std::string> prompt(const std::string& question, const std::string& defaultAnswer) override;
    // Open: the tab's file picker; the file it sends is copied to a folder of
    // the session's own and the copy's path (named as the tab's file) is the
    // answer. Save: not offered yet (cancelled).
    HRESULT chooseFile(const dialog_service::FileDialogRequest& request, std::string& chosen) override;
    // Keeps a file a tab sent; its path, or "" when it cannot be written.
    std::string keepUpload(const std::string& name, const std::string& bytes);
    // Puts a question to the tabs and waits for an answer: nullopt for
    // cancel, else the text answered (empty for a plain ok).
    std::optional<std::string> ask(const std::string& kind, const std::string& text,
                                   const std::string& defaultAnswer);

    void handle(const LiveServer::Event& event);
    void connect(std::uint64_t client, const std::string& path);
    void perform(const Input& input);
    static std::optional<Input> ParseInput(const std::string& text);

    BrowserWindow* window() const;
    HtmlPage* page() const;
    HtmlPage* pageOf(std::size_t window) const;
    // Sends what changed since the last time: the whole page to every tab
    // when another page is shown or the change log overflowed, else a batch.
    // False when there was nothing to send.
    bool mirror();
    bool mirrorFirst();
    bool mirrorOthers();
    std::string otherPageMessage(std::size_t window, const std::string& reason);
    void sendOtherPages(std::uint64_t client);
    void publishStyleSheets();
    // Sends the tabs what each window's page wrote on its report channels
    // since the last time, and its instance documents when a tab's panel
    // shows them and they changed.
    void report();
    void sendReports(std::uint64_t client);
    void sendPage(std::uint64_t client, const std::string& reason);
    std::string pageMessage(const std::string& reason);
    void broadcast(const std::string& prefix, const std::string& suffix);
    std::string hostMilliseconds() const;
    void publishPage();
    void watchFiles();
    bool filesChanged() const;
    void reload();

    Browser& browser_;
    HeadlessDialogs& dialogs_;
    EventLoop& loop_;
    LiveServer& server_;
    const std::atomic<bool>* stop_ = nullptr;
    std::map<std::uint64_t, Tab> tabs_;
    std::deque<LiveServer::Event> held_;  // what came while a dialog waited
    ComPtr<CHTMLWindow> mirrored_;        // the window object of the page the tabs show
    std::string mirroredPath_;
    std::string shellPath_;  // where the server shows the first window's page
    // The window objects of the pages the other windows show, by the window's number.
    std::map<std::size_t, ComPtr<CHTMLWindow>> others_;
    std::string pendingDialog_;  // the question the tabs are asked, "" when none
    std::uint64_t dialogNumber_ = 0;
    std::map<std::filesystem::path, std::filesystem::file_time_type> watched_;
    // When the input being done arrived; none between inputs.
    std::optional<std::chrono::steady_clock::time_point> inputArrived_;
    // What the tabs have of each window's report channels: the page reported
    // on, the lines sent per channel and the instance documents last sent.
    struct Reported {
        const CHTMLWindow* window = nullptr;
        std::map<std::string, std::size_t> lines;
        std::string instances;
    };
    std::map<std::size_t, Reported> reported_;
    std::chrono::steady_clock::time_point nextInstanceReport_{};
    // The folder of the files tabs sent (made when the first comes, removed
    // with the session) and how many came.
    std::filesystem::path uploads_;
    std::uint64_t uploadCount_ = 0;
};
