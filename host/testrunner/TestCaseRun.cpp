/*
 * Carries out the steps of one test script against a browser and reports the first step that
 * fails. run passes each step in order to perform, which dispatches on the step's kind to one
 * method per action or assertion. Each method returns an empty string when the step holds and the
 * reason otherwise; an exception thrown by a step also fails it. Actions reach a control through
 * locate, which combines ControlLocator and ControlView, then settle the event loop. The steps
 * share the window from the last open, the queue of messages shown since then and the window
 * object last waited for.
 */
#include "host/testrunner/TestCaseRun.h"

#include <exception>
#include <filesystem>

#include "host/dom/DomElement.h"
#include "host/dom/DomText.h"
#include "host/events/UserInput.h"
#include "host/loop/EventLoop.h"
#include "host/page/CHTMLElement.h"
#include "host/page/CHTMLWindow.h"
#include "host/page/HtmlPage.h"
#include "host/page/PageObjects.h"
#include "host/testrunner/ControlLocator.h"
#include "host/testrunner/ControlView.h"
#include "host/windows/Browser.h"
#include "host/windows/HeadlessDialogs.h"
#include "platform/text/CharacterClasses.h"
#include "platform/text/NumberText.h"

namespace {

// Each line of this diagnostics channel begins with an exception event's name, up to the first
// tab.
constexpr const char* kErrorsChannel = "errors";

// Text as a reader takes it in: runs of white space read as one space,
// none at either end.
std::string Collapsed(std::string_view text)
{
    // Example: "  a\n  b " gives "a b"; text that is all white space gives "".
    std::string collapsed;
    for (std::string_view word : character_class::Split(text, character_class::IsHtmlWhitespace)) {
        if (!collapsed.empty()) collapsed += ' ';
        collapsed += word;
    }
    return collapsed;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// A form of the forms folder as a file: URL.
std::string FormUrl(const std::string& formsFolder, const std::string& href)
{
    // An href with a scheme is used as it stands; any other href is resolved against the forms
    // folder into an absolute path.
    if (href.find("://") != std::string::npos) return href;
    const std::string path = std::filesystem::absolute(std::filesystem::path(formsFolder) / href).string();
    std::string url = "file://";
    for (char c : path) {
        // Only space, percent, hash and question mark are percent-escaped, high nibble first, so
        // '#' (0x23) becomes %23. All other bytes are copied as they are.
        if (c == ' ' || c == '%' || c == '#' || c == '?') {
            constexpr char kHex[] = "0123456789ABCDEF";
            url += '%';
            url += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            url += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            url += c;
        }
    }
    return url;
}

bool IsHtmlElement(const DomElement& element, std::string_view localName)
{
    return !element.isPrefixed() && element.namespaceURI().empty() && element.localName() == localName;
}

std::string Title(HtmlPage& page)
{
    // The first title element that counts as HTML wins, and its text is collapsed; a page without
    // one gives "".
    for (DomElement* element : page.document().getElementsByTagName("title"))
        if (IsHtmlElement(*element, "title")) return Collapsed(element->innerText());
    return {};
}

// The text the page shows: the text of its body outside scripts, style
// sheets and elements that are not shown.
std::string ShownText(HtmlPage& page)
{
    DomElement* root = page.document().body();
    if (!root) root = page.document().documentElement();
    // The body is used, or the root element when there is no body. Nothing is shown when that
    // element or one around it is hidden.
    if (!root || !ControlView::IsShown(page, *root)) return {};
    std::string text;
    for (DomNode* node = root; node;) {
        const DomElement* element = node->asElement();
        const bool hidden =
            element && (IsHtmlElement(*element, "script") || IsHtmlElement(*element, "style") ||
                        ControlView::HidesItsContent(page, *element));
        // Text nodes are joined with nothing between them, so a search can match across node
        // boundaries.
        if (node->nodeType() == DomNodeType::Text) text += static_cast<const DomText*>(node)->data();
        // Skipping a hidden element's subtree leaves out script and style text as well as text
        // under hidden elements.
        node = hidden ? node->nextSkippingChildren(root) : node->nextInTree(root);
    }
    return text;
}

// The state token of an assert-control-… step: "vq-readonly" for
// assert-control-readonly.
std::string StateToken(const std::string& kind)
{
    // This is called only for kinds starting with "assert-control-", so the substring always
    // starts inside the kind.
    return "vq-" + kind.substr(std::string("assert-control-").size());
}

// The exception events reported on the page, by name, in order.
std::vector<std::string> Exceptions(HtmlPage& page)
{
    std::vector<std::string> names;
    for (const std::string& line : page.diagnostics().linesFrom(kErrorsChannel))
        names.push_back(line.substr(0, line.find('\t')));
    return names;
}

std::string Joined(const std::vector<std::string>& texts, const std::string& separator)
{
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : separator) + text;
    return joined;
}

}  // namespace

TestCaseRun::TestCaseRun(Browser& browser, HeadlessDialogs& dialogs, EventLoop& loop, std::string formsFolder)
    : browser_(browser), dialogs_(dialogs), loop_(loop), formsFolder_(std::move(formsFolder))
{
    // Each message is queued collapsed, so it compares equal to a collapsed expectation. The
    // destructor removes this watcher because it captures this.
    dialogs_.watchMessages([this](const std::string& text) { messages_.push_back(Collapsed(text)); });
}

TestCaseRun::~TestCaseRun()
{
    // The empty function replaces the watcher that captures this.
    dialogs_.watchMessages({});
}

TestOutcome TestCaseRun::run(const TestScript& script)
{
    // A script with a placeholder step runs no steps at all; it is NotRunnable, with the step's
    // msg attribute.
    if (const TestStep* placeholder = script.placeholder())
        return {TestOutcome::Verdict::NotRunnable, 0, placeholder->describe(), placeholder->attribute("msg")};
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        const TestStep& step = script.steps[i];
        std::string why;
        try {
            why = perform(step);
        } catch (const std::exception& error) {
            // An exception fails only this step, but it ends the script like any other failure.
            why = std::string("the step broke off: ") + error.what();
        }
        // Step numbers in the outcome count from 1.
        if (!why.empty()) return TestOutcome::Failure(why, i + 1, step.describe());
    }
    // This is reached only when every step returned no reason.
    return {};
}

std::string TestCaseRun::perform(const TestStep& step)
{
    const std::string& kind = step.kind;
    if (kind == "open") return open(step.attribute("href"));
    if (kind == "assert-title") return assertTitle(step.attribute("title"));
    // The exact presence kinds and the value prefix are tested before the general assert-control-
    // prefix, which takes every other state kind, such as assert-control-readonly.
    if (kind == "assert-control-present") return assertPresence(step, true);
    if (kind == "assert-control-not-present") return assertPresence(step, false);
    // The prefix covers assert-control-value and its -contains and -in-range forms.
    if (kind.starts_with("assert-control-value")) return assertValue(step);
    if (kind.starts_with("assert-control-")) return assertState(step);
    if (kind == "assert-selection-options") return assertOptions(step);
    if (kind == "assert-message") return assertMessage(step.attribute("message"));
    if (kind == "assert-messages") return assertMessages(step);
    if (kind == "assert-no-messages") return assertNoMessages();
    if (kind == "assert-exception") return assertException(step.attribute("type"));
    if (kind == "assert-message-or-exception") return assertMessageOrException(step);
    if (kind == "assert-text-present") return assertText(step.attribute("text"), true);
    if (kind == "assert-text-not-present") return assertText(step.attribute("text"), false);
    if (kind == "click") return click(step);
    if (kind.starts_with("type-")) return type(step);
    if (kind == "select-option") return selectOption(step);
    if (kind == "wait-for-page-to-load") return waitForPageToLoad();
    // An unknown kind fails the step rather than being skipped.
    return "the runner cannot do <" + kind + ">";
}

std::string TestCaseRun::open(const std::string& href)
{
    // All windows are closed and the message queue emptied, so each open starts without what
    // earlier pages showed.
    browser_.closeAll();
    messages_.clear();
    const std::string url = FormUrl(formsFolder_, href);
    window_ = &browser_.open(url);
    // The loop is settled before the load result and the page are read.
    settle();
    if (FAILED(window_->loadResult())) return "cannot load " + url;
    if (!window_->page()) return "the page closed its window";
    // A later wait-for-page-to-load compares against this window object, so the wait holds only
    // once another page is shown.
    pageWaitedFor_ = ComPtr<CHTMLWindow>(&window_->page()->windowObject());
    return {};
}

std::string TestCaseRun::assertTitle(const std::string& title)
{
    std::string why;
    HtmlPage* shown = page(why);
    if (!shown) return why;
    const std::string actual = Title(*shown);
    // Both sides are collapsed, so differences in white space alone do not fail the step.
    if (actual == Collapsed(title)) return {};
    return "the title is " + Quoted(actual);
}

std::string TestCaseRun::assertPresence(const TestStep& step, bool present)
{
    std::string why;
    const std::optional<ControlView> view = locate(step, why);
    // A control that cannot be found counts as not shown, so assert-control-not-present holds for
    // a missing control as well as a hidden one.
    const bool isShown = view && view->isShown();
    if (isShown == present) return {};
    // When presence is wanted, a hidden control gets its own reason, and a missing one gives
    // locate's reason.
    if (present) return view ? step.attribute("locator") + " is not shown" : why;
    return step.attribute("locator") + " is shown";
}

std::string TestCaseRun::assertState(const TestStep& step)
{
    std::string why;
    const std::optional<ControlView> view = locate(step, why);
    if (!view) return why;
    const std::string token = StateToken(step.kind);
    if (view->hasStateToken(token)) return {};
    return step.attribute("locator") + " lacks the class " + token +
           " (its classes: " + Quoted(Collapsed(view->control().className())) + ")";
}

std::string TestCaseRun::assertValue(const TestStep& step)
{
    std::string why;
    const std::optional<ControlView> view = locate(step, why);
    if (!view) return why;
    const std::string& locator = step.attribute("locator");
    const std::optional<std::string> value = view->value();
    if (!value) return locator + " shows no value (nothing in it has the class vq-value)";
    // The -contains form is a plain substring test on the untrimmed value.
    if (step.kind == "assert-control-value-contains") {
        if (value->find(step.attribute("value")) != std::string::npos) return {};
        return locator + " shows " + Quoted(*value) + ", which does not contain " +
               Quoted(step.attribute("value"));
    }
    if (step.kind == "assert-control-value-in-range") {
        const std::optional<double> number = number_text::ParseDecimal(*value);
        const double start = *number_text::ParseDecimal(step.attribute("start"));
        const double end = *number_text::ParseDecimal(step.attribute("end"));
        // Both ends of the range are included: with start 1 and end 5, shown values 1 and 5 pass,
        // while 5.5 or a value that is not a decimal number fails.
        if (number && *number >= start && *number <= end) return {};
        return locator + " shows " + Quoted(*value) + ", not a number from " + step.attribute("start") +
               " to " + step.attribute("end");
    }
    const std::string trim = step.attribute("trim");
    // Trimming applies only for "true" or "1". It strips XML white space at both ends of both
    // sides but leaves inner white space, which must still match.
    const bool trimmed = trim == "true" || trim == "1";
    const std::string expected = step.attribute("value");
    const auto compared = [trimmed](const std::string& text) {
        return trimmed ? std::string(character_class::Trim(text, character_class::IsXmlWhitespace)) : text;
    };
    if (compared(*value) == compared(expected)) return {};
    return locator + " shows " + Quoted(*value) + ", not " + Quoted(expected);
}

std::string TestCaseRun::assertOptions(const TestStep& step)
{
    std::string why;
    const std::optional<ControlView> view = locate(step, why);
    if (!view) return why;
    const std::optional<std::vector<std::string>> options = view->options();
    const std::string& locator = step.attribute("locator");
    if (!options) return locator + " shows no list of options";
    // Labels are joined with a bare comma, so the options attribute must list them with no space
    // after each comma.
    const std::string offered = Joined(*options, ",");
    if (offered == step.attribute("options")) return {};
    return locator + " offers " + Quoted(offered);
}

std::string TestCaseRun::assertMessage(const std::string& message)
{
    const std::string expected = Collapsed(message);
    // Messages are checked in the order shown; a match is removed, so the next assert-message
    // checks the following one.
    if (messages_.empty()) return "no message was shown";
    const std::string next = messages_.front();
    // A mismatch leaves the message in the queue.
    if (next != expected) return "the next message shown is " + Quoted(next);
    messages_.pop_front();
    return {};
}

std::string TestCaseRun::assertMessages(const TestStep& step)
{
    for (std::size_t i = 0; i < step.messages.size(); ++i) {
        // Each expected message consumes one from the queue. The first mismatch stops the check,
        // and messages matched before it stay consumed.
        const std::string why = assertMessage(step.messages[i]);
        if (!why.empty())
            return "message " + std::to_string(i + 1) + " " + Quoted(step.messages[i]) + ": " + why;
    }
    return {};
}

std::string TestCaseRun::assertNoMessages()
{
    // The queue holds what was shown since the last open, minus what earlier assertions consumed.
    if (messages_.empty()) return {};
    return "the message " + Quoted(messages_.front()) + " was shown";
}

std::string TestCaseRun::assertException(const std::string& type)
{
    std::string why;
    HtmlPage* shown = page(why);
    if (!shown) return why;
    const std::vector<std::string> raised = Exceptions(*shown);
    // Any reported exception with that name satisfies the step, wherever it comes in the list.
    for (const std::string& name : raised)
        if (name == type) return {};
    return "no " + type + " was raised" + (raised.empty() ? "" : " (only " + Joined(raised, ", ") + ")");
}

std::string TestCaseRun::assertMessageOrException(const TestStep& step)
{
    const std::string message = Collapsed(step.attribute("message"));
    // A matching message is consumed and the exception is not looked at. Otherwise the exception
    // is checked and the queue is left as it is.
    if (!messages_.empty() && messages_.front() == message) {
        messages_.pop_front();
        return {};
    }
    const std::string exception = assertException(step.attribute("exception"));
    if (exception.empty()) return {};
    return (messages_.empty() ? "no message was shown"
                              : "the next message shown is " + Quoted(messages_.front())) +
           ", and " + exception;
}

std::string TestCaseRun::assertText(const std::string& text, bool present)
{
    std::string why;
    HtmlPage* shown = page(why);
    if (!shown) return why;
    // This is a plain substring search; the expected text is not collapsed, so its white space
    // must match the page's text nodes.
    const bool found = ShownText(*shown).find(text) != std::string::npos;
    if (found == present) return {};
    return present ? "the page does not show " + Quoted(text) : "the page shows " + Quoted(text);
}

std::string TestCaseRun::click(const TestStep& step)
{
    std::string why;
    const std::optional<ControlView> view = locate(step, why);
    if (!view) return why;
    // A hidden control fails the step before any input is sent.
    if (!view->isShown()) return step.attribute("locator") + " is not shown, so it cannot be clicked";
    ComPtr<CHTMLElement> target = view->page().objects().elementObject(view->clickTarget());
    // The click goes through UserInput to the page's object for the click target, and the loop is
    // then settled.
    UserInput(view->page()).click(*target);
    settle();
    return {};
}

std::string TestCaseRun::type(const TestStep& step)
{
    std::string why;
    const std::optional<ControlView> view = locate(step, why);
    if (!view) return why;
    if (!view->isShown()) return step.attribute("locator") + " is not shown, so nobody can type in it";
    DomElement* field = view->field();
    if (!field) return step.attribute("locator") + " has no field to type in";
    ComPtr<CHTMLElement> target = view->page().objects().elementObject(*field);
    UserInput user(view->page());
    // The field is emptied first, so the typed value replaces the old one rather than adding to
    // it.
    user.editValue(*target, "");
    user.typeText(*target, step.attribute("value"));
    settle();
    return {};
}

std::string TestCaseRun::selectOption(const TestStep& step)
{
    std::string why;
    const std::optional<ControlView> view = locate(step, why);
    if (!view) return why;
    const std::string& locator = step.attribute("locator");
    if (!view->isShown()) return locator + " is not shown, so nothing can be chosen in it";
    DomElement* list = view->list();
    if (!list) return locator + " shows no list of options";
    const std::string wanted = step.attribute("option");
    for (DomElement* option : list->getElementsByTagName("option")) {
        // An option is named by its collapsed text, or exactly by its value attribute. The first
        // such option in document order is chosen, and only it is passed to chooseOptions.
        const bool named = Collapsed(option->innerText()) == Collapsed(wanted) ||
                           (option->hasAttribute("value") && option->getAttribute("value") == wanted);
        if (!named) continue;
        ComPtr<CHTMLElement> listObject = view->page().objects().elementObject(*list);
        UserInput(view->page()).chooseOptions(*listObject, {option});
        settle();
        return {};
    }
    // The reason lists every offered label, joined by commas as in assert-selection-options.
    return locator + " offers no option " + Quoted(wanted) + " (it offers " +
           Quoted(Joined(view->options().value_or(std::vector<std::string>{}), ",")) + ")";
}

std::string TestCaseRun::waitForPageToLoad()
{
    // Settling first lets a load started by an earlier step finish before the page is read.
    settle();
    std::string why;
    HtmlPage* shown = page(why);
    if (!shown) return why;
    // The step fails while the window object is still the one recorded by the last open or wait;
    // on success the new one is recorded.
    if (&shown->windowObject() == pageWaitedFor_.get()) return "no new page was loaded";
    pageWaitedFor_ = ComPtr<CHTMLWindow>(&shown->windowObject());
    return {};
}

HtmlPage* TestCaseRun::page(std::string& why) const
{
    if (!window_) {
        why = "no page is open (the script opens none before this step)";
        return nullptr;
    }
    // The reason is set only when the page is missing, and null is returned then.
    if (!window_->page()) why = "the page's window is closed";
    return window_->page();
}

std::optional<ControlView> TestCaseRun::locate(const TestStep& step, std::string& why) const
{
    HtmlPage* shown = page(why);
    if (!shown) return std::nullopt;
    // The locator attribute is parsed afresh for each step, and find's reason passes through in
    // why.
    DomElement* control = ControlLocator::Parse(step.attribute("locator")).find(shown->document(), why);
    if (!control) return std::nullopt;
    return ControlView(*shown, *control);
}

void TestCaseRun::settle()
{
    // This runs the loop's pending work, then moves its time on by settleMilliseconds.
    loop_.settle();
    loop_.advance(settleMilliseconds);
}
