/*
 * Drives UserInput against a loaded page whose handlers append what they hear to the log
 * paragraph. heard() therefore shows which events fired, in order, with the field's value at that
 * moment. Fields are reached through their element objects.
 */
#include <gtest/gtest.h>

#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/events/UserInput.h"
#include "host/page/PageObjects.h"
#include "tests/host/page/PageTestSupport.h"

namespace {

// What a user does in the live view's tab, done in the host: the events
// the page hears and the state its fields are left in.
class UserInputEditTest : public ::testing::Test {
protected:
    // The id must exist in the page, because the result of getElementById is dereferenced.
    ComPtr<CHTMLElement> object(const std::string& id)
    {
        return loaded.page->objects().elementObject(*loaded.page->document().getElementById(id));
    }
    std::string heard() { return loaded.page->document().getElementById("log")->innerText(); }

    LoadedPage loaded{R"(<body><p id="log"></p>
        <input id="name" value="old" oninput="log.innerText += 'input:' + this.value + ' '"
               onchange="log.innerText += 'change:' + this.value + ' '"
               onblur="log.innerText += 'blur '">
        <textarea id="notes" oninput="log.innerText += 'input:' + this.value + ' '">old</textarea>
        <select id="size" multiple onchange="log.innerText += 'change:' + this.value + ' '">
          <option id="s" value="s" selected>S</option><option id="m" value="m">M</option>
          <option id="l" value="l">L</option></select></body>)"};
    // Declared after loaded, so it is constructed from an already loaded page.
    UserInput user{*loaded.page};
};

// An edit sets the value attribute of an input and the text of a textarea. It fires input each
// time and never change.
TEST_F(UserInputEditTest, AnEditReplacesTheFieldsTextAndRaisesInputButNotChange)
{
    user.editValue(*object("name"), "Ann Lee");
    EXPECT_EQ(loaded.page->document().getElementById("name")->getAttribute("value"), "Ann Lee");
    EXPECT_EQ(heard(), "input:Ann Lee ");
    user.editValue(*object("notes"), "line one\nline two");
    EXPECT_EQ(loaded.page->document().getElementById("notes")->innerText(), "line one\nline two");
    EXPECT_EQ(heard(), "input:Ann Lee input:line one\nline two ");
}

// change fires at commit, after the edit's input event, and sees the edited value.
TEST_F(UserInputEditTest, CommittingRaisesChangeWithTheEditedText)
{
    user.editValue(*object("name"), "Bo");
    user.commit(*object("name"));
    EXPECT_EQ(heard(), "input:Bo change:Bo ");
}

TEST_F(UserInputEditTest, BlurTakesFocusFromTheActiveField)
{
    user.focus(*object("name"));
    user.blur();
    EXPECT_EQ(heard(), "blur ");
    EXPECT_EQ(loaded.page->activeElement(), nullptr);
}

// The new choice replaces the old selection, so the preselected option loses its mark. A single
// change fires, reporting the first chosen option, m.
TEST_F(UserInputEditTest, ChoosingOptionsSelectsExactlyThoseAndRaisesChange)
{
    DomDocument& document = loaded.page->document();
    user.chooseOptions(*object("size"), {document.getElementById("m"), document.getElementById("l")});
    EXPECT_FALSE(document.getElementById("s")->hasAttribute("selected"));
    EXPECT_TRUE(document.getElementById("m")->hasAttribute("selected"));
    EXPECT_TRUE(document.getElementById("l")->hasAttribute("selected"));
    EXPECT_EQ(heard(), "change:m ");
}

}  // namespace
