#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/os/DialogService.h"

class DialogPresenter;

// The dialogs of a headless run: each is written to the transcript, and
// those that need an answer take the next one the run gave beforehand
// ("answer ok", "answer cancel", "answer ok TEXT" for a prompt, "file PATH"
// for a file dialog). A dialog that needs an answer nobody gave is cancelled
// and remembered, so the run can end with a clear message instead of
// waiting for a user who is not there. Alerts and message boxes need none.
// With a presenter (a person watching: the live view), alerts, confirms,
// prompts and file dialogs go to the presenter instead, and its answers count.
class HeadlessDialogs {
public:
    explicit HeadlessDialogs(std::function<void(const std::string&)> transcript);
    ~HeadlessDialogs();
    HeadlessDialogs(const HeadlessDialogs&) = delete;
    HeadlessDialogs& operator=(const HeadlessDialogs&) = delete;

    // Queues the answer to a later question: "ok", "yes", "cancel", "no",
    // optionally followed by text for a prompt. False for another button.
    bool queueAnswer(const std::string& answer);
    void queueFile(const std::string& path);
    // Null: answers come from the queue. Not owned; it must outlive its use.
    void setPresenter(DialogPresenter* presenter) { presenter_ = presenter; }
    // Told the text of every message the user is shown (alerts and message
    // boxes), in order: what a scripted test of a page checks.
    void watchMessages(std::function<void(const std::string& text)> watcher)
    {
        messageWatcher_ = std::move(watcher);
    }

    void alert(const std::string& text);
    bool confirm(const std::string& question);
    std::optional<std::string> prompt(const std::string& question, const std::string& defaultAnswer);
    HRESULT chooseFile(const dialog_service::FileDialogRequest& request, std::string& chosen);
    void messageBox(const std::string& text, const std::string& caption);

    // The first dialog nobody answered, described; "" when all were answered.
    const std::string& unanswered() const { return unanswered_; }

private:
    struct ButtonAnswer {
        bool accepted;
        std::optional<std::string> text;
    };

    std::optional<ButtonAnswer> takeButton(const std::string& dialog);
    void noteUnanswered(const std::string& dialog);

    std::function<void(const std::string&)> transcript_;
    std::deque<ButtonAnswer> buttons_;
    std::deque<std::string> files_;
    std::string unanswered_;
    DialogPresenter* presenter_ = nullptr;
    std::function<void(const std::string&)> messageWatcher_;
};
