/*
 * Mirrors the host's browser windows into browser tabs through a LiveServer and turns what the
 * tabs send back into user input on those pages. run is the loop: it settles the event loop, sends
 * each window's DOM changes (mirrorFirst for window 0, mirrorOthers for the rest), sends new
 * diagnostic lines, and then handles one server event. tabs_ keeps each tab's last input number
 * and panel state, while mirrored_, others_ and reported_ record which window object each was last
 * sent for, so that a replaced page gets a full tree. Page dialogs block in ask, which takes
 * server events itself and sets messages it cannot handle aside in held_ for run.
 */
#include "host/live/LiveSession.h"

#include <stdlib.h>

#include <charconv>
#include <chrono>
#include <fstream>

#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/events/UserInput.h"
#include "host/live/DomMirror.h"
#include "host/live/JsonText.h"
#include "host/loop/EventLoop.h"
#include "host/page/CHTMLElement.h"
#include "host/page/CHTMLWindow.h"
#include "host/page/HtmlPage.h"
#include "host/page/PageObjects.h"
#include "host/windows/Browser.h"
#include "host/windows/HeadlessDialogs.h"
#include "platform/com/ErrorInfo.h"
#include "platform/net/Url.h"

namespace {

namespace fs = std::filesystem;
using json_text::Quoted;

// How long the loop waits for a tab at most before it looks at its stop flag.
constexpr std::chrono::milliseconds kLongestWait{100};

// Decodes %XX only when two hex digits follow; any other '%' is kept as it is. For example "a%20b"
// becomes "a b", while "%zz" and a trailing "%2" stay unchanged.
std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int value = 0;
            const auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
            if (error == std::errc() && end == text.data() + i + 3) {
                decoded.push_back(static_cast<char>(value));
                i += 2;
                continue;
            }
        }
        decoded.push_back(text[i]);
    }
    return decoded;
}

// The local file a file: URL names; "" for any other URL.
std::string FileOf(const std::string& url)
{
    const Url parsed = Url::Parse(url);
    if (!parsed.hasScheme("file")) return {};
    return PercentDecoded(parsed.path());
}

// The whole text must be a decimal number. Empty text, trailing characters ("12a") or a value that
// overflows 64 bits give nullopt.
std::optional<std::uint64_t> NumberOf(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The option elements a select message names, by their ids.
std::vector<DomElement*> OptionsNamed(DomElement& list, std::string_view ids)
{
    // Splits ids at commas and drops any piece that is not a number, so "3,,x,7" wants {3, 7}.
    // Options are then returned in document order, not in the order the message listed them.
    std::vector<std::uint64_t> wanted;
    while (!ids.empty()) {
        const std::size_t comma = std::min(ids.find(','), ids.size());
        if (const auto id = NumberOf(ids.substr(0, comma))) wanted.push_back(*id);
        ids = comma < ids.size() ? ids.substr(comma + 1) : std::string_view();
    }
    std::vector<DomElement*> chosen;
    for (DomElement* option : list.getElementsByTagName("option"))
        if (std::find(wanted.begin(), wanted.end(), option->nodeId()) != wanted.end())
            chosen.push_back(option);
    return chosen;
}

// A click the page did not cancel on a link (or inside one) takes the
// window to the link's address, as the host checks it; a link to a place
// in the page itself, to script or to another window goes nowhere here.
void FollowLink(HtmlPage& page, DomElement& clicked)
{
    // Walks up from the clicked element to the nearest unprefixed "a" that has an href, so a click
    // on a span inside a link still follows that link.
    DomElement* link = &clicked;
    while (link && (link->isPrefixed() || link->localName() != "a" || !link->hasAttribute("href")))
        link = link->parentElement();
    if (!link || !link->isConnected()) return;
    const std::string href = link->getAttribute("href");
    const std::string target = link->getAttribute("target");
    // Empty and "#" hrefs stay in the page, and DomMirror::MaySend must accept the address before
    // the window goes there.
    if (href.empty() || href.front() == '#' || !DomMirror::MaySend("href", href)) return;
    // Only an empty target or _self, _top or _parent navigates this window; any other target is
    // ignored.
    if (!target.empty() && target != "_self" && target != "_top" && target != "_parent") return;
    if (FAILED(page.requestNavigation(href)))
        page.showMessage("cannot follow the link to " + href + ": " + error_info::Take());
}

// A file name a tab gave, safe as one name in a folder: its last part, no
// control characters, never empty, "." or "..".
std::string SafeFileName(const std::string& name)
{
    // With no separator, npos + 1 wraps to 0 and the whole name is kept. "C:\docs\a.txt" gives
    // "a.txt", and a name ending in '/' gives an empty base, which becomes "file".
    std::string base = name.substr(std::min(name.find_last_of("/\\") + 1, name.size()));
    for (char& c : base)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    // Keeps the last 200 characters so that the extension survives.
    if (base.size() > 200) base.erase(0, base.size() - 200);
    if (base.empty() || base == "." || base == "..") base = "file";
    return base;
}

// The report channels whose lines the side panel shows as they come.
constexpr const char* kLineChannels[] = {"events", "errors"};

// Lines of a window's channel as a message to the tabs.
std::string ReportLines(std::size_t window, const char* channel, const std::vector<std::string>& lines)
{
    // For window 0, channel "errors" and one line "x", this builds
    // {"t":"report","w":0,"channel":"errors","lines":["x"]}, with each string passed through
    // Quoted.
    std::string message = "{\"t\":\"report\",\"w\":" + std::to_string(window) +
                          ",\"channel\":" + Quoted(channel) + ",\"lines\":[";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) message.push_back(',');
        message += Quoted(lines[i]);
    }
    return message + "]}";
}

}  // namespace

LiveSession::LiveSession(Browser& browser, HeadlessDialogs& dialogs, EventLoop& loop, LiveServer& server)
    : browser_(browser), dialogs_(dialogs), loop_(loop), server_(server)
{
    // Registers this session with the dialogs as their presenter; the destructor unregisters it,
    // so the dialogs never hold a pointer to a destroyed session.
    dialogs_.setPresenter(this);
}

LiveSession::~LiveSession()
{
    dialogs_.setPresenter(nullptr);
    // Uses the error_code overload so that a failed removal of the kept uploads does not throw
    // from the destructor.
    std::error_code error;
    if (!uploads_.empty()) fs::remove_all(uploads_, error);
}

std::string LiveSession::PathUnderRoot(const std::string& root, const std::string& url)
{
    const std::string file = FileOf(url);
    if (file.empty() || root.empty()) return {};
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(file, error);
    if (error) return {};
    const std::string text = resolved.string();
    if (text.size() <= root.size() || text.compare(0, root.size(), root) != 0) return {};
    if (root == "/") return text;
    return text[root.size()] == '/' ? text.substr(root.size()) : std::string();
}

BrowserWindow* LiveSession::window() const
{
    return browser_.windows().empty() ? nullptr : browser_.windows().front().get();
}

HtmlPage* LiveSession::page() const
{
    BrowserWindow* first = window();
    return first ? first->page() : nullptr;
}

// An index past the last window gives null rather than failing.
HtmlPage* LiveSession::pageOf(std::size_t index) const
{
    const auto& windows = browser_.windows();
    return index < windows.size() ? windows[index]->page() : nullptr;
}

void LiveSession::run(const std::atomic<bool>& stop)
{
    // Storing the flag lets ask know it runs inside this loop and lets it stop waiting when the
    // flag is set.
    stop_ = &stop;
    auto nextFileCheck = std::chrono::steady_clock::now();
    while (!stop) {
        // Settling before mirroring means timer and script work done since the last turn goes out
        // in one batch.
        loop_.settle();
        mirror();
        report();
        std::optional<LiveServer::Event> event;
        // Events that ask set aside while a dialog was open are handled first, in the order they
        // came.
        if (!held_.empty()) {
            event = std::move(held_.front());
            held_.pop_front();
        } else {
            auto deadline = std::chrono::steady_clock::now() + kLongestWait;
            // Waits no longer than until the next timer is due, so timers keep their time while no
            // tab talks. For example, a timer due in 30 ms cuts the 100 ms wait to 30 ms, and an
            // overdue one makes the wait 0.
            if (const std::optional<std::int64_t> due = loop_.nextTimerDue())
                deadline = std::min(
                    deadline, std::chrono::steady_clock::now() +
                                  std::chrono::milliseconds(std::max<std::int64_t>(*due - loop_.now(), 0)));
            event = server_.nextEvent(deadline);
        }
        if (event) handle(*event);
        loop_.advance(0);
        // Modification times are checked at most once every fileCheckMilliseconds, not on every
        // turn.
        if (std::chrono::steady_clock::now() >= nextFileCheck) {
            if (filesChanged()) reload();
            nextFileCheck =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(fileCheckMilliseconds);
        }
    }
    // Cleared so that a dialog asked for after run has returned gets no answer instead of waiting
    // on a loop that is gone.
    stop_ = nullptr;
}

void LiveSession::handle(const LiveServer::Event& event)
{
    switch (event.kind) {
        case LiveServer::EventKind::Connected:
            connect(event.client, event.text);
            return;
        case LiveServer::EventKind::Disconnected:
            tabs_.erase(event.client);
            return;
        case LiveServer::EventKind::Upload:
            return;  // a file for a dialog that is no longer open
        case LiveServer::EventKind::Message:
            break;
    }
    const std::optional<Input> input = ParseInput(event.text);
    // A message is dropped when its text does not parse or when its tab has not connected, or has
    // already left.
    if (!input || !tabs_.contains(event.client)) return;
    if (input->kind == "resync") {
        // The tab gets a full tree of the first page and then each other window.
        sendPage(event.client, "resync");
        sendOtherPages(event.client);
        return;
    }
    if (input->kind == "panel") {
        tabs_[event.client].panel = input->text == "open";
        // A panel that opens gets the instance documents as they are now.
        if (tabs_[event.client].panel) {
            for (auto& [index, sent] : reported_) sent.instances.clear();
            nextInstanceReport_ = {};
        }
        return;
    }
    // Starts the clock that hostMilliseconds reads for the batches this input causes.
    inputArrived_ = std::chrono::steady_clock::now();
    perform(*input);
    // A dialog the input opened may have been answered (a later input) meanwhile,
    // or the tab gone.
    if (const auto tab = tabs_.find(event.client); tab != tabs_.end())
        tab->second.lastInput = std::max(tab->second.lastInput, input->number);
    loop_.settle();
    // The tab hears that its input was done even when the page did not change.
    if (!mirror() && tabs_.contains(event.client))
        server_.send(event.client,
                     "{\"t\":\"batch\",\"ack\":" + std::to_string(tabs_[event.client].lastInput) +
                         ",\"host\":" + hostMilliseconds() + ",\"c\":[]}");
    // Cleared so that batches caused by timers later report a host time of 0.
    inputArrived_.reset();
}

// How long the host has worked on the input being done (its page script,
// behaviours and the batch's encoding), in milliseconds: the tab tells it
// apart from the time the socket and the tab take.
std::string LiveSession::hostMilliseconds() const
{
    // Truncates to hundredths. For example, 12345 µs gives "12" + "." + "3" + "4" = "12.34".
    if (!inputArrived_) return "0";
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                            *inputArrived_);
    return std::to_string(took.count() / 1000) + "." + std::to_string(took.count() / 100 % 10) +
           std::to_string(took.count() / 10 % 10);
}

// A tab that opens another page of a served folder takes the host there.
void LiveSession::connect(std::uint64_t client, const std::string& path)
{
    // Sends pending changes to the tabs already connected before this tab is added. Otherwise the
    // new tab would get a full tree and then a batch of changes that tree already holds.
    mirror();
    report();
    tabs_[client] = Tab{};
    // The path is joined to root and then checked as a regular file under root, so ".." and
    // symbolic links cannot take the host out of the folder.
    if (!path.empty() && path != mirroredPath_ && !server_.root().empty()) {
        const std::string file = server_.root() + path;
        std::error_code error;
        if (fs::is_regular_file(file, error) &&
            !PathUnderRoot(server_.root(), Url::FromLocalPath(file)).empty()) {
            if (BrowserWindow* first = window()) {
                // The mirror call that follows sends the new page as "load" to every tab, this one
                // included, since it was already added.
                first->show(Url::FromLocalPath(file));
                loop_.settle();
                mirror();
                return;
            }
        }
    }
    sendPage(client, "load");
    sendOtherPages(client);
    sendReports(client);
    if (!pendingDialog_.empty()) server_.send(client, pendingDialog_);
}

// Parses "number\tkind\t[window:]node[\ttext]". For example, "7\tclick\t2:15" gives number 7,
// window 2 and node 15, and "8\tinput\t15\ta\tb" gives text "a\tb". Without a window prefix,
// Input's default window is kept. Fewer than two tabs, or a non-numeric number, window or node,
// give nullopt.
std::optional<LiveSession::Input> LiveSession::ParseInput(const std::string& text)
{
    const std::size_t first = text.find('\t');
    const std::size_t second = first == std::string::npos ? first : text.find('\t', first + 1);
    if (second == std::string::npos) return std::nullopt;
    const std::size_t third = text.find('\t', second + 1);
    Input input;
    const auto number = NumberOf(std::string_view(text).substr(0, first));
    std::string_view node = std::string_view(text).substr(
        second + 1, (third == std::string::npos ? text.size() : third) - second - 1);
    if (const std::size_t colon = node.find(':'); colon != std::string_view::npos) {
        const auto window = NumberOf(node.substr(0, colon));
        if (!window) return std::nullopt;
        input.window = static_cast<std::size_t>(*window);
        node = node.substr(colon + 1);
    }
    const auto nodeId = NumberOf(node);
    if (!number || !nodeId) return std::nullopt;
    input.number = *number;
    input.kind = text.substr(first + 1, second - first - 1);
    input.node = *nodeId;
    if (third != std::string::npos) input.text = text.substr(third + 1);
    return input;
}

void LiveSession::perform(const Input& input)
{
    // An input for a window that has closed, or an index past the last window, is ignored.
    HtmlPage* shown = pageOf(input.window);
    if (!shown) return;
    if (input.kind == "close") {
        // The user closed another window or dialog in the tab; the first
        // window stays, as it is the page the tabs show.
        if (input.window != 0) browser_.close(*shown);
        return;
    }
    UserInput user(*shown);
    if (input.kind == "blur") {
        user.blur();
        return;
    }
    DomNode* node = shown->document().nodeWithId(input.node);
    // The node must still exist, be in the document and be an element; otherwise the input is
    // dropped.
    DomElement* element = node && node->isConnected() ? node->asElement() : nullptr;
    if (!element) return;
    ComPtr<CHTMLElement> target = shown->objects().elementObject(*element);
    // click returns false when the page cancelled the click, and only then is the link not
    // followed.
    if (input.kind == "click" && user.click(*target)) FollowLink(*shown, *element);
    if (input.kind == "focus") user.focus(*target);
    if (input.kind == "input") user.editValue(*target, input.text);
    if (input.kind == "change") user.commit(*target);
    if (input.kind == "key") user.pressKey(*target, input.text);
    // For "select", text lists the chosen options' node ids, separated by commas.
    if (input.kind == "select") user.chooseOptions(*target, OptionsNamed(*element, input.text));
}

bool LiveSession::mirror()
{
    // Both are called before the results are combined, so a change in the first window never keeps
    // the other windows from being sent.
    const bool first = mirrorFirst();
    const bool others = mirrorOthers();
    return first || others;
}

// The windows and dialogs the pages opened, each shown in the tabs beside
// the first window's page (an overlay of its own) until the host closes it.
bool LiveSession::mirrorOthers()
{
    bool sent = false;
    bool newPages = false;
    const auto& windows = browser_.windows();
    // Index 0 is the first window, which mirrorFirst handles.
    for (std::size_t index = 1; index < windows.size(); ++index) {
        HtmlPage* shown = windows[index]->page();
        const auto found = others_.find(index);
        const std::string window = std::to_string(index);
        if (!shown) {
            // A window seen without a page is announced as closed once and then forgotten.
            if (found == others_.end()) continue;
            others_.erase(found);
            broadcast("{\"t\":\"closed\",\"w\":" + window, "}");
            sent = true;
            continue;
        }
        DomChangeLog& log = shown->document().changeLog();
        // A window that is new, shows a different page, or whose change log overflowed gets its
        // whole tree again. The logged changes are discarded because that tree already contains
        // them.
        if (found == others_.end() || found->second.get() != &shown->windowObject() || log.overflowed()) {
            others_[index] = &shown->windowObject();
            log.takeEntries();
            const std::string message = otherPageMessage(index, "load");
            for (const auto& [client, tab] : tabs_) server_.send(client, message);
            sent = newPages = true;
            continue;
        }
        if (log.entries().empty()) continue;
        const std::vector<DomChange> changes = log.takeEntries();
        const std::string encoded = DomMirror::Changes(shown->document(), changes);
        broadcast("{\"t\":\"batch\",\"w\":" + window,
                  ",\"host\":" + hostMilliseconds() + ",\"c\":" + encoded + "}");
        sent = true;
    }
    // Republished so that the server also serves the style sheets of pages that just appeared.
    if (newPages) publishStyleSheets();
    return sent;
}

std::string LiveSession::otherPageMessage(std::size_t index, const std::string& reason)
{
    // Requires a valid index whose window has a page; callers check pageOf or the page pointer
    // first.
    const BrowserWindow& shown = *browser_.windows()[index];
    HtmlPage& page = *shown.page();
    // Its files come from its own place: its path in the served folder, or
    // its own server's address; a page of neither shows without them.
    std::string base = PathUnderRoot(server_.root(), page.url());
    const Url address = Url::Parse(page.url());
    if (base.empty() && (address.hasScheme("http") || address.hasScheme("https"))) base = page.url();
    return "{\"t\":\"page\",\"w\":" + std::to_string(index) +
           ",\"kind\":" + Quoted(shown.kind() == BrowserWindow::Kind::Dialog ? "dialog" : "window") +
           ",\"reason\":" + Quoted(reason) + ",\"base\":" + Quoted(base) +
           ",\"tree\":" + DomMirror::Tree(page.document()) + "}";
}

void LiveSession::sendOtherPages(std::uint64_t client)
{
    for (const auto& [index, window] : others_)
        if (pageOf(index)) server_.send(client, otherPageMessage(index, "load"));
}

// The style sheets of every window's page that lie in the served folder, as
// the host read them.
void LiveSession::publishStyleSheets()
{
    // emplace keeps the first window's text when two windows share a style sheet path.
    std::map<std::string, std::string> sheets;
    for (const auto& window : browser_.windows()) {
        if (!window->page()) continue;
        for (const HtmlPage::StyleSheet& sheet : window->page()->styleSheets()) {
            const std::string path = PathUnderRoot(server_.root(), sheet.url);
            if (!path.empty()) sheets.emplace(path, sheet.text);
        }
    }
    server_.showPage(shellPath_, std::move(sheets));
}

bool LiveSession::mirrorFirst()
{
    HtmlPage* shown = page();
    if (!shown) {
        // The closing is broadcast only once, when a mirrored page disappears.
        if (!mirrored_) return false;
        mirrored_ = nullptr;
        mirroredPath_.clear();
        broadcast("{\"t\":\"closed\"", "}");
        others_.clear();  // a tab's other windows go with its page: they are sent again
        return true;
    }
    DomChangeLog& log = shown->document().changeLog();
    if (mirrored_.get() != &shown->windowObject()) {
        // The same path as before means the page was shown again (for example by reload), so tabs
        // receive "reload" rather than "load".
        const bool reloading =
            !mirroredPath_.empty() && mirroredPath_ == PathUnderRoot(server_.root(), shown->url());
        // Must come before pageMessage, which reads the mirroredPath_ this sets.
        publishPage();
        log.takeEntries();
        const std::string message = pageMessage(reloading ? "reload" : "load");
        for (const auto& [client, tab] : tabs_) server_.send(client, message);
        others_.clear();
        return true;
    }
    // When the log overflowed it no longer holds every change, so tabs get the whole tree again as
    // "resync".
    if (log.overflowed()) {
        log.takeEntries();
        const std::string message = pageMessage("resync");
        for (const auto& [client, tab] : tabs_) server_.send(client, message);
        others_.clear();
        return true;
    }
    if (log.entries().empty()) return false;
    const std::vector<DomChange> changes = log.takeEntries();
    const std::string encoded = DomMirror::Changes(shown->document(), changes);
    broadcast("{\"t\":\"batch\"", ",\"host\":" + hostMilliseconds() + ",\"c\":" + encoded + "}");
    return true;
}

// Each tab gets prefix, its last input done, then suffix.
void LiveSession::broadcast(const std::string& prefix, const std::string& suffix)
{
    // For prefix {"t":"closed" and suffix } and a tab whose last input was 4, this sends
    // {"t":"closed","ack":4}.
    for (const auto& [client, tab] : tabs_)
        server_.send(client, prefix + ",\"ack\":" + std::to_string(tab.lastInput) + suffix);
}

void LiveSession::publishPage()
{
    // Requires a page; mirrorFirst calls this only after checking one.
    HtmlPage* shown = page();
    mirrored_ = &shown->windowObject();
    // A page from outside the folder is shown at "/" when no folder is
    // served (a URL), else at no path of its own (the folder's listing
    // keeps "/").
    std::string shellPath = PathUnderRoot(server_.root(), shown->url());
    // For example, with root "/srv/site" and a page file outside it, shellPath_ is "" and
    // mirroredPath_ is "/". With no root and a URL page, both are "/".
    if (shellPath.empty() && server_.root().empty()) shellPath = "/";
    mirroredPath_ = shellPath.empty() ? "/" : shellPath;
    shellPath_ = shellPath;
    publishStyleSheets();
    watchFiles();
}

std::string LiveSession::pageMessage(const std::string& reason)
{
    HtmlPage* shown = page();
    // A file: page gets an empty base so the tab resolves it by path; any other page's URL is its
    // base.
    const bool local = !FileOf(shown->url()).empty();
    return "{\"t\":\"page\",\"reason\":" + Quoted(reason) + ",\"path\":" + Quoted(mirroredPath_) +
           ",\"base\":" + Quoted(local ? std::string() : shown->url()) +
           ",\"tree\":" + DomMirror::Tree(shown->document()) + "}";
}

void LiveSession::sendPage(std::uint64_t client, const std::string& reason)
{
    if (!page()) {
        // With no page, the tab hears that the page is closed, with no input acknowledged.
        server_.send(client, "{\"t\":\"closed\",\"ack\":0}");
        return;
    }
    server_.send(client, pageMessage(reason));
}

// The files whose change reloads the page: its own, its style sheets and
// the script files it names, when they are local.
void LiveSession::watchFiles()
{
    watched_.clear();
    HtmlPage* shown = page();
    if (!shown) return;
    std::vector<std::string> urls{shown->url()};
    for (const HtmlPage::StyleSheet& sheet : shown->styleSheets()) urls.push_back(sheet.url);
    // Script sources are resolved against the page, so that relative names map to the same local
    // files the page loaded.
    for (DomElement* script : shown->document().getElementsByTagName("script"))
        if (script->hasAttribute("src")) urls.push_back(shown->resolve(script->getAttribute("src")));
    for (const std::string& url : urls) {
        const std::string file = FileOf(url);
        if (file.empty()) continue;
        std::error_code error;
        // On an error, such as a missing file, the error_code overload returns
        // file_time_type::min(). A file that is still missing later therefore counts as unchanged,
        // while one that appears counts as changed.
        watched_[file] = fs::last_write_time(file, error);
    }
}

bool LiveSession::filesChanged() const
{
    // A single differing time is enough to reload.
    for (const auto& [file, time] : watched_) {
        std::error_code error;
        if (fs::last_write_time(file, error) != time) return true;
    }
    return false;
}

void LiveSession::reload()
{
    BrowserWindow* first = window();
    HtmlPage* shown = page();
    if (!first || !shown) return;
    const std::string url = shown->url();  // the page goes while the window shows the new one
    // The URL was copied above because show replaces the page that owns it; then settle and mirror
    // send the new page at once.
    first->show(url);
    loop_.settle();
    mirror();
}

// A tab that connects gets every line reported so far.
void LiveSession::sendReports(std::uint64_t client)
{
    // Sends every line each window's page has written on each channel, so a late tab sees the
    // whole history.
    const auto& windows = browser_.windows();
    for (std::size_t index = 0; index < windows.size(); ++index) {
        HtmlPage* shown = windows[index]->page();
        if (!shown) continue;
        for (const char* channel : kLineChannels) {
            const std::vector<std::string> lines = shown->diagnostics().linesFrom(channel);
            if (!lines.empty()) server_.send(client, ReportLines(index, channel, lines));
        }
    }
}

HRESULT LiveSession::chooseFile(const dialog_service::FileDialogRequest& request, std::string& chosen)
{
    // S_FALSE answers that no file was chosen, both for save requests and for a cancelled or
    // failed upload.
    if (request.kind != dialog_service::FileDialogKind::Open) {
        showMessage("saving a file from the page is not offered in the browser yet");
        return S_FALSE;
    }
    const std::optional<std::string> path =
        ask("open-file", request.title.empty() ? std::string("Choose a file") : request.title, "");
    if (!path || path->empty()) return S_FALSE;
    chosen = *path;
    return S_OK;
}

std::string LiveSession::keepUpload(const std::string& name, const std::string& bytes)
{
    std::error_code error;
    // The temporary folder is made once per session; mkdtemp replaces the XXXXXX and creates the
    // folder.
    if (uploads_.empty()) {
        std::string pattern = (fs::temp_directory_path(error) / "vqforms-live-XXXXXX").string();
        if (error || !mkdtemp(pattern.data())) {
            showMessage("cannot keep the file sent: no temporary folder");
            return {};
        }
        uploads_ = pattern;
    }
    // Each file in a folder of its own, so that it keeps the name it had.
    const fs::path folder = uploads_ / std::to_string(++uploadCount_);
    fs::create_directory(folder, error);
    const fs::path path = folder / SafeFileName(name);
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // Checks the folder creation error together with the stream's state after close, so any failed
    // step reports the file as not written.
    if (error || !file) {
        showMessage("cannot keep the file sent: " + path.string() + " cannot be written");
        return {};
    }
    return path.string();
}

void LiveSession::report()
{
    // Instance reports are built only while some tab has its panel open, and at most once every
    // fileCheckMilliseconds.
    bool panelShown = false;
    for (const auto& [client, tab] : tabs_) panelShown = panelShown || tab.panel;
    const bool instancesDue = panelShown && std::chrono::steady_clock::now() >= nextInstanceReport_;
    if (instancesDue)
        nextInstanceReport_ =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(fileCheckMilliseconds);
    const auto& windows = browser_.windows();
    for (std::size_t index = 0; index < windows.size(); ++index) {
        HtmlPage* shown = windows[index]->page();
        if (!shown) {
            reported_.erase(index);
            continue;
        }
        Reported& sent = reported_[index];
        // A new page in the same window starts its counts at zero, so its lines are not skipped.
        if (sent.window != &shown->windowObject()) sent = Reported{&shown->windowObject(), {}, {}};
        const std::string window = std::to_string(index);
        for (const char* channel : kLineChannels) {
            const std::size_t written = shown->diagnostics().written(channel);
            std::size_t& count = sent.lines[channel];
            // count holds the lines already sent; only lines from count up to written go out.
            if (written <= count) continue;
            const std::string message =
                ReportLines(index, channel, shown->diagnostics().linesFrom(channel, count));
            count = written;
            for (const auto& [client, tab] : tabs_) server_.send(client, message);
        }
        if (!instancesDue) continue;
        std::string instances = shown->diagnostics().report("instance", "");
        // An unchanged instance text is not sent again. Opening a panel clears this text in
        // handle, so the next report is sent.
        if (instances == sent.instances) continue;
        sent.instances = std::move(instances);
        const std::string message = "{\"t\":\"report\",\"w\":" + window +
                                    ",\"channel\":\"instance\",\"text\":" + Quoted(sent.instances) + "}";
        for (const auto& [client, tab] : tabs_)
            if (tab.panel) server_.send(client, message);
    }
}

void LiveSession::showMessage(const std::string& text)
{
    const std::string message = "{\"t\":\"message\",\"text\":" + Quoted(text) + "}";
    for (const auto& [client, tab] : tabs_) server_.send(client, message);
}

void LiveSession::alert(const std::string& text)
{
    ask("alert", text, "");
}

bool LiveSession::confirm(const std::string& question)
{
    // Only an answer the tab gave as "ok..." has a value; any other reply, or stopping, reads as
    // declined.
    return ask("confirm", question, "").has_value();
}

std::optional<std::string> LiveSession::prompt(const std::string& question, const std::string& defaultAnswer)
{
    return ask("prompt", question, defaultAnswer);
}

std::optional<std::string> LiveSession::ask(const std::string& kind, const std::string& text,
                                            const std::string& defaultAnswer)
{
    // Outside run there is no loop to take tabs' answers, so the dialog is treated as not
    // answered.
    if (!stop_) return std::nullopt;
    const std::uint64_t number = ++dialogNumber_;
    // Sends the page's current state before the dialog, so tabs show what the script did before
    // asking.
    mirror();
    // Kept so that a tab connecting or resyncing while the dialog is open is sent the dialog as
    // well.
    pendingDialog_ = "{\"t\":\"dialog\",\"id\":" + std::to_string(number) + ",\"kind\":" + Quoted(kind) +
                     ",\"text\":" + Quoted(text) + ",\"value\":" + Quoted(defaultAnswer) + "}";
    if (kind == "open-file") server_.expectUpload(number);
    for (const auto& [client, tab] : tabs_) server_.send(client, pendingDialog_);
    std::optional<std::string> answer;
    bool answered = false;
    // run is blocked inside the page's script, so this loop takes server events itself until an
    // answer comes or stop is set.
    while (!answered && !*stop_) {
        const std::optional<LiveServer::Event> event =
            server_.nextEvent(std::chrono::steady_clock::now() + kLongestWait);
        if (!event) continue;
        if (event->kind == LiveServer::EventKind::Upload) {
            // Files sent for an earlier dialog are dropped.
            if (event->dialog != number) continue;
            const std::string path = keepUpload(event->name, event->text);
            answered = true;
            if (!path.empty()) answer = path;
            continue;
        }
        if (event->kind != LiveServer::EventKind::Message) {
            if (event->kind == LiveServer::EventKind::Connected) {
                // A tab connecting now gets the page, the other windows and the dialog, without
                // connect's navigation by path.
                tabs_[event->client] = Tab{};
                sendPage(event->client, "load");
                sendOtherPages(event->client);
                server_.send(event->client, pendingDialog_);
            } else {
                tabs_.erase(event->client);
            }
            continue;
        }
        const std::optional<Input> input = ParseInput(event->text);
        if (input && input->kind == "answer" && input->node == number) {
            answered = true;
            tabs_[event->client].lastInput = input->number;
            // The reply is "ok", one separator character and then the value, so "ok:abc" gives
            // "abc" and "ok" gives "". A reply not starting with "ok" leaves the answer empty.
            if (input->text.starts_with("ok")) answer = input->text.size() > 3 ? input->text.substr(3) : "";
            continue;
        }
        if (input && input->kind == "resync") {
            sendPage(event->client, "resync");
            sendOtherPages(event->client);
            server_.send(event->client, pendingDialog_);
            continue;
        }
        // Any other message, including an answer to another dialog, waits in held_ until run
        // handles it after this dialog.
        held_.push_back(*event);
    }
    pendingDialog_.clear();
    // From here on, the server refuses files sent for this dialog without reading them.
    server_.expectUpload(0);
    const std::string closed = "{\"t\":\"dialog-closed\",\"id\":" + std::to_string(number) + "}";
    for (const auto& [client, tab] : tabs_) server_.send(client, closed);
    return answer;
}
