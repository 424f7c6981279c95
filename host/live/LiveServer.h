#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct mg_connection;
struct mg_context;

// The live view's server (civetweb): HTTP and WebSocket on 127.0.0.1 only.
// Every request must carry the run's token, in the address's query
// (token=…) or in the cookie the first such request sets; its Host must name
// this server and its Origin, when it has one, this server's own pages, so
// that no other site can read or drive the form. It serves files of its
// folder only (no symbolic link out of it), lists folders only when asked
// to, hands the page the host shows as a small page that mirrors it (the
// client script), and the page's style sheets as the host read them.
//
// Its threads never touch the host: what browsers send arrives as events
// the loop's thread takes (nextEvent), and the loop's thread sends.
class LiveServer {
public:
    struct Settings {
        std::string root;          // the folder served
        bool listFolders = false;  // a folder was given: its folders are listed
        int port = 0;              // 0: a free port
    };
    enum class EventKind { Connected, Message, Disconnected, Upload };
    struct Event {
        EventKind kind;
        std::uint64_t client = 0;
        // Connected: the path of the page the tab opened; Message: the text;
        // Upload: the file's bytes.
        std::string text;
        // Upload: the file dialog it answers and the file's name in the browser.
        std::uint64_t dialog = 0;
        std::string name;
    };
    // Files larger than this are not served.
    static constexpr std::uintmax_t maxFileBytes = std::uintmax_t{64} << 20;
    // Messages from browsers waiting for the host; past this a tab that
    // floods the server is disconnected.
    static constexpr std::size_t maxPendingEvents = 10000;

    explicit LiveServer(Settings settings);
    ~LiveServer();
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    // Listens on 127.0.0.1; false with the reason in error.
    bool start(std::string& error);
    void stop();
    int port() const { return port_; }
    const std::string& token() const { return token_; }
    // What a browser opens: http://127.0.0.1:PORT + path + the token.
    std::string address(const std::string& path) const;
    const std::string& root() const { return root_; }

    // Called on the loop's thread.
    // The page the host shows, by its path under the folder ("/form.html"),
    // and the style sheets it read, by path, served instead of the files.
    void showPage(const std::string& path, std::map<std::string, std::string> styleSheets);
    // False when the tab is gone.
    bool send(std::uint64_t client, const std::string& text);
    std::vector<std::uint64_t> clients() const;
    // The next event, waiting until deadline at the latest.
    std::optional<Event> nextEvent(std::chrono::steady_clock::time_point deadline);
    // Wakes a waiting nextEvent (after stop was asked for from a signal handler's flag).
    void wake();
    // The file dialog whose file a tab may send now (POST /.live/upload?dialog=N
    // with the file as the body and its name as name=…); 0: none. A file that
    // comes for no open dialog is refused unread.
    void expectUpload(std::uint64_t dialog) { expectedUpload_ = dialog; }

private:
    static int HandleRequest(mg_connection* connection, void* server);
    static int HandleSocketConnect(const mg_connection* connection, void* server);
    static void HandleSocketReady(mg_connection* connection, void* server);
    static int HandleSocketData(mg_connection* connection, int bits, char* data, std::size_t length,
                                void* server);
    static void HandleSocketClose(const mg_connection* connection, void* server);

    // Why a request may not be answered ("" when it may); sets whether the
    // token came in the query (the answer then sets the cookie).
    std::string refusal(const mg_connection* connection, bool& tokenInQuery) const;
    bool hostAllowed(const char* host) const;
    bool originAllowed(const char* origin) const;
    bool tokenMatches(std::string_view candidate) const;
    int serve(mg_connection* connection, bool setCookie);
    int serveFile(mg_connection* connection, const std::string& path, const std::string& cookie);
    int serveFolder(mg_connection* connection, const std::string& urlPath, const std::string& folder,
                    const std::string& cookie);
    int serveShell(mg_connection* connection, const std::string& urlPath, const std::string& cookie);
    int receiveUpload(mg_connection* connection);
    // The file under the folder a URL path names, resolved; "" when there is
    // none or it lies outside the folder.
    std::string confinedPath(const std::string& urlPath) const;
    bool isPagePath(const std::string& urlPath) const;
    std::string cookieHeader() const;
    void push(Event event);

    std::string root_;
    bool listFolders_;
    int requestedPort_;
    int port_ = 0;
    std::string token_;
    std::atomic<std::uint64_t> expectedUpload_{0};
    std::string cookieName_;
    mg_context* context_ = nullptr;

    mutable std::mutex pageMutex_;
    std::string pagePath_;
    std::map<std::string, std::string> styleSheets_;

    mutable std::mutex clientsMutex_;
    std::map<std::uint64_t, mg_connection*> clients_;
    std::uint64_t nextClient_ = 1;

    std::mutex eventsMutex_;
    std::condition_variable eventsReady_;
    std::deque<Event> events_;
    bool woken_ = false;
};
