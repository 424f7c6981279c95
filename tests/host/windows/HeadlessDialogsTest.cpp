#include <gtest/gtest.h>

#include "host/windows/HeadlessDialogs.h"
#include "platform/os/DialogService.h"

namespace {

TEST(HeadlessDialogs, ComponentsFileDialogsTakeQueuedPathsOrACancelAndTheTranscriptShowsEach)
{
    std::vector<std::string> transcript;
    HeadlessDialogs dialogs([&](const std::string& line) { transcript.push_back(line); });
    dialogs.queueFile("/tmp/chosen.xml");
    ASSERT_TRUE(dialogs.queueAnswer("cancel"));
    std::string chosen;
    EXPECT_EQ(dialog_service::ChooseFile({dialog_service::FileDialogKind::Open, "Load", ""}, chosen), S_OK);
    EXPECT_EQ(chosen, "/tmp/chosen.xml");
    EXPECT_EQ(dialog_service::ChooseFile({dialog_service::FileDialogKind::Save, "", "a.xml"}, chosen),
              S_FALSE);
    EXPECT_TRUE(dialogs.unanswered().empty());
    dialog_service::MessageBox("Contact developer E1", "Error in Collect");
    EXPECT_EQ(dialog_service::ChooseFile({dialog_service::FileDialogKind::Open, "", ""}, chosen), S_FALSE);
    EXPECT_EQ(dialogs.unanswered(), "open file");
    const std::vector<std::string> expected{"open file: Load -> /tmp/chosen.xml", "save file -> cancel",
                                            "message box: Error in Collect: Contact developer E1",
                                            "open file -> no answer"};
    EXPECT_EQ(transcript, expected);
}

TEST(HeadlessDialogs, WithoutAHeadlessRunAFileDialogIsCancelled)
{
    std::string chosen = "left over";
    EXPECT_EQ(dialog_service::ChooseFile({dialog_service::FileDialogKind::Open, "", ""}, chosen), S_FALSE);
    EXPECT_TRUE(chosen.empty());
}

}  // namespace
