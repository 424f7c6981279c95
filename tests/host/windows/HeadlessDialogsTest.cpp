/*
 * Checks how HeadlessDialogs answers the free dialog_service functions while an instance exists.
 * It covers paths and "cancel" answers queued in advance, a presenter that takes file dialogs over
 * while set, and the transcript line written for each dialog. With no instance alive, a file
 * dialog is cancelled and the chosen path is cleared.
 */
#include <gtest/gtest.h>

#include "host/windows/DialogPresenter.h"
#include "host/windows/HeadlessDialogs.h"
#include "platform/os/DialogService.h"

namespace {

TEST(HeadlessDialogs, ComponentsFileDialogsTakeQueuedPathsOrACancelAndTheTranscriptShowsEach)
{
    std::vector<std::string> transcript;
    HeadlessDialogs dialogs([&](const std::string& line) { transcript.push_back(line); });
    dialogs.queueFile("/tmp/chosen.xml");
    // A true return means "cancel" was accepted as an answer.
    ASSERT_TRUE(dialogs.queueAnswer("cancel"));
    std::string chosen;
    // Queued items answer dialogs in the order they were queued: the path answers this open
    // dialog, then "cancel" answers the save dialog after it.
    EXPECT_EQ(dialog_service::ChooseFile({dialog_service::FileDialogKind::Open, "Load", ""}, chosen), S_OK);
    EXPECT_EQ(chosen, "/tmp/chosen.xml");
    EXPECT_EQ(dialog_service::ChooseFile({dialog_service::FileDialogKind::Save, "", "a.xml"}, chosen),
              S_FALSE);
    // Both queued items have now been used up.
    EXPECT_TRUE(dialogs.unanswered().empty());
    // A message box needs no answer. It only adds a transcript line, with its title before its
    // text.
    dialog_service::MessageBox("Contact developer E1", "Error in Collect");
    // With the queue empty the dialog is cancelled, and unanswered names the kind of dialog that
    // went without an answer.
    EXPECT_EQ(dialog_service::ChooseFile({dialog_service::FileDialogKind::Open, "", ""}, chosen), S_FALSE);
    EXPECT_EQ(dialogs.unanswered(), "open file");
    // The format of each line is the kind, then ": " and the title only when the title is
    // non-empty, then " -> " and the answer.
    const std::vector<std::string> expected{"open file: Load -> /tmp/chosen.xml", "save file -> cancel",
                                            "message box: Error in Collect: Contact developer E1",
                                            "open file -> no answer"};
    EXPECT_EQ(transcript, expected);
}

// A person watching answers file dialogs: the first with a path, the second
// by cancelling.
class FilePresenter : public DialogPresenter {
public:
    void alert(const std::string&) override {}
    bool confirm(const std::string&) override { return false; }
    std::optional<std::string> prompt(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    HRESULT chooseFile(const dialog_service::FileDialogRequest& request, std::string& chosen) override
    {
        // Every title asked is recorded, so the test can check that both dialogs reached the
        // presenter.
        asked.push_back(request.title);
        // Only the first dialog gets a path; the second and any later one are cancelled.
        if (asked.size() > 1) return S_FALSE;
        chosen = "/tmp/sent/photo.png";
        return S_OK;
    }
    std::vector<std::string> asked;
};

TEST(HeadlessDialogs, WithAPresenterFileDialogsAreItsToAnswerAndQueuedFilesWait)
{
    std::vector<std::string> transcript;
    HeadlessDialogs dialogs([&](const std::string& line) { transcript.push_back(line); });
    FilePresenter presenter;
    dialogs.setPresenter(&presenter);
    // While the presenter is set, this queued path is left untouched.
    dialogs.queueFile("/tmp/queued.xml");
    std::string chosen;
    EXPECT_EQ(dialog_service::ChooseFile({dialog_service::FileDialogKind::Open, "Attach", ""}, chosen), S_OK);
    EXPECT_EQ(chosen, "/tmp/sent/photo.png");
    chosen.clear();
    EXPECT_EQ(dialog_service::ChooseFile({dialog_service::FileDialogKind::Open, "Again", ""}, chosen),
              S_FALSE);
    // A cancel leaves chosen empty.
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(presenter.asked, (std::vector<std::string>{"Attach", "Again"}));
    EXPECT_TRUE(dialogs.unanswered().empty());
    const std::vector<std::string> expected{"open file: Attach -> /tmp/sent/photo.png",
                                            "open file: Again -> cancel"};
    EXPECT_EQ(transcript, expected);
    // Once the presenter is cleared, the path queued earlier answers again.
    dialogs.setPresenter(nullptr);
    EXPECT_EQ(dialog_service::ChooseFile({dialog_service::FileDialogKind::Open, "", ""}, chosen), S_OK);
    EXPECT_EQ(chosen, "/tmp/queued.xml") << "the queue answers again once nobody watches";
}

TEST(HeadlessDialogs, WithoutAHeadlessRunAFileDialogIsCancelled)
{
    std::string chosen = "left over";
    // chosen starts non-empty to show that a cancel clears it.
    EXPECT_EQ(dialog_service::ChooseFile({dialog_service::FileDialogKind::Open, "", ""}, chosen), S_FALSE);
    EXPECT_TRUE(chosen.empty());
}

}  // namespace
