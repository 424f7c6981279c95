/*
 * Runs the `vqforms run` command. Declare binds the command-line text into RunOptions. Check then
 * rejects bad --dump values, timeouts and registry files before anything is loaded, and Load does
 * the work. Load builds a HeadlessBrowser, records only the report channels that the dumps ask
 * for, and opens the page in a first window. It then performs each --do action in order through
 * Perform, settling the event loop after each one and stopping at the first problem or unanswered
 * dialog. Finally LetDialogsFinish lets open dialogs report back, each --dump is printed in turn,
 * and every window is closed.
 */
#include "host/cli/RunCommand.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>

#include "host/cli/CommandLine.h"
#include "host/cli/CommandLineTools.h"
#include "host/cli/HeadlessBrowser.h"
#include "host/dom/DomElement.h"
#include "host/dom/DomText.h"
#include "host/dom/ElementSelector.h"
#include "host/events/UserInput.h"
#include "host/loop/EventLoop.h"
#include "host/net/UrlLoader.h"
#include "host/page/CHTMLElement.h"
#include "host/page/HtmlPage.h"
#include "host/page/PageObjects.h"
#include "host/script/ScriptEngine.h"
#include "host/windows/Browser.h"
#include "host/windows/HeadlessDialogs.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/Registry.h"

namespace {

using command_line::AddList;
using command_line::AddOption;
using command_line::Failure;
using command_line::UsageError;

// Holds raw option text. The timeouts stay strings so that an empty value means the option was not
// given and the browser keeps its own default.
struct RunOptions {
    std::string page;
    std::vector<std::string> actions;
    std::vector<std::string> dumps;
    std::string scriptTimeout;
    std::string loadTimeout;
    std::string registry;
};

// How far the page clock moves on at most, at the end of a run, for the
// dialogs the pages opened to finish what they started.
constexpr std::int64_t kDialogWaitMilliseconds = 10'000;

// The report channels of the form's engine that --dump names.
const std::set<std::string> kReportChannels{"events", "errors", "instance"};

// A --dump value: what to print and, for instance=ID, which.
struct Dump {
    std::string kind;
    std::string argument;
};

// Splits at the first '=' only: "instance=a=b" gives kind "instance" and argument "a=b". Text with
// no '=' gives an empty argument.
Dump SplitDump(const std::string& text)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) return {text, ""};
    return {text.substr(0, equals), text.substr(equals + 1)};
}

void Declare(CLI::App& app, RunOptions& options)
{
    app.add_option("PAGE", options.page, "The page: a file or a URL")->required()->type_name("PAGE|URL");
    AddList(app, "--do", options.actions, "ACTION", "Does ACTION as a user would, in turn");
    AddList(app, "--dump", options.dumps, "WHAT",
            "What to print at the end, in turn: dom, text, registry, or a report of the form's "
            "engine: events, errors, instance[=ID]");
    AddOption(app, "--script-timeout", options.scriptTimeout, "MS", "How long one script may run (5000)");
    AddOption(app, "--load-timeout", options.loadTimeout, "MS",
              "How long loading a page with its resources may take in all (120000; 0: no bound); "
              "what is not read by then is reported and skipped");
    AddOption(app, "--registry", options.registry, "FILE", "The registry to use");
    app.footer(RunCommand::Usage());
}

// Runs before any browser exists, so a rejected value ends the command without loading the page.
void Check(const RunOptions& options)
{
    for (const std::string& dump : options.dumps) {
        const Dump what = SplitDump(dump);
        const bool known = what.kind == "dom" || what.kind == "text" || what.kind == "registry" ||
                           kReportChannels.count(what.kind) != 0;
        if (!known) throw UsageError("--dump takes dom, text, registry, events, errors or instance[=ID]");
        // Tests the raw text rather than the argument, so "dom=" with an empty value is still
        // refused.
        if (what.kind != "instance" && dump.find('=') != std::string::npos)
            throw UsageError("--dump " + what.kind + " takes no =VALUE");
    }
    if (!options.scriptTimeout.empty())
        command_line::ParseMilliseconds("--script-timeout", options.scriptTimeout);
    if (!options.loadTimeout.empty()) command_line::ParseMilliseconds("--load-timeout", options.loadTimeout);
    command_line::CheckRegistryFile(options.registry);
}

// The words of an action: its verb, its selector and the rest of the line.
struct Action {
    std::string verb;
    std::string selector;
    std::string rest;
};

// The verb ends at the first space. The selector starts after any run of spaces and ends at the
// next space. Rest is everything after that one space, with its spaces kept. For example, "type
// #name  Ann Lee" gives verb "type", selector "#name" and rest " Ann Lee".
Action SplitAction(const std::string& text)
{
    Action action;
    const std::size_t verbEnd = std::min(text.find(' '), text.size());
    action.verb = text.substr(0, verbEnd);
    const std::size_t selectorStart = text.find_first_not_of(' ', verbEnd);
    // A verb on its own, such as "wait", leaves both selector and rest empty.
    if (selectorStart == std::string::npos) return action;
    const std::size_t selectorEnd = std::min(text.find(' ', selectorStart), text.size());
    action.selector = text.substr(selectorStart, selectorEnd - selectorStart);
    if (selectorEnd < text.size()) action.rest = text.substr(selectorEnd + 1);
    return action;
}

// The words after the verb, as one text ("answer ok Ann Lee" → "ok Ann Lee").
std::string ArgumentText(const std::string& text)
{
    const std::size_t space = text.find(' ');
    // Skips the spaces right after the verb but keeps later ones, so a multi-word answer or a path
    // with spaces stays whole.
    return space == std::string::npos ? std::string() : text.substr(text.find_first_not_of(' ', space));
}

// Performs one action on the first window's page; returns "" or why it could
// not be done.
std::string Perform(HtmlPage& page, HeadlessDialogs& dialogs, const std::string& text)
{
    const Action action = SplitAction(text);
    if (action.verb == "wait") {
        // For wait, the selector word holds the number of milliseconds to move the page clock.
        page.loop().advance(command_line::ParseMilliseconds("wait", action.selector));
        return {};
    }
    if (action.verb == "answer") {
        // A false return means queueAnswer did not recognise the answer word. Answers are queued
        // for dialogs that open later.
        return dialogs.queueAnswer(ArgumentText(text)) ? std::string() : "answer takes ok, yes, cancel or no";
    }
    if (action.verb == "file") {
        if (action.selector.empty()) return "file needs a path";
        // The test for a missing path uses the selector word, but the queued path is the whole
        // argument text, spaces included.
        dialogs.queueFile(ArgumentText(text));
        return {};
    }
    // wait, answer and file have already returned above, so only the element verbs reach the
    // selector lookup below.
    if (action.verb != "click" && action.verb != "type" && action.verb != "focus" && action.verb != "key")
        return "unknown action \"" + action.verb + "\" (click, type, focus, key, wait, answer, file)";
    const std::optional<ElementSelector> selector = ElementSelector::parse(action.selector);
    if (!selector) return "\"" + action.selector + "\" is not a selector (#id, .class, tag, prefix:tag)";
    DomElement* element = selector->first(page.document());
    if (!element) return "no element matches " + action.selector;
    // Every action acts on the first element that matches, in the form of its page object.
    ComPtr<CHTMLElement> target = page.objects().elementObject(*element);
    UserInput user(page);
    // Exactly one of these branches matches the verb checked above. Only key can fail, when
    // pressKey does not know the key name.
    if (action.verb == "click") user.click(*target);
    if (action.verb == "focus") user.focus(*target);
    if (action.verb == "type") user.typeText(*target, action.rest);
    if (action.verb == "key" && !user.pressKey(*target, action.rest))
        return "unknown key \"" + action.rest + "\"";
    return {};
}

// The text a reader sees: the body's text outside script and style, one
// line per line of text, blank lines and surrounding blanks dropped.
std::string VisibleText(const DomNode& root)
{
    std::string text;
    // Walks the subtree under root in document order and joins text nodes with no separator. The
    // whole subtree of an unprefixed script or style element is skipped, but prefixed elements
    // with those names are kept.
    for (const DomNode* node = &root; node;) {
        const DomElement* element = node->asElement();
        const bool hidden = element && !element->isPrefixed() &&
                            (element->localName() == "script" || element->localName() == "style");
        if (node->nodeType() == DomNodeType::Text) text += static_cast<const DomText*>(node)->data();
        node = hidden ? node->nextSkippingChildren(&root) : node->nextInTree(&root);
    }
    std::string lines;
    std::size_t start = 0;
    // Splits on '\n', trims spaces, tabs and carriage returns at both ends, and drops lines left
    // empty. For example, "  a \n\n b" gives "a\nb\n".
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = std::string_view(text).substr(start, end - start);
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string_view::npos)
            lines.append(line.substr(first, line.find_last_not_of(" \t\r") + 1 - first)).push_back('\n');
        start = end + 1;
    }
    return lines;
}

void DumpPage(HtmlPage& page, const Dump& dump, std::ostream& out)
{
    if (dump.kind == "dom") out << page.document().documentHTML() << "\n";
    // Prints the events, errors or instance report, passing the ID argument that only instance may
    // carry.
    if (kReportChannels.count(dump.kind)) out << page.diagnostics().report(dump.kind, dump.argument);
    if (dump.kind != "text") return;
    DomElement* body = page.document().body();
    // When the document has no body, the whole document is used instead.
    out << VisibleText(body ? static_cast<DomNode&>(*body) : page.document());
}

// Each window and dialog in the order they were opened; with more than one,
// or when it is closed, each under a line that names it.
void DumpWindows(const Browser& browser, const Dump& dump, std::ostream& out)
{
    const auto& windows = browser.windows();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const BrowserWindow& window = *windows[i];
        // A single open window prints with no header. A closed window always gets a header reading
        // "(closed)" and prints nothing else.
        if (windows.size() > 1 || !window.page()) {
            out << "== " << (window.kind() == BrowserWindow::Kind::Dialog ? "dialog " : "window ") << i + 1
                << ": " << (window.page() ? window.page()->url() : std::string("(closed)")) << " ==\n";
        }
        if (window.page()) DumpPage(*window.page(), dump, out);
    }
}

// Only dialogs count here; pending timers on ordinary windows do not keep LetDialogsFinish going.
bool DialogHasTimers(const Browser& browser)
{
    for (const auto& window : browser.windows())
        if (window->kind() == BrowserWindow::Kind::Dialog && window->page() &&
            window->page()->hasPendingTimers())
            return true;
    return false;
}

// A dialog a page opened may report back only after a while (the engine's
// error window, for one, reports to its form two seconds after it loads):
// before the run reports, the page clock moves on from timer to timer while
// an open dialog still has one waiting, for at most kDialogWaitMilliseconds.
// Every window's timers that fall due meanwhile run, in order.
void LetDialogsFinish(const Browser& browser, EventLoop& loop)
{
    // The limit is fixed from the clock when the wait starts, so timers added later cannot extend
    // it.
    const std::int64_t end = loop.now() + kDialogWaitMilliseconds;
    while (DialogHasTimers(browser)) {
        const std::optional<std::int64_t> due = loop.nextTimerDue();
        // Stops when no timer is scheduled or the next one is due past the limit. For example,
        // with the clock at 1000 and end at 11000, a timer due at 12000 ends the wait without
        // moving the clock.
        if (!due || *due > end) break;
        // The step is clamped at zero, so an overdue timer gives advance a zero step rather than a
        // negative one.
        loop.advance(std::max<std::int64_t>(*due - loop.now(), 0));
    }
}

// The registry the run used, as its file holds it.
void DumpRegistry(std::ostream& out)
{
    // Binary mode copies the file's bytes unchanged. A file that cannot be opened prints nothing.
    std::ifstream file(Registry::Process().filePath(), std::ios::binary);
    if (file) out << file.rdbuf();
}

int Load(const RunOptions& options, std::ostream& out, std::ostream& errors)
{
    // Each line the headless browser reports is written to errors, flattened to a single line.
    HeadlessBrowser headless("vqforms run", options.registry, [&errors](const std::string& line) {
        errors << command_line_tools::OneLine(line) << "\n";
    });
    headless.reportMissingComponents(true);
    Browser& browser = headless.browser();
    HeadlessDialogs& dialogs = headless.dialogs();
    std::set<std::string> channels;
    for (const std::string& dump : options.dumps)
        if (kReportChannels.count(SplitDump(dump).kind)) channels.insert(SplitDump(dump).kind);
    browser.recordReportChannels(channels);
    if (!options.scriptTimeout.empty())
        browser.setScriptTimeBudget(std::chrono::milliseconds(
            command_line::ParseMilliseconds("--script-timeout", options.scriptTimeout)));
    if (!options.loadTimeout.empty())
        browser.setLoadBudget(std::chrono::milliseconds(
            command_line::ParseMilliseconds("--load-timeout", options.loadTimeout)));
    BrowserWindow& first = browser.open(command_line_tools::PageUrl(options.page));
    // A page that cannot be loaded exits with the usage code, not the failure code.
    if (FAILED(first.loadResult())) return command_line::kUsageExit;
    for (const std::string& action : options.actions) {
        std::string problem;
        try {
            // Actions always target the first window. Once its page is gone, every later action
            // fails as closed.
            problem = first.page() ? Perform(*first.page(), dialogs, action) : "the window is closed";
        } catch (const command_line::CommandError& error) {
            problem = error.message;
        }
        // The loop settles after every action, including one that failed, before any problem is
        // thrown. A dialog the action left unanswered then counts as that action's failure.
        headless.loop().settle();
        if (problem.empty() && !dialogs.unanswered().empty())
            problem = "nobody answered \"" + dialogs.unanswered() +
                      "\" (give --do 'answer ok' or --do 'file PATH' before)";
        if (!problem.empty()) throw Failure(action + ": " + problem);
    }
    // Catches dialogs still waiting after the last action, before the clock is moved on.
    if (!dialogs.unanswered().empty()) throw Failure("nobody answered \"" + dialogs.unanswered() + "\"");
    LetDialogsFinish(browser, headless.loop());
    // Checked again because timers run by LetDialogsFinish may open dialogs that need answers.
    if (!dialogs.unanswered().empty()) throw Failure("nobody answered \"" + dialogs.unanswered() + "\"");
    // Dumps print in command-line order, and each non-registry dump covers every window.
    for (const std::string& text : options.dumps) {
        const Dump dump = SplitDump(text);
        if (dump.kind == "registry")
            DumpRegistry(out);
        else
            DumpWindows(browser, dump, out);
    }
    // Reached only when no Failure was thrown.
    browser.closeAll();
    return 0;
}

}  // namespace

const char* RunCommand::Usage()
{
    return "Loads PAGE headless, runs its scripts and behaviours, performs each ACTION\n"
           "as a user would, then prints each window's page as HTML (dom) or as its\n"
           "text, or the registry the run used. Says on standard error when the page\n"
           "filter or the engine is not registered.\n"
           "ACTION: click SEL | focus SEL | type SEL TEXT | key SEL KEY | wait MS |\n"
           "        answer ok|cancel|yes|no [TEXT] | file PATH (answers for later dialogs)\n"
           "SEL: #id, .class, tag or prefix:tag; KEY: Enter, Escape, Tab, Up, Down,\n"
           "PageUp, PageDown, ... or one character. Exits with 1 when an action cannot\n"
           "be done, 2 for a command line that cannot be run or a page that cannot be read.\n";
}

int RunCommand::Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors)
{
    RunOptions options;
    return command_line::Run(
        "run", "Loads a page headless, does what a user would and prints the outcome.", arguments, out,
        errors, [&](CLI::App& app) { Declare(app, options); },
        [&] {
            // Check runs after the options are parsed but before Load, so a value that cannot be
            // used stops the command before any page is opened.
            Check(options);
            return Load(options, out, errors);
        });
}
