/*
 * Parses the serve command's options, works out from the target which folder to serve and which
 * page to show first, then runs that page in a headless browser behind a local live server until a
 * stop signal arrives. Serve sets things up in a fixed order: the headless browser first, with a
 * message callback that reaches the live session only once one exists; then the server is started,
 * then the signal handlers are installed, and only then is the blocking run entered. The atomic
 * stopRequested flag is the state shared between the signal handler and LiveSession::run, which
 * receives it. After run returns, the session pointer is cleared before the server stops and the
 * windows close.
 */
#include "host/cli/ServeCommand.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <ostream>

#include "host/cli/CommandLine.h"
#include "host/cli/CommandLineTools.h"
#include "host/cli/HeadlessBrowser.h"
#include "host/live/LiveServer.h"
#include "host/live/LiveSession.h"
#include "host/windows/Browser.h"

// Declared here so that posix_spawnp can pass the process's own environment on to xdg-open.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using command_line::AddOption;
using command_line::Failure;
using command_line::UsageError;

// Every option is kept as text. Serve parses the port and the script timeout, and Run's callback
// checks the timeout and the registry before serving starts.
struct ServeOptions {
    std::string target;
    std::string port;
    bool open = false;
    std::string scriptTimeout;
    std::string registry;
};

// Written only by RequestStop and read by the live session's run. Being atomic, the write from
// inside the signal handler does not race those reads.
std::atomic<bool> stopRequested{false};

// A signal handler, so it only stores to the atomic flag and does nothing else.
void RequestStop(int)
{
    stopRequested = true;
}

void Declare(CLI::App& app, ServeOptions& options)
{
    app.add_option("PAGE", options.target, "The page (a file or a URL) or a folder of pages")
        ->required()
        ->type_name("PAGE|URL|DIR");
    AddOption(app, "--port", options.port, "N", "The port on 127.0.0.1 (default: a free one)");
    app.add_flag("--open", options.open, "Opens the address in the desktop's browser (xdg-open)");
    AddOption(app, "--script-timeout", options.scriptTimeout, "MS", "How long one script may run (5000)");
    AddOption(app, "--registry", options.registry, "FILE", "The registry to use");
    app.footer(ServeCommand::Usage());
}

// What is served: the folder, whether it is listed, and the page shown first.
struct Served {
    std::string root;
    bool listFolders = false;
    std::string firstUrl;
};

Served WhatToServe(const std::string& target)
{
    Served served;
    // Any target containing "://" counts as a URL, whatever its scheme.
    if (target.find("://") != std::string::npos) {
        served.firstUrl = target;
        return served;
    }
    std::error_code error;
    const fs::path path = fs::absolute(target, error);
    if (fs::is_directory(path, error)) {
        served.root = fs::canonical(path, error).string();
        served.listFolders = true;
        const fs::path index = fs::path(served.root) / "index.html";
        served.firstUrl =
            fs::is_regular_file(index, error) ? command_line_tools::PageUrl(index.string()) : "about:blank";
        return served;
    }
    if (!fs::is_regular_file(path, error))
        throw UsageError("cannot read " + target + ": no such file or folder");
    // The page's own folder becomes the root, so only files inside it are served.
    served.root = fs::canonical(path.parent_path(), error).string();
    served.firstUrl = command_line_tools::PageUrl(fs::canonical(path, error).string());
    return served;
}

// Runs xdg-open, found on PATH, and waits for it to end. Its exit status is not looked at, and a
// failure to start it is only reported, so serving goes on either way.
void OpenInBrowser(const std::string& address, std::ostream& errors)
{
    // posix_spawnp needs an argument list ended by a null pointer. The const_cast is there only
    // because the API takes char* const*.
    const char* arguments[] = {"xdg-open", address.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, const_cast<char* const*>(arguments), environ) !=
        0) {
        errors << "vqforms serve: cannot run xdg-open; open the address yourself\n";
        return;
    }
    int status = 0;
    // Waiting reaps the child, so no zombie process is left behind.
    waitpid(child, &status, 0);
}

void CatchStopSignals()
{
    // sa_flags stays zero, so SA_RESTART is not set for the two stop signals.
    struct sigaction action {};
    action.sa_handler = &RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // With SIGPIPE ignored, writing to a browser connection that has closed gives a write error
    // instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
}

int Serve(const ServeOptions& options, std::ostream& out, std::ostream& errors)
{
    const Served served = WhatToServe(options.target);
    // An empty --port becomes 0, which asks for a free port. Any value from 0 to 65535 is
    // accepted.
    const int port = options.port.empty()
                         ? 0
                         : static_cast<int>(command_line::ParseWholeNumber("--port", options.port, 0, 65535));
    // The lambda below captures this pointer by reference. Messages that come before the session
    // exists, or after it is cleared, go only to `errors`.
    LiveSession* session = nullptr;  // shows the browser's messages in the tabs once it runs
    HeadlessBrowser headless(
        "vqforms serve", options.registry,
        [&errors, &session](const std::string& line) {
            errors << command_line_tools::OneLine(line) << std::endl;
            if (session) session->showMessage(line);
        },
        EventLoop::Clock::Real);
    headless.reportMissingComponents(true);
    Browser& browser = headless.browser();
    // The author's side panel shows what the pages report on these channels.
    browser.recordReportChannels({"events", "errors", "instance"});
    // The timeout was already checked in Run's callback; here it is parsed again to set the
    // budget.
    if (!options.scriptTimeout.empty())
        browser.setScriptTimeBudget(std::chrono::milliseconds(
            command_line::ParseMilliseconds("--script-timeout", options.scriptTimeout)));

    LiveServer server({served.root, served.listFolders, port});
    std::string why;
    // Failure is the case the header gives exit code 1 for.
    if (!server.start(why)) throw Failure(why);
    // Cleared before the handlers go in, so a stop left over from an earlier call in the same
    // process does not end this run at once.
    stopRequested = false;
    CatchStopSignals();
    LiveSession live(browser, headless.dialogs(), headless.loop(), server);
    session = &live;
    BrowserWindow& first = browser.open(served.firstUrl);
    // A first page that cannot load gives the usage exit code, 2.
    if (FAILED(first.loadResult())) return command_line::kUsageExit;

    std::string path = LiveSession::PathUnderRoot(server.root(), served.firstUrl);
    // PathUnderRoot gives an empty path for a URL it cannot place under the root, for example an
    // http address or about:blank. Such a URL falls back to "/".
    if (path.empty()) path = "/";
    // A folder is always shown from its listing at "/". A single page is shown from its own path.
    const std::string address = server.address(served.listFolders ? "/" : path);
    // Only the address goes to `out`; the notice for the person goes to `errors`.
    out << address << std::endl;
    errors << "vqforms serve: showing " << served.firstUrl << " at the address above; Ctrl-C stops"
           << std::endl;
    if (options.open) OpenInBrowser(address, errors);
    // Blocks until a signal sets stopRequested.
    live.run(stopRequested);
    // From here on, messages raised while the server stops and the windows close go only to
    // `errors`.
    session = nullptr;
    server.stop();
    browser.closeAll();
    return 0;
}

}  // namespace

const char* ServeCommand::Usage()
{
    return "Runs PAGE in the host (its scripts, behaviours and the engine run here) and\n"
           "shows it live in a browser on this machine: prints an address on 127.0.0.1\n"
           "with a token (requests without it are refused), mirrors every change of\n"
           "the page to each tab and does what the user does there as user input.\n"
           "Alerts, confirms, prompts, the windows and dialogs the page opens and the\n"
           "file picker of its upload controls appear in the browser. A change of the page's\n"
           "file, style sheets or script files on disk reloads it. A folder (DIR) is\n"
           "listed and any page in it can be opened; only files inside the page's\n"
           "folder (or DIR) are served. Ctrl-C (or SIGTERM) stops the server.\n"
           "In the browser, Ctrl+Shift+L (or ?panel=1 in the address) shows the\n"
           "side panel: the event log and the page's report channels.\n";
}

// The second callback checks the timeout text and the registry file before Serve, so bad values
// raise their error before any browser or server is set up.
int ServeCommand::Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors)
{
    ServeOptions options;
    return command_line::Run(
        "serve", "Shows a page running in the host live in a browser.", arguments, out, errors,
        [&](CLI::App& app) { Declare(app, options); },
        [&] {
            if (!options.scriptTimeout.empty())
                command_line::ParseMilliseconds("--script-timeout", options.scriptTimeout);
            command_line::CheckRegistryFile(options.registry);
            return Serve(options, out, errors);
        });
}
