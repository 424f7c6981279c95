/*
 * Runs a loopback HTTP and WebSocket server on civetweb that hands a host's page to browser tabs.
 * Every request and socket handshake first passes refusal, which checks Host and Origin against
 * the bound port and wants the random token in the query or in the cookie; a query token also sets
 * the cookie. serve routes what passes: uploads, the client script, the shell page, a redirect to
 * the shown page, in-memory style sheets, then files confined to the root. Socket callbacks record
 * clients in clients_ and queue events in events_, which the host drains with nextEvent and
 * answers with send. port_ and cookieName_ are set only by a successful start.
 */
#include "host/live/LiveServer.h"

#include <civetweb.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "host/live/JsonText.h"
#include "host/live/LiveClientScript.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/HtmlText.h"

namespace {

namespace fs = std::filesystem;

// Where the client script and the socket live, apart from the page's files.
constexpr std::string_view kClientScriptPath = "/.live/client.js";
constexpr std::string_view kSocketPath = "/.live/socket";
constexpr std::string_view kUploadPath = "/.live/upload";

// Eight 32-bit draws, each written as 8 hex digits with the low nibble first, give a 64-character
// lowercase token.
std::string RandomToken()
{
    std::random_device device;
    std::string token;
    constexpr std::string_view kDigits = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
        const unsigned value = device();
        for (int shift = 0; shift < 32; shift += 4) token.push_back(kDigits[(value >> shift) & 0xF]);
    }
    return token;
}

// A URL path with every byte outside the unreserved set and "/" escaped.
std::string PathEscaped(std::string_view path)
{
    // Escapes each byte separately, so "/a b/é.html" becomes "/a%20b/%C3%A9.html".
    std::string escaped;
    constexpr std::string_view kHex = "0123456789ABCDEF";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            escaped.push_back(c);
            continue;
        }
        escaped.push_back('%');
        escaped.push_back(kHex[byte >> 4]);
        escaped.push_back(kHex[byte & 0xF]);
    }
    return escaped;
}

// extraHeaders sits right before Connection, so it must be empty or end in "\r\n", as cookieHeader
// does. A HEAD request gets the headers, with the body's Content-Length, but no body.
void SendText(mg_connection* connection, int status, const char* statusText, const char* type,
              const std::string& body, const std::string& extraHeaders = "")
{
    mg_printf(
        connection,
        "HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %zu\r\nCache-Control: no-store\r\n"
        "X-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n%sConnection: close\r\n\r\n",
        status, statusText, type, body.size(), extraHeaders.c_str());
    const mg_request_info* request = mg_get_request_info(connection);
    if (request && request->request_method && std::string_view(request->request_method) == "HEAD") return;
    mg_write(connection, body.data(), body.size());
}

// Returns the status so a handler can pass it straight back to civetweb.
int Refuse(mg_connection* connection, int status, const char* statusText, const std::string& why)
{
    SendText(connection, status, statusText, "text/plain; charset=utf-8", why + "\n");
    return status;
}

// The name must be longer than the extension, so ".html" alone is no page, while "INDEX.HTM" is
// one.
bool IsPageFileName(std::string_view name)
{
    for (const std::string_view extension : {".html", ".htm", ".xhtml", ".xht"}) {
        if (name.size() > extension.size() &&
            AsciiCase::equalIgnoringCase(name.substr(name.size() - extension.size()), extension))
            return true;
    }
    return false;
}

// The value of name in a query string ("a=1&token=x"), undecoded.
std::string QueryValue(const char* query, std::string_view name)
{
    // For "a=1&token=x" and "token" this gives "x". "tokenx=1" does not match because "=" must
    // follow the name, and the first match wins.
    if (!query) return {};
    std::string_view rest(query);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('&'), rest.size());
        const std::string_view pair = rest.substr(0, end);
        if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=')
            return std::string(pair.substr(name.size() + 1));
        rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
    }
    return {};
}

}  // namespace

LiveServer::LiveServer(Settings settings)
    : listFolders_(settings.listFolders), requestedPort_(settings.port), token_(RandomToken())
{
    // The root is resolved once. If it cannot be resolved, root_ stays empty and confinedPath
    // refuses every file.
    std::error_code error;
    const fs::path root = fs::canonical(settings.root, error);
    root_ = error ? std::string() : root.string();
}

LiveServer::~LiveServer()
{
    stop();
}

bool LiveServer::start(std::string& error)
{
    mg_init_library(MG_FEATURES_WEBSOCKET);
    // The server binds only to the loopback address, and the port it actually binds is read back
    // below rather than assumed.
    const std::string ports = "127.0.0.1:" + std::to_string(requestedPort_);
    // No delay for small writes: a batch is one small frame the tab waits for.
    std::array<const char*, 9> options{
        "listening_ports", ports.c_str(), "num_threads", "8",    "websocket_timeout_ms",
        "3600000",         "tcp_nodelay", "1",           nullptr};
    mg_callbacks callbacks{};
    context_ = mg_start(&callbacks, this, options.data());
    if (!context_) {
        error = "cannot listen on " + ports + " (is the port taken?)";
        return false;
    }
    std::array<mg_server_port, 4> listening{};
    if (mg_get_server_ports(context_, static_cast<int>(listening.size()), listening.data()) < 1) {
        error = "cannot tell the port the server listens on";
        stop();
        return false;
    }
    port_ = listening[0].port;
    // Browsers do not separate cookies by port, so the port in the name keeps servers on different
    // ports from overwriting each other's token cookie.
    cookieName_ = "vqlive" + std::to_string(port_);
    mg_set_websocket_handler(context_, std::string(kSocketPath).c_str(), &HandleSocketConnect,
                             &HandleSocketReady, &HandleSocketData, &HandleSocketClose, this);
    mg_set_request_handler(context_, "/", &HandleRequest, this);
    return true;
}

// mg_stop ends the server's threads, and wake then releases a thread waiting in nextEvent.
// Clearing context_ makes a second call, such as the destructor's, do nothing.
void LiveServer::stop()
{
    if (!context_) return;
    mg_stop(context_);
    context_ = nullptr;
    wake();
}

std::string LiveServer::address(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + PathEscaped(path) + "?token=" + token_;
}

void LiveServer::showPage(const std::string& path, std::map<std::string, std::string> styleSheets)
{
    // Request threads read pagePath_ and styleSheets_ under the same mutex.
    const std::lock_guard lock(pageMutex_);
    pagePath_ = path;
    styleSheets_ = std::move(styleSheets);
}

bool LiveServer::send(std::uint64_t client, const std::string& text)
{
    // The lock is held across the write, and HandleSocketClose erases under the same mutex, so the
    // entry stays in clients_ while it is written to. Returns false for an unknown client or a
    // failed write.
    const std::lock_guard lock(clientsMutex_);
    const auto found = clients_.find(client);
    if (found == clients_.end()) return false;
    return mg_websocket_write(found->second, MG_WEBSOCKET_OPCODE_TEXT, text.data(), text.size()) > 0;
}

std::vector<std::uint64_t> LiveServer::clients() const
{
    const std::lock_guard lock(clientsMutex_);
    std::vector<std::uint64_t> ids;
    for (const auto& [id, connection] : clients_) ids.push_back(id);
    return ids;
}

std::optional<LiveServer::Event> LiveServer::nextEvent(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(eventsMutex_);
    // Returns at the deadline, on a pushed event, or on wake. Each call clears woken_, so a wake
    // with an empty queue makes one wait return nullopt. Events leave in the order they were
    // pushed.
    eventsReady_.wait_until(lock, deadline, [this] { return !events_.empty() || woken_; });
    woken_ = false;
    if (events_.empty()) return std::nullopt;
    Event event = std::move(events_.front());
    events_.pop_front();
    return event;
}

void LiveServer::wake()
{
    {
        const std::lock_guard lock(eventsMutex_);
        woken_ = true;
    }
    eventsReady_.notify_all();
}

void LiveServer::push(Event event)
{
    {
        const std::lock_guard lock(eventsMutex_);
        events_.push_back(std::move(event));
    }
    eventsReady_.notify_all();
}

bool LiveServer::hostAllowed(const char* host) const
{
    if (!host) return false;
    const std::string port = ":" + std::to_string(port_);
    const std::string_view given(host);
    return given == "127.0.0.1" + port || AsciiCase::equalIgnoringCase(given, "localhost" + port);
}

bool LiveServer::originAllowed(const char* origin) const
{
    // A request without Origin passes here; receiveUpload and HandleSocketConnect demand the
    // header separately.
    if (!origin) return true;
    const std::string port = ":" + std::to_string(port_);
    const std::string_view given(origin);
    return given == "http://127.0.0.1" + port ||
           AsciiCase::equalIgnoringCase(given, "http://localhost" + port);
}

bool LiveServer::tokenMatches(std::string_view candidate) const
{
    // Lengths must match first. Then every byte pair is XORed into difference, so the loop runs
    // the full length wherever the first mismatch lies.
    if (candidate.size() != token_.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < token_.size(); ++i)
        difference |= static_cast<unsigned char>(candidate[i] ^ token_[i]);
    return difference == 0;
}

std::string LiveServer::refusal(const mg_connection* connection, bool& tokenInQuery) const
{
    // The checks run in order: Host, Origin, query token, then cookie, and an empty result means
    // allowed. tokenInQuery is set only when the query carried the token, which tells serve to set
    // the cookie. The 128-byte buffer holds the 64-character token and its terminator.
    tokenInQuery = false;
    const mg_request_info* request = mg_get_request_info(connection);
    if (!hostAllowed(mg_get_header(connection, "Host")))
        return "this server answers only to 127.0.0.1:" + std::to_string(port_);
    if (!originAllowed(mg_get_header(connection, "Origin"))) return "requests from other sites are refused";
    if (tokenMatches(QueryValue(request->query_string, "token"))) {
        tokenInQuery = true;
        return {};
    }
    const char* cookies = mg_get_header(connection, "Cookie");
    std::array<char, 128> cookie{};
    if (cookies && mg_get_cookie(cookies, cookieName_.c_str(), cookie.data(), cookie.size()) > 0 &&
        tokenMatches(cookie.data()))
        return {};
    return "open the address with the token that vqforms serve printed";
}

// HttpOnly keeps page script from reading the token, and the trailing "\r\n" is what SendText
// expects of extraHeaders.
std::string LiveServer::cookieHeader() const
{
    return "Set-Cookie: " + cookieName_ + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict\r\n";
}

int LiveServer::HandleRequest(mg_connection* connection, void* server)
{
    auto& self = *static_cast<LiveServer*>(server);
    bool tokenInQuery = false;
    const std::string why = self.refusal(connection, tokenInQuery);
    if (!why.empty()) return Refuse(connection, 403, "Forbidden", why);
    return self.serve(connection, tokenInQuery);
}

int LiveServer::serve(mg_connection* connection, bool setCookie)
{
    const mg_request_info* request = mg_get_request_info(connection);
    const std::string_view method = request->request_method ? request->request_method : "";
    const std::string urlPath = request->local_uri ? request->local_uri : "/";
    // The upload path is the only POST, so it is routed before the method check that allows only
    // GET and HEAD.
    if (method == "POST" && urlPath == kUploadPath) return receiveUpload(connection);
    if (method != "GET" && method != "HEAD") return Refuse(connection, 405, "Method Not Allowed", "only GET");
    // The cookie is set only on responses to requests that brought the token in the query.
    const std::string cookie = setCookie ? cookieHeader() : std::string();
    if (urlPath == kClientScriptPath) {
        SendText(connection, 200, "OK", "text/javascript; charset=utf-8", kLiveClientScript, cookie);
        return 200;
    }
    // The shell is served before any file lookup, so a page path never returns the page file's own
    // bytes.
    if (isPagePath(urlPath)) return serveShell(connection, urlPath, cookie);
    {
        const std::lock_guard lock(pageMutex_);
        // "/" redirects to the shown page only when folders are not listed; otherwise it falls
        // through to the folder listing.
        if (urlPath == "/" && !listFolders_ && !pagePath_.empty()) {
            mg_printf(
                connection,
                "HTTP/1.1 302 Found\r\nLocation: %s\r\nContent-Length: 0\r\n%sConnection: close\r\n\r\n",
                PathEscaped(pagePath_).c_str(), cookie.c_str());
            return 302;
        }
        // Style sheets are served from memory by URL path and take precedence over a file at the
        // same path.
        const auto sheet = styleSheets_.find(urlPath);
        if (sheet != styleSheets_.end()) {
            SendText(connection, 200, "OK", "text/css; charset=utf-8", sheet->second, cookie);
            return 200;
        }
    }
    const std::string path = confinedPath(urlPath);
    if (path.empty()) return Refuse(connection, 404, "Not Found", "no such file in the served folder");
    std::error_code error;
    if (fs::is_directory(path, error)) {
        if (!listFolders_) return Refuse(connection, 403, "Forbidden", "folders are not listed");
        return serveFolder(connection, urlPath, path, cookie);
    }
    return serveFile(connection, path, cookie);
}

std::string LiveServer::confinedPath(const std::string& urlPath) const
{
    if (root_.empty() || urlPath.empty() || urlPath.front() != '/' || urlPath.find('\0') != std::string::npos)
        return {};
    std::error_code error;
    // canonical resolves ".." and symbolic links, and it fails for a path that does not exist,
    // which then gives 404.
    const fs::path resolved = fs::canonical(fs::path(root_) / urlPath.substr(1), error);
    if (error) return {};
    const std::string text = resolved.string();
    if (text == root_) return text;
    // The character after the root must be a separator, so with root /srv/site the path
    // /srv/site2/a is refused. A root of "/" contains every path.
    if (text.size() <= root_.size() || text.compare(0, root_.size(), root_) != 0 ||
        (root_ != "/" && text[root_.size()] != '/'))
        return {};
    return text;
}

bool LiveServer::isPagePath(const std::string& urlPath) const
{
    {
        const std::lock_guard lock(pageMutex_);
        if (urlPath == pagePath_) return true;
    }
    // The shown page counts even if it lies outside the root. Other paths need folder listing, a
    // page extension and an existing file within the root.
    return listFolders_ && IsPageFileName(urlPath) && !confinedPath(urlPath).empty();
}

int LiveServer::serveFile(mg_connection* connection, const std::string& path, const std::string& cookie)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || !fs::is_regular_file(path, error))
        return Refuse(connection, 404, "Not Found", "no such file in the served folder");
    // The size limit is checked before anything is read, because the whole file is then read into
    // memory.
    if (size > maxFileBytes)
        return Refuse(connection, 413, "Content Too Large", "the file is too large to serve");
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (!file) return Refuse(connection, 500, "Internal Server Error", "the file cannot be read");
    // The content type comes from civetweb's built-in table, chosen by extension.
    SendText(connection, 200, "OK", mg_get_builtin_mime_type(path.c_str()), bytes.str(), cookie);
    return 200;
}

int LiveServer::serveFolder(mg_connection* connection, const std::string& urlPath, const std::string& folder,
                            const std::string& cookie)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        // Names beginning with "." are hidden, and a folder that cannot be read yields an empty
        // list.
        if (name.starts_with(".")) continue;
        if (entry.is_directory(error)) name += "/";
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    const std::string base = urlPath.ends_with("/") ? urlPath : urlPath + "/";
    std::string body = "<!DOCTYPE html>\n<meta charset=\"utf-8\">\n<title>" + html_text::Escape(base) +
                       "</title>\n<h1>" + html_text::Escape(base) + "</h1>\n<ul>\n";
    // Each link target is URL-escaped and then HTML-escaped for the attribute, while the visible
    // name is only HTML-escaped.
    for (const std::string& name : names)
        body += "<li><a href=\"" + html_text::Escape(PathEscaped(base + name)) + "\">" +
                html_text::Escape(name) + "</a></li>\n";
    body += "</ul>\n";
    SendText(connection, 200, "OK", "text/html; charset=utf-8", body, cookie);
    return 200;
}

// The page a tab opens: empty but for the client script, which takes the
// host's page over the socket and keeps it mirrored.
int LiveServer::serveShell(mg_connection* connection, const std::string& urlPath, const std::string& cookie)
{
    const std::string body =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>vqforms live</title>\n"
        "<script>window.vqLive = {token: " +
        json_text::Quoted(token_) + ", path: " + json_text::Quoted(urlPath) + "};</script>\n<script src=\"" +
        std::string(kClientScriptPath) + "\"></script>\n</head><body></body></html>\n";
    SendText(connection, 200, "OK", "text/html; charset=utf-8", body, cookie);
    return 200;
}

// The file a tab chose in the host's open-file dialog: read whole (at most
// maxFileBytes) and handed to the host as an event; refused when no such
// dialog waits for it.
int LiveServer::receiveUpload(mg_connection* connection)
{
    const mg_request_info* request = mg_get_request_info(connection);
    // A file goes only where a page of this server sends it.
    if (!mg_get_header(connection, "Origin"))
        return Refuse(connection, 403, "Forbidden", "files come from the server's own pages");
    const char* query = request->query_string ? request->query_string : "";
    std::array<char, 32> dialogText{};
    std::array<char, 1024> name{};
    // The dialog number is required, while a missing or unreadable name below becomes empty.
    if (mg_get_var(query, std::strlen(query), "dialog", dialogText.data(), dialogText.size()) <= 0)
        return Refuse(connection, 400, "Bad Request", "which dialog the file answers is missing");
    if (mg_get_var(query, std::strlen(query), "name", name.data(), name.size()) < 0) name[0] = '\0';
    char* end = nullptr;
    const std::uint64_t dialog = std::strtoull(dialogText.data(), &end, 10);
    // The number must be nonzero, must parse to the end of the text, and must equal the dialog the
    // host waits on, so "12x" and "0" are refused.
    if (dialog == 0 || *end != '\0' || dialog != expectedUpload_)
        return Refuse(connection, 409, "Conflict", "no file dialog waits for this file");
    // A request without Content-Length reports -1 and is refused.
    if (request->content_length < 0)
        return Refuse(connection, 411, "Length Required", "the file's length is missing");
    if (static_cast<std::uintmax_t>(request->content_length) > maxFileBytes)
        return Refuse(connection, 413, "Content Too Large", "the file is too large");
    std::string bytes(static_cast<std::size_t>(request->content_length), '\0');
    std::size_t read = 0;
    // mg_read may return fewer bytes than asked for, so reading loops until the whole length has
    // arrived.
    while (read < bytes.size()) {
        const int got = mg_read(connection, bytes.data() + read, bytes.size() - read);
        if (got <= 0) return Refuse(connection, 400, "Bad Request", "the file ended early");
        read += static_cast<std::size_t>(got);
    }
    // One file per dialog.
    std::uint64_t expected = dialog;
    // Two uploads for the same dialog can both pass the check above. Only the one that swaps
    // expectedUpload_ from the dialog to 0 is accepted, and the other gets 409.
    if (!expectedUpload_.compare_exchange_strong(expected, 0))
        return Refuse(connection, 409, "Conflict", "no file dialog waits for this file");
    push({EventKind::Upload, 0, std::move(bytes), dialog, name.data()});
    SendText(connection, 200, "OK", "text/plain; charset=utf-8", "received\n");
    return 200;
}

int LiveServer::HandleSocketConnect(const mg_connection* connection, void* server)
{
    auto& self = *static_cast<LiveServer*>(server);
    bool tokenInQuery = false;
    // A socket must come from a page of this server: browsers always send Origin with it.
    if (!mg_get_header(connection, "Origin")) return 1;
    // Returning 0 accepts the handshake and 1 refuses it. The token may come from the query or
    // from the cookie.
    return self.refusal(connection, tokenInQuery).empty() ? 0 : 1;
}

void LiveServer::HandleSocketReady(mg_connection* connection, void* server)
{
    auto& self = *static_cast<LiveServer*>(server);
    const mg_request_info* request = mg_get_request_info(connection);
    std::array<char, 2048> path{};
    const char* query = request->query_string;
    // A missing path, or one longer than the 2048-byte buffer holds, becomes empty.
    if (!query || mg_get_var(query, std::strlen(query), "path", path.data(), path.size()) < 0) path[0] = '\0';
    std::uint64_t id = 0;
    {
        const std::lock_guard lock(self.clientsMutex_);
        // The client is registered before Connected is pushed, so send already reaches it. The id
        // is stored as the connection's user data so later callbacks recover it without a lookup.
        id = self.nextClient_++;
        self.clients_[id] = connection;
    }
    mg_set_user_connection_data(connection, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
    self.push({EventKind::Connected, id, path.data(), 0, {}});
}

int LiveServer::HandleSocketData(mg_connection* connection, int bits, char* data, std::size_t length,
                                 void* server)
{
    auto& self = *static_cast<LiveServer*>(server);
    const int opcode = bits & 0x0F;
    // A close frame returns 0, which ends the connection. Other non-text frames are ignored and
    // the connection is kept.
    if (opcode == MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE) return 0;
    if (opcode != MG_WEBSOCKET_OPCODE_TEXT) return 1;
    const auto id =
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(mg_get_user_connection_data(connection)));
    {
        const std::lock_guard lock(self.eventsMutex_);
        // When maxPendingEvents are already queued, the message is not queued and returning 0
        // closes the connection.
        if (self.events_.size() >= maxPendingEvents) return 0;
    }
    self.push({EventKind::Message, id, std::string(data, length), 0, {}});
    return 1;
}

void LiveServer::HandleSocketClose(const mg_connection* connection, void* server)
{
    auto& self = *static_cast<LiveServer*>(server);
    const auto id =
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(mg_get_user_connection_data(connection)));
    {
        const std::lock_guard lock(self.clientsMutex_);
        self.clients_.erase(id);
    }
    // A connection with no stored id has user data 0 and yields no Disconnected event.
    if (id != 0) self.push({EventKind::Disconnected, id, {}, 0, {}});
}
