/*
 * Tests the error window that a model opens as a modeless dialog of the browser when it raises an
 * xforms exception event, and the key registry and entry-formatting helpers behind that window.
 * Each window test builds an ErrorWindowForm, which writes a form page into a temporary folder and
 * opens it in a Browser driven by an event loop on a virtual clock. The helper also records what
 * the headless dialogs and the browser report. Tests then advance the clock by kReportBack so the
 * error page reports back and writes its entries. Entries are read in two ways: as tab-separated
 * lines from the dialog page's "errors" report channel, and through script that reads the h2, i
 * and pre elements the page shows. The registry and entry tests instead call error_window_registry
 * and error_entry functions directly.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>

#include "engine/errors/ErrorWindowRegistry.h"
#include "engine/errors/ModelErrorWindow.h"
#include "host/loop/EventLoop.h"
#include "host/page/CHTMLWindow.h"
#include "host/page/HtmlPage.h"
#include "host/windows/Browser.h"
#include "host/windows/HeadlessDialogs.h"
#include "platform/com/ErrorInfo.h"
#include "tests/TemporaryFolder.h"
#include "tests/engine/framework/FormPage.h"

namespace {

// A form in a window of the browser, whose model opens its error window as
// a modeless dialog of that browser. The page is a file of its own folder,
// where the test may put the files the page names.
class ErrorWindowForm {
public:
    // The engine is registered and the extra files are written before the page opens, so a file
    // the page names, such as a schema, is already there when the model loads. The "errors"
    // channel is recorded before open because the dialog already exists once the constructor
    // returns, as the kinds test asserts.
    explicit ErrorWindowForm(const std::string& body,
                             const std::vector<std::pair<std::string, std::string>>& files = {})
    {
        FormPage::RegisterEngine();
        for (const auto& [name, content] : files) folder_.write(name, content);
        browser_.recordReportChannels({"errors"});
        // The path that folder_.write returns becomes the file URL the browser opens.
        browser_.open("file://" + folder_.write("form.html", FormPage::PageText(body)));
    }
    // closeAll runs in the destructor body, before any member is destroyed, so the browser closes
    // its windows while the loop, dialogs and registry it was built on still exist.
    ~ErrorWindowForm() { browser_.closeAll(); }

    // Relies on the form's window being first in windows(), since it is the one the constructor
    // opened.
    HtmlPage& form() { return *browser_.windows().front()->page(); }
    // Keeps only dialog-kind windows, including closed ones the browser still lists;
    // AfterTheWindowClosesNoNewWindowOpens counts on a closed dialog staying in this list.
    std::vector<BrowserWindow*> dialogs() const
    {
        std::vector<BrowserWindow*> found;
        for (const auto& window : browser_.windows())
            if (window->kind() == BrowserWindow::Kind::Dialog) found.push_back(window.get());
        return found;
    }
    // The first dialog's page; null when none is open.
    HtmlPage* dialog() const
    {
        const std::vector<BrowserWindow*> open = dialogs();
        return open.empty() ? nullptr : open.front()->page();
    }
    // Moves the virtual clock forward, so timers such as the error page's report-back fire at
    // exact times without real waiting.
    void wait(std::int64_t milliseconds) { loop_.advance(milliseconds); }
    // Used after script that queues work, such as inserting a probe or closing a window, so that
    // the work has run before the test checks its effects.
    void settle() { loop_.settle(); }

    // Runs script in a page; its value as text, or "error: …".
    static std::string Script(HtmlPage& page, const std::string& code)
    {
        Variant result;
        HRESULT hr = page.windowObject().execScript(BStr(code), BStr("JavaScript"), &result);
        if (FAILED(hr)) return "error: " + error_info::Take();
        Variant text;
        if (FAILED(result.changeType(VT_BSTR, text))) return "<not text>";
        return text.asString().str();
    }
    std::string inForm(const std::string& code) { return Script(form(), code); }
    // Returns "no dialog" instead of dereferencing a null page when no dialog is open.
    std::string inDialog(const std::string& code) { return dialog() ? Script(*dialog(), code) : "no dialog"; }

    // The entries the error window shows, one "type\tmessage\tsource" each,
    // as its page reports them.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> lines;
        if (!dialog()) return lines;
        std::istringstream text(dialog()->diagnostics().report("errors", ""));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    // What the error page shows of its entries: heading | message | source.
    std::string shown() { return inDialog(kShownEntries); }

    // Lines the headless dialogs receive, which are script alerts; the hostile-text test expects
    // this to stay empty.
    std::vector<std::string> alerts;
    // Lines the browser passes to its message callback.
    std::vector<std::string> messages;

private:
    // Pairs the k-th h2, i and pre into one line, so it assumes each entry adds exactly one of
    // each, in order. The message is read with innerHTML, which keeps its code tags visible; the
    // heading and the source are read with innerText.
    static constexpr const char* kShownEntries = R"((function () {
        var h = document.getElementsByTagName('h2'), i = document.getElementsByTagName('i'),
            pre = document.getElementsByTagName('pre'), parts = [];
        for (var k = 0; k < h.length; k++)
          parts.push(h[k].innerText + ' | ' + i[k].innerHTML + ' | ' + pre[k].innerText);
        return parts.join('\n');
      })())";

    // The temporary registry and the probe element's registration are scoped to the form object.
    TemporaryRegistry registry_;
    CProbeElement::Registration probe_;
    // Each form gets a folder of its own, holding the page and any extra files.
    TemporaryFolder folder_{"vqerrorwindow"};
    EventLoop loop_{EventLoop::Clock::Virtual};
    // Members are built in declaration order: loop_ and dialogs_ come before browser_, which is
    // built on them, and they are destroyed after it. The lambdas push into alerts and messages,
    // which are declared earlier and so already exist.
    HeadlessDialogs dialogs_{[this](const std::string& line) { alerts.push_back(line); }};
    Browser browser_{loop_, dialogs_, [this](const std::string& line) { messages.push_back(line); }};
};

// The error page reports back this long after it has loaded.
constexpr std::int64_t kReportBack = 2000;

// Builds a model with id m whose instance is <d><a>1</a><b>2</b></d>. The attributes are pasted
// right after id="m", so they must begin with a space, and inside goes after the instance. For
// example, ModelWith("", " schema=\"x\"") opens with <xforms:model id="m" schema="x">.
std::string ModelWith(const std::string& inside, const std::string& attributes = "")
{
    return R"(<xforms:model id="m")" + attributes + R"(><xforms:instance><d><a>1</a><b>2</b></d>
        </xforms:instance>)" +
           inside + "</xforms:model>";
}

// One parameter of ErrorWindowKinds. name becomes the test's name, body is the page body, and
// files are written into the page's folder before the page opens.
struct KindCase {
    const char* name;
    std::string body;
    // "type\tmessage" of the one entry, and how the source starts.
    std::string entry;
    std::string sourceStart;
    std::vector<std::pair<std::string, std::string>> files;
};

// gtest calls this overload to print a parameter in failure output, so a failure names the case
// instead of dumping the struct.
void PrintTo(const KindCase& given, std::ostream* out)
{
    *out << given.name;
}

const std::string kInvalidSchema =
    R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"><xs:element name="a" type="xs:nosuchtype"/>
       </xs:schema>)";

// The number in each name is the MessageTable number of the expected message. Entries are checked
// only as prefixes, so messages with inserts, such as XPath error text, are matched up to the
// first insert. In compute_107 the same node is bound as a and again as ../d/a, so the second bind
// is the failing element. In compute_106 the failing element is the model itself.
const KindCase kKindCases[] = {
    {"binding_111_bind_names_no_bind",
     ModelWith("") + R"(<div id="notbind"></div><xforms:probe id="p" bind="notbind"></xforms:probe>)",
     "xforms-binding-exception\tThe bind ID <code>notbind</code> did not point to a "
     "<code>&lt;xforms:bind/></code> element or no element with that ID exist",
     R"(<xforms:probe id="p" bind="notbind">)",
     {}},
    {"binding_113_no_valid_model",
     ModelWith("") + R"(<xforms:probe id="p" ref="a" model="nothere"></xforms:probe>)",
     "xforms-binding-exception\tA valid model could not be found",
     R"(<xforms:probe id="p" ref="a")",
     {}},
    {"compute_104_expression_does_not_compile",
     ModelWith("") + R"(<xforms:probe id="p" ref="a[["></xforms:probe>)",
     "xforms-compute-exception\tXPath error <code>",
     R"(<xforms:probe id="p" ref="a[[">)",
     {}},
    {"compute_106_circular_properties",
     ModelWith(R"(<xforms:bind nodeset="a" calculate="../b"></xforms:bind>
                  <xforms:bind nodeset="b" calculate="../a"></xforms:bind>)"),
     "xforms-compute-exception\tThe model item properties created a circular reference",
     R"(<xforms:model id="m">)",
     {}},
    {"compute_107_property_twice",
     ModelWith(R"x(<xforms:bind nodeset="a" readonly="true()"></xforms:bind>
                  <xforms:bind nodeset="../d/a" readonly="false()"></xforms:bind>)x"),
     "xforms-compute-exception\tThe <code>readonly</code> model item property was applied more than once on "
     "the same node",
     R"x(<xforms:bind nodeset="../d/a" readonly="false()">)x",
     {}},
    {"link_101_schema_not_loaded",
     ModelWith("", R"( schema="missing.xsd")"),
     "xforms-link-exception\tCould not load schema from <code>missing.xsd</code>",
     R"(<xforms:model id="m" schema="missing.xsd">)",
     {}},
    {"link_103_inline_instance_broken",
     R"(<xforms:model id="m"><xforms:instance id="i"><d><a></d></xforms:instance></xforms:model>)",
     "xforms-link-exception\tInline instance had error <code>",
     R"(<xforms:instance id="i">)",
     {}},
    {"compute_1210_invalid_schema",
     ModelWith("", R"( schema="bad.xsd")"),
     "xforms-compute-exception\tInvalid schema <code>",
     R"(<xforms:model id="m" schema="bad.xsd">)",
     {{"bad.xsd", kInvalidSchema}}},
    {"compute_1215_required_function_not_available",
     ModelWith("", R"( functions="if boolean-from-string nosuch")"),
     "xforms-compute-exception\tThe function <code>nosuch</code> that the model's functions attribute lists "
     "is "
     "not available",
     R"(<xforms:model id="m" functions=")",
     {}},
};

// An empty fixture; each case builds its own form from GetParam().
class ErrorWindowKinds : public testing::TestWithParam<KindCase> {};

// Each kind of exception becomes one entry of the error window, which shows
// the event's type, the message and the failing element's own markup.
TEST_P(ErrorWindowKinds, ShowOneEntryWithTheMessageAndTheFailingElement)
{
    const KindCase& given = GetParam();
    ErrorWindowForm form(given.body, given.files);
    ASSERT_EQ(form.dialogs().size(), 1u) << "the first error opens the window";
    EXPECT_TRUE(form.entries().empty()) << "nothing is written before the window reports back";
    form.wait(kReportBack);
    const std::vector<std::string> entries = form.entries();
    ASSERT_EQ(entries.size(), 1u) << form.shown();
    // rfind(x, 0) looks for x only at position 0, so comparing the result with 0 is a starts-with
    // check.
    EXPECT_EQ(entries[0].rfind(given.entry, 0), 0u) << entries[0];
    // The source is everything after the last tab of the entry line.
    const std::string source = entries[0].substr(entries[0].rfind('\t') + 1);
    EXPECT_EQ(source.rfind(given.sourceStart, 0), 0u) << source;
    // Checks that page script still reaches the model as m, with its refresh member, after the
    // error.
    EXPECT_EQ(form.inForm("String(m.refresh === undefined ? 'none' : 'model')"), "model");
    EXPECT_EQ(form.dialogs().size(), 1u);
}

// The fourth argument names each instantiated test after KindCase::name instead of an index.
INSTANTIATE_TEST_SUITE_P(Kinds, ErrorWindowKinds, testing::ValuesIn(kKindCases),
                         [](const testing::TestParamInfo<KindCase>& info) { return info.param.name; });

// The page shows "Please wait" until it reports back; then the errors raised
// meanwhile appear together, in the order they were raised, under the
// heading of their event type.
TEST(ErrorWindow, ErrorsRaisedBeforeTheWindowReportsBackAppearTogetherInOrder)
{
    // Two probes fail while the page loads: the first binds to a div that is not a bind, and the
    // second has an XPath that does not compile.
    ErrorWindowForm form(ModelWith("") + R"(<div id="x"></div>
        <xforms:probe id="first" bind="x"></xforms:probe>
        <xforms:probe id="second" ref="a[["></xforms:probe>)");
    ASSERT_EQ(form.dialogs().size(), 1u);
    // One millisecond before the report-back, the element no still shows the wait text and there
    // is no h2 heading yet.
    form.wait(kReportBack - 1);
    EXPECT_EQ(form.inDialog("no.innerText + '/' + document.getElementsByTagName('h2').length"),
              "Please wait/0");
    // The last millisecond triggers the report-back, which hides no and writes both entries,
    // giving "none/2".
    form.wait(1);
    EXPECT_EQ(form.inDialog("no.style.display + '/' + document.getElementsByTagName('h2').length"), "none/2");
    const std::string shown = form.shown();
    // The binding error is first because the first probe raised its error first.
    EXPECT_EQ(shown.rfind("xforms-binding-exception | The bind ID <code>x</code>", 0), 0u) << shown;
    EXPECT_NE(shown.find("\nxforms-compute-exception | XPath error <code>"), std::string::npos) << shown;
    EXPECT_NE(shown.find("| <xforms:probe id=\"second\" ref=\"a[[\"></xforms:probe>"), std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("xml:namespace"), std::string::npos) << "the browser's declaration is left out";
}

// Once the window has reported back, a later error is written at once at
// the bottom of the page.
TEST(ErrorWindow, AnErrorWhileTheWindowIsOpenIsAppended)
{
    ErrorWindowForm form(ModelWith("") + R"(<xforms:probe id="p" ref="a[["></xforms:probe>)");
    form.wait(kReportBack);
    ASSERT_EQ(form.entries().size(), 1u);
    // A probe added after load names a model, nothere, that does not exist, so it raises an error
    // while the window is already open.
    form.inForm(R"(document.body.insertAdjacentHTML('beforeEnd',
        '<xforms:probe id="late" ref="a" model="nothere"></xforms:probe>'))");
    form.settle();
    const std::vector<std::string> entries = form.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].rfind("xforms-binding-exception\tA valid model could not be found\t"
                               "<xforms:probe id=\"late\"",
                               0),
              0u)
        << entries[1];
    // The new pre is the body's last child, which shows the entry was appended at the bottom.
    EXPECT_EQ(form.inDialog("document.body.lastChild.nodeName + ':' + document.body.lastChild.innerText"),
              "PRE:<xforms:probe id=\"late\" ref=\"a\" model=\"nothere\"></xforms:probe>")
        << "the entry is the last thing of the page";
    EXPECT_EQ(form.dialogs().size(), 1u) << "one window per model";
}

// The exception events cannot be cancelled: a listener's preventDefault
// fails, the model halts and the error is shown all the same.
TEST(ErrorWindow, PreventingAComputeExceptionFailsAndTheErrorIsShown)
{
    // The listener counts each preventDefault call that throws; refused equal to "1" shows that
    // the one call failed.
    ErrorWindowForm form(ModelWith("") + R"(<script>
          var refused = 0;
          m.addEventListener("xforms-compute-exception", function (e) {
            try { e.preventDefault(); } catch (x) { refused++; }
          }, false);
        </script>
        <xforms:probe id="p" ref="a[["></xforms:probe>)");
    EXPECT_EQ(form.inForm("refused"), "1");
    // Script that calls rebuild on the halted model fails, so Script returns text starting with
    // "error".
    EXPECT_EQ(form.inForm("String(m.rebuild())").rfind("error", 0), 0u) << "the model is halted";
    form.wait(kReportBack);
    ASSERT_EQ(form.entries().size(), 1u);
    EXPECT_EQ(form.entries()[0].rfind("xforms-compute-exception\tXPath error", 0), 0u);
}

// Other events, the link error among them, never reach the window.
TEST(ErrorWindow, OtherEventTypesOpenNoWindow)
{
    // initEvent(type, true, false) makes the event bubble and not be cancelable.
    ErrorWindowForm form(ModelWith("") + R"(<script>
        function raise(type) { var e = m.createEvent(type); e.initEvent(type, true, false); m.dispatchEvent(e); }
      </script>)");
    // The two -error types sit next to the -exception types that open the window, and my-exception
    // shows that the suffix alone is not enough.
    for (const char* type : {"xforms-link-error", "xforms-compute-error", "my-exception"}) {
        form.inForm(std::string("raise('") + type + "')");
        // Each wait is long enough for a window, had one opened, to report back.
        form.wait(kReportBack);
        EXPECT_TRUE(form.dialogs().empty()) << type;
    }
    // Here rebuild runs, unlike on the halted model in the preventDefault test.
    EXPECT_EQ(form.inForm("String(m.rebuild())"), "undefined") << "the model is not halted";
}

// After the user closed the window, later errors open no other window.
TEST(ErrorWindow, AfterTheWindowClosesNoNewWindowOpens)
{
    ErrorWindowForm form(ModelWith("") + R"(<xforms:probe id="p" ref="a[["></xforms:probe>)");
    form.wait(kReportBack);
    ASSERT_EQ(form.entries().size(), 1u);
    // The dialog closes itself from its own script; settle lets the close take effect.
    form.inDialog("window.close()");
    form.settle();
    // The closed dialog stays listed with isOpen false, so a count that stays at one afterwards
    // means no other window opened.
    ASSERT_EQ(form.dialogs().size(), 1u);
    EXPECT_FALSE(form.dialogs()[0]->isOpen());
    form.inForm(R"(document.body.insertAdjacentHTML('beforeEnd',
        '<xforms:probe id="late" ref="a" model="nothere"></xforms:probe>'))");
    form.wait(kReportBack);
    EXPECT_EQ(form.dialogs().size(), 1u);
    EXPECT_EQ(form.messages, std::vector<std::string>{});
}

// The error window outlives its form: the form's page leaving before the
// window reports back, or before the window closes, leaves nothing that the
// window could reach later.
TEST(ErrorWindow, AFormThatLeavesIsNeverReachedByItsWindow)
{
    // Runs twice: the first pass leaves before the report-back, the second after it.
    for (const bool reportedBack : {false, true}) {
        ErrorWindowForm form(ModelWith("") + R"(<xforms:probe id="p" ref="a[["></xforms:probe>)");
        if (reportedBack) form.wait(kReportBack);
        // Navigating the form to about:blank ends the form's page while its dialog is still open.
        form.form().windowObject().navigate(BStr("about:blank"));
        form.settle();
        form.wait(kReportBack);
        ASSERT_NE(form.dialog(), nullptr);
        // Left before the report-back, the window never writes the entry; left after it, the one
        // entry already written stays.
        EXPECT_EQ(form.entries().size(), reportedBack ? 1u : 0u);
        // Closing the window after its form has gone must still complete.
        form.inDialog("window.close()");
        form.settle();
        EXPECT_FALSE(form.dialogs()[0]->isOpen()) << reportedBack;
    }
}

// Text of the page (ids, expressions, markup) shows as written in the error
// window and runs nothing there: not as markup, not as script.
TEST(ErrorWindow, HostileTextShowsAsTextAndRunsNothing)
{
    struct Case {
        const char* name;
        std::string attribute;  // written into the page as the value of "bind"
        std::string shownId;    // the id as the message shows it
    };
    // attribute is page markup, so the parser decodes its entity references into the real id.
    // shownId is that id as the message's innerHTML shows it. For example, &lt;img…&gt; becomes
    // the id <img…>, which must show as escaped text again rather than as an element.
    const std::vector<Case> cases{
        {"markup", "&lt;img src=x onerror=alert(1)&gt;", "&lt;img src=x onerror=alert(1)&gt;"},
        {"quotes_and_backslash", "a\\'+alert(2)+'\\&quot;", "a\\'+alert(2)+'\\\""},
        {"script_end", "&lt;/script&gt;&lt;script&gt;alert(3)&lt;/script&gt;",
         "&lt;/script&gt;&lt;script&gt;alert(3)&lt;/script&gt;"},
        {"line_breaks",
         "a&#10;b&#13;c\xe2\x80\xa8"
         "d",
         "a\nb\rc\xe2\x80\xa8"
         "d"},
        {"trailing_backslash", "ends\\", "ends\\"},
    };
    for (const Case& given : cases) {
        ErrorWindowForm form(ModelWith("") + R"(<xforms:probe id="p" bind=")" + given.attribute +
                             R"("></xforms:probe>)");
        form.wait(kReportBack);
        ASSERT_EQ(form.entries().size(), 1u) << given.name << ": " << form.shown();
        // 0/0/2 means no img or script element was created; the two code elements are the ones in
        // message 111's own text.
        EXPECT_EQ(form.inDialog("document.getElementsByTagName('img').length + '/' + "
                                "document.getElementsByTagName('script').length + '/' + "
                                "document.getElementsByTagName('code').length"),
                  "0/0/2")
            << given.name;
        const std::string message = form.inDialog("document.getElementsByTagName('i')[0].innerHTML");
        EXPECT_NE(message.find("The bind ID <code>" + given.shownId + "</code> did not point"),
                  std::string::npos)
            << given.name << ": " << message;
        const std::string source = form.inDialog("document.getElementsByTagName('pre')[0].innerText");
        EXPECT_EQ(source.rfind("<xforms:probe id=\"p\" bind=\"", 0), 0u) << given.name << ": " << source;
        // The failure message reads front() only when the expectation fails, which is when alerts
        // holds a line.
        EXPECT_TRUE(form.alerts.empty()) << given.name << ": " << form.alerts.front();
    }
}

// A key is claimed once; a model's element that leaves takes its keys with
// it; a key registered again names the later element.
TEST(ErrorWindowRegistry, KeysAreClaimedOnceAndGoWithTheirModel)
{
    FormPage form(R"(<div id="one"></div><div id="two"></div>)");
    const ComPtr<IHTMLElement> one = form.element("one");
    const ComPtr<IHTMLElement> two = form.element("two");
    // NewKey gives a different key on each call, even for the same document id.
    const std::string first = error_window_registry::NewKey("ms__id1");
    const std::string second = error_window_registry::NewKey("ms__id1");
    EXPECT_NE(first, second) << "the same document id in two pages gives two keys";
    // The same element is registered under two keys.
    error_window_registry::Register(first, one.get());
    error_window_registry::Register(second, one.get());
    // Claim returns the registered element and removes the key, so a second claim of the same key
    // gives null.
    EXPECT_TRUE(SameIdentity(error_window_registry::Claim(first).get(), one.get()));
    EXPECT_FALSE(error_window_registry::Claim(first)) << "claimed once";
    // RemoveElement drops every key of that element, so second is gone even though it was never
    // claimed.
    error_window_registry::RemoveElement(one.get());
    EXPECT_FALSE(error_window_registry::Claim(second)) << "gone with its model";
    // Registering a key again replaces its element, so first then names two.
    error_window_registry::Register(first, one.get());
    error_window_registry::Register(first, two.get());
    EXPECT_TRUE(SameIdentity(error_window_registry::Claim(first).get(), two.get()));
}

// Pages on several threads make keys at once: every key is its own.
TEST(ErrorWindowRegistry, KeysMadeOnSeveralThreadsAreDistinct)
{
    // 4 threads each make 2000 keys from the same document id, so the set must hold 8000 entries
    // for no key to repeat.
    constexpr int kThreads = 4;
    constexpr int kKeysEach = 2000;
    std::vector<std::vector<std::string>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int k = 0; k < kKeysEach; ++k) made[t].push_back(error_window_registry::NewKey("ms__id1"));
        });
    for (std::thread& thread : threads) thread.join();
    std::set<std::string> distinct;
    for (const auto& keys : made) distinct.insert(keys.begin(), keys.end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kKeysEach));
}

TEST(ErrorEntry, TheBrowsersNamespaceDeclarationIsLeftOutOfTheSource)
{
    struct Case {
        const char* outerHtml;
        const char* source;
    };
    // Only a leading namespace declaration is dropped. A "/>" inside an attribute value ends
    // nothing, empty input stays empty, and an unterminated declaration comes back unchanged.
    const std::vector<Case> cases{
        {R"(<?xml:namespace prefix = xforms ns = "http://www.w3.org/2002/xforms" /><xforms:bind id="b"/>)",
         R"(<xforms:bind id="b"/>)"},
        {R"(<input value="a/>b">)", R"(<input value="a/>b">)"},
        {"", ""},
        {"<?xml:namespace prefix = p", "<?xml:namespace prefix = p"},
    };
    for (const Case& given : cases) EXPECT_EQ(error_entry::ElementSource(given.outerHtml), given.source);
}

TEST(ErrorEntry, TypeAndSourceAreEscapedAndTheMessageIsKeptAsHtml)
{
    // Type and source are HTML-escaped, & included, so the &amp; already in the source becomes
    // &amp;amp;. The message is inserted as it is. The entry is an h2, followed by a p holding the
    // i and the pre.
    EXPECT_EQ(error_entry::EntryHtml("<b>t</b>", "m <code>&lt;x</code>", "<a href='x'>&amp;\"</a>"),
              "<h2>&lt;b&gt;t&lt;/b&gt;</h2><p><i>m <code>&lt;x</code></i><pre>&lt;a href=&#39;x&#39;&gt;"
              "&amp;amp;&quot;&lt;/a&gt;</pre></p>");
}

}  // namespace
