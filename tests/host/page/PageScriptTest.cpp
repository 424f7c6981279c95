/*
 * Exercises scripting on a loaded page: inline handlers, elements as globals by id, script globals
 * reached from the host, execScript languages and errors, timers, script-attached listeners and
 * unload, behavior members, external scripts, failure reporting, live collections, deep trees and
 * element identity. RunScript evaluates JavaScript in the window and returns the result as text,
 * or "error: " with the error info. Fire raises an event and returns whether the default action
 * goes on. Failures and alerts from the page's scripts appear as strings in loaded.messages.
 */
#include <gtest/gtest.h>

#include "host/page/CHTMLDocument.h"
#include "host/page/CHTMLWindow.h"
#include "host/script/ScriptEngine.h"
#include "platform/browser/IHTMLElement3.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/IDispatchEx.h"
#include "tests/host/page/PageTestSupport.h"
#include "tests/host/page/TestBehaviors.h"

namespace {

std::string RunScript(LoadedPage& loaded, const std::string& code)
{
    Variant result;
    if (FAILED(loaded.page->windowObject().execScript(BStr(code), BStr("JavaScript"), &result)))
        return "error: " + error_info::Take();
    Variant text;
    // Converting to VT_BSTR turns booleans into "true"/"false" and numbers into decimal text.
    result.changeType(VT_BSTR, text);
    return text.asString().str();
}

bool Fire(LoadedPage& loaded, const std::string& id, const std::string& event)
{
    VARIANT_BOOL proceeded = VARIANT_FALSE;
    // The HRESULT is ignored here, unlike in the events fixture.
    loaded.element(id).query<IHTMLElement3>()->fireEvent(BStr(event), nullptr, &proceeded);
    return proceeded != VARIANT_FALSE;
}

TEST(PageScript, InlineHandlersSeeTheirElementTheDocumentAndTheEvent)
{
    // In an inline handler, bare names such as className and parentNode resolve on the element,
    // this is the element, and event is window.event. The second handler's javascript: prefix is
    // accepted, and its bare getElementById resolves on the document.
    LoadedPage loaded(
        R"(<div id="outer"><p id="p"><button id="b" onclick="className = 'hit ' + event.srcElement.id; )"
        R"(parentNode.title = this.id; return false">x</button></p></div>)"
        R"(<a id="a" onclick="javascript:getElementById('outer').className = 'from document'">y</a>)");
    EXPECT_FALSE(Fire(loaded, "b", "onclick")) << "return false cancels";
    EXPECT_EQ(PropertyText(loaded.element("b").get(), "className"), "hit b");
    EXPECT_EQ(PropertyText(loaded.element("p").get(), "title"), "b");
    EXPECT_TRUE(Fire(loaded, "a", "onclick"));
    EXPECT_EQ(PropertyText(loaded.element("outer").get(), "className"), "from document");
    // gtest evaluates the streamed front() only when the expectation fails, that is, when messages
    // is not empty.
    EXPECT_TRUE(loaded.messages.empty()) << loaded.messages.front();
}

TEST(PageScript, ElementsAreGlobalsByIdAndKeepTheExpandosScriptGivesThem)
{
    // Inline script runs during loading and can use the id no as a global, so innerHTML is already
    // set when the test reads it.
    LoadedPage loaded(R"(<div id="no"></div><script>no.innerHTML = "<b>set</b>"; no.note = 42;</script>)");
    EXPECT_EQ(PropertyText(loaded.element("no").get(), "innerHTML"), "<b>set</b>");
    EXPECT_EQ(RunScript(loaded, "no.note + 1"), "43");
    EXPECT_EQ(RunScript(loaded, "document.getElementById('no') === no"), "true");
}

TEST(PageScript, GlobalsMadeByScriptAreReachableFromTheHostWithTheirCase)
{
    LoadedPage loaded(
        R"(<script>function Spinner() { this.turns = 0; } function twice(x) { return x * 2; }</script>)");
    // U is assigned without var, so it becomes a global of the script.
    EXPECT_EQ(RunScript(loaded, "U = new Spinner(); 'made'"), "made");
    ComPtr<IDispatch> script;
    ASSERT_EQ(loaded.page->htmlDocument().get_Script(script.put()), S_OK);
    ComPtr<IDispatchEx> global = script.query<IDispatchEx>();
    ASSERT_TRUE(global);
    DISPID id = DISPID_UNKNOWN;
    // With the case-sensitive flag U is found and u is not. twice is then invoked by its DISPID,
    // 21 giving 42.
    EXPECT_EQ(global->GetDispID("U", fdexNameCaseSensitive, &id), S_OK);
    EXPECT_NE(global->GetDispID("u", fdexNameCaseSensitive, &id), S_OK);
    ASSERT_EQ(global->GetDispID("twice", fdexNameCaseSensitive, &id), S_OK);
    Variant doubled;
    ASSERT_EQ(global->InvokeEx(id, DISPATCH_METHOD, {Variant(21)}, &doubled), S_OK);
    EXPECT_EQ(doubled, Variant(42));
}

TEST(PageScript, ExecScriptTakesBothScriptLanguageNamesAndRefusesOthers)
{
    LoadedPage loaded("<p></p>");
    Variant result;
    CHTMLWindow& window = loaded.page->windowObject();
    // Both names are accepted regardless of case, as RunScript's "JavaScript" shows too. VBScript
    // gives E_INVALIDARG with error info naming it, and a thrown error fails with its message.
    EXPECT_EQ(window.execScript(BStr("1 + 1"), BStr("JScript"), &result), S_OK);
    EXPECT_EQ(window.execScript(BStr("1 + 1"), BStr("javascript"), &result), S_OK);
    EXPECT_EQ(window.execScript(BStr("1 + 1"), BStr("VBScript"), &result), E_INVALIDARG);
    EXPECT_NE(error_info::Take().find("VBScript"), std::string::npos);
    EXPECT_TRUE(FAILED(window.execScript(BStr("throw new Error('bad')"), BStr("JScript"), &result)));
    EXPECT_NE(error_info::Take().find("bad"), std::string::npos);
}

TEST(PageScript, TimersTakeCodeStringsOrFunctionsAndRunWhenTheClockReachesThem)
{
    LoadedPage loaded(R"(<p id="log"></p><script>
        setTimeout("log.innerText += 'a'", 2000);
        var cleared = setTimeout(function () { log.innerText += 'never'; }, 10);
        setTimeout(function () { log.innerText += 'b'; }, 10);
        clearTimeout(cleared);</script>)");
    // At 1999 only the 10 ms function timer has run, and the cleared one never runs. One more
    // millisecond reaches 2000, and the code-string timer appends "a".
    loaded.loop.advance(1999);
    EXPECT_EQ(PropertyText(loaded.element("log").get(), "innerText"), "b");
    loaded.loop.advance(1);
    EXPECT_EQ(PropertyText(loaded.element("log").get(), "innerText"), "ba");
}

TEST(PageScript, ListenersAttachedFromScriptRunAndTheUnloadHandlerRunsAtUnload)
{
    LoadedPage loaded(R"(<button id="b"></button><script>
        var heard = [];
        function listener() { heard.push(window.event.type); }
        b.attachEvent("onclick", listener);
        b.attachEvent("onclick", listener);
        window.onunload = function () { alert("bye " + heard.length); };</script>)");
    // The listener was attached twice, so one click pushes two entries. detachEvent removes only
    // one attachment, and the second click adds one more, making 3.
    Fire(loaded, "b", "onclick");
    EXPECT_EQ(RunScript(loaded, "heard.join()"), "click,click");
    RunScript(loaded, "b.detachEvent('onclick', listener)");
    Fire(loaded, "b", "onclick");
    EXPECT_EQ(RunScript(loaded, "heard.length"), "3");
    // Unloading runs window.onunload, and its alert lands in messages with an "alert: " prefix.
    loaded.page->unload();
    EXPECT_EQ(loaded.messages, (std::vector<std::string>{"alert: bye 3"}));
}

TEST(PageScript, BehaviourMembersAreCallableFromScriptThroughTheirElement)
{
    auto log = std::make_shared<BehaviorLog>();
    // The factory must be installed before loading, because the import instruction binds the xf
    // prefix to it while the page is read.
    CTestBehaviorFactory::Install(log);
    LoadedPage loaded(
        R"(<?import namespace="xf" implementation="#default#vqtest"?>)"
        R"(<xf:group id="g"><span><input id="i" onclick="title = parentNode.parentNode.relevant"></span></xf:group>)");
    // greet and relevant are behavior members reached through the element g. The handler on i
    // climbs two parentNode steps to g and reads false after script set it.
    EXPECT_EQ(RunScript(loaded, "g.greet('Bo')"), "hello Bo from group#g");
    RunScript(loaded, "g.relevant = false");
    Fire(loaded, "i", "onclick");
    EXPECT_EQ(PropertyText(loaded.element("i").get(), "title"), "false");
}

TEST(PageScript, ScriptElementsWithSrcAreReadFromThePagesFolderInDocumentOrder)
{
    const std::string folder = std::string(VQ_TEST_DATA) + "/pages/";
    // library.js is read from the page's folder and run before the inline script that calls
    // fromLibrary. missing.js yields one message naming it.
    LoadedPage loaded(
        R"(<p id="p"></p><script src="library.js"></script><script>p.innerText = fromLibrary("hi")</script>)"
        R"(<script src="missing.js"></script>)",
        "file://" + folder + "page.html");
    EXPECT_EQ(PropertyText(loaded.element("p").get(), "innerText"), "library says hi");
    ASSERT_EQ(loaded.messages.size(), 1u);
    EXPECT_NE(loaded.messages[0].find("missing.js"), std::string::npos);
}

TEST(PageScript, AFailingScriptIsReportedWithItsLineAndThePageGoesOn)
{
    LoadedPage loaded(
        "<p id=p>x</p><script>\nvar a = 1;\nmissingFunction();</script><script>p.innerText = "
        "'second';</script>");
    ASSERT_EQ(loaded.messages.size(), 1u);
    EXPECT_NE(loaded.messages[0].find("missingFunction"), std::string::npos) << loaded.messages[0];
    EXPECT_NE(loaded.messages[0].find(":3"), std::string::npos) << loaded.messages[0];
    EXPECT_EQ(PropertyText(loaded.element("p").get(), "innerText"), "second");
}

}  // namespace

namespace {

// Collections are live: they follow the tree after they were asked for, by
// index, by length and by id or name, and never reach an element taken out.
TEST(PageScript, CollectionsFollowTheTreeAfterTheyWereAskedFor)
{
    LoadedPage loaded(R"(<div id="box"><p id="one">1</p><p id="two" name="second">2</p></div>)");
    // Before the changes, ps, kids and nodes are 2 each, and all.second finds two by name. After
    // one is removed and p three and b are appended, ps holds two and three, kids and nodes are 3,
    // one is gone, and three is found by id in all and in ps.
    EXPECT_EQ(
        RunScript(
            loaded,
            "var ps = document.getElementsByTagName('p'), kids = box.children, nodes = box.childNodes,"
            " all = document.all;"
            "var before = [ps.length, kids.length, nodes.length, all.second.id].join();"
            "box.removeChild(one); var p = document.createElement('p'); p.id = 'three';"
            "box.appendChild(p); box.appendChild(document.createElement('b'));"
            "[before, ps.length, ps[0].id, ps[1].id, kids.length, nodes.length, all.one === undefined ||"
            " all.one === null, all.three.id, ps.three.id, all.item('second').id].join(' ')"),
        "2,2,2,two 2 two three 3 3 true three three two");
    // After the rename, all finds renamed, getElementById('two') gives null and joins as empty,
    // box.all holds two, three and b, and tags('B') finds the one b.
    EXPECT_EQ(
        RunScript(loaded,
                  "var two = document.getElementById('two'); two.id = 'renamed'; two.name = ''; "
                  "[document.all.renamed.id,"
                  " document.getElementById('two'), box.all.length, document.all.tags('B').length].join()"),
        "renamed,,3,1");
    EXPECT_TRUE(loaded.messages.empty()) << loaded.messages.front();
}

// A tree tens of thousands deep that script built and still holds leaves the
// page, then the page goes with every object script held.
TEST(PageScript, ADeepTreeScriptHoldsIsTakenOutAndThePageStillGoes)
{
    LoadedPage loaded(R"(<html><body><div id="top"></div><p id="after"></p></body></html>)");
    // Replacing the body drops top and its 20000 nested divs. The ids are no longer found, and
    // both ends report sourceIndex -1, yet the held subtree keeps its parent links, so held[5]'s
    // parent is d4.
    EXPECT_EQ(
        RunScript(
            loaded,
            "var held = [], top = document.getElementById('top'), at = top;"
            "for (var i = 0; i < 20000; ++i) { var d = document.createElement('div'); d.id = 'd' + i;"
            " at.appendChild(d); held.push(d); at = d; }"
            "var deepest = document.getElementById('d19999') === at;"
            "document.body.innerHTML = 'gone';"
            "[deepest, document.body.innerHTML, document.getElementById('d5'), held[5].parentElement.id,"
            " held[19999].sourceIndex, top.sourceIndex].join()"),
        "true,gone,,d4,-1,-1");
    loaded.loop.settle();
    // Appending held[10000] brings its descendants back into id lookup under BODY. document.all
    // then exceeds 10000.
    EXPECT_EQ(
        RunScript(
            loaded,
            "document.body.appendChild(held[10000]); [document.getElementById('d19999') === held[19999],"
            " document.getElementById('d10000').parentElement.tagName, document.all.length > 10000].join()"),
        "true,BODY,true");
    loaded.page.reset();
}

// An element is one script object whichever way script reaches it, before
// and after it moves, leaves the tree and comes back, and keeps the expandos
// script gave it; markup that replaces it makes a new element, a new object.
TEST(PageScript, AnElementIsOneScriptObjectByEveryRoute)
{
    LoadedPage loaded(
        R"(<div id="box"><p id="first">1</p><p id="cell" name="cells">2</p></div><div id="other"></div>)");
    ASSERT_EQ(RunScript(loaded, "var cell = document.getElementById('cell'); cell.note = 'kept'; 'ready'"),
              "ready");
    // Twelve routes to cell. childNodes[1] and nextSibling reach it because the markup has no
    // whitespace text between the paragraphs.
    const char* const routes[] = {
        "document.getElementById('cell')",
        "document.all.cell",
        "document.all['cell']",
        "document.all.item('cell')",
        "box.children[1]",
        "box.childNodes[1]",
        "box.lastChild",
        "box.firstChild.nextSibling",
        "document.getElementsByTagName('p')[1]",
        "box.getElementsByTagName('p')[1]",
        "cell.firstChild.parentNode",
        "box.all.cell",
    };
    for (const char* route : routes)
        EXPECT_EQ(RunScript(loaded, std::string("var reached = ") + route +
                                        "; (reached === cell) + ' ' + reached.note"),
                  "true kept")
            << route;
    // Moving cell keeps it findable. After removal getElementById gives null, joined as empty,
    // while note stays. Inserted back first, it is again reached through children and all.
    EXPECT_EQ(RunScript(loaded,
                        "other.appendChild(cell); var moved = [other.firstChild === cell,"
                        " document.getElementById('cell') === cell, cell.parentElement === other];"
                        "other.removeChild(cell); var out = [document.getElementById('cell'), cell.note];"
                        "box.insertBefore(cell, box.firstChild); [moved.join(), out.join(),"
                        " box.children[0] === cell, document.all.cell === cell, cell.note].join(' ')"),
              "true,true,true ,kept true true kept");
    // Markup with the same id makes a new element without the expando, and it becomes
    // box.firstChild. The old cell is left without a parent but still holds note.
    EXPECT_EQ(
        RunScript(loaded,
                  "box.innerHTML = '<p id=\"cell\">new</p>'; var again = document.getElementById('cell');"
                  "[again === cell, typeof again.note, cell.parentElement, cell.note,"
                  " again === box.firstChild].join()"),
        "false,undefined,,kept,true");
    EXPECT_TRUE(loaded.messages.empty()) << loaded.messages.front();
}

}  // namespace
