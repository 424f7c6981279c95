/*
 * Answers dialogs for a run with no screen, writing questions and answers to the transcript.
 * Alerts always reach the transcript. Confirm, prompt and file dialogs go to a presenter when one
 * is set; otherwise they are answered from queues filled beforehand by queueAnswer and queueFile.
 * While the object lives, it is dialog_service's handler for file dialogs and message boxes. A
 * dialog with nothing queued for it is written as "no answer", and the first such dialog is kept.
 */
#include "host/windows/HeadlessDialogs.h"

#include "host/windows/DialogPresenter.h"
#include "platform/text/AsciiCase.h"

HeadlessDialogs::HeadlessDialogs(std::function<void(const std::string&)> transcript)
    : transcript_(std::move(transcript))
{
    // The handlers capture this, so they must be cleared before the object goes, as the destructor
    // does.
    dialog_service::SetHandler({
        [this](const dialog_service::FileDialogRequest& request, std::string& chosen) {
            return chooseFile(request, chosen);
        },
        [this](const std::string& text, const std::string& caption) { messageBox(text, caption); },
    });
}

HeadlessDialogs::~HeadlessDialogs()
{
    dialog_service::SetHandler({});
}

// Only the first word is matched, ignoring case. "OK" queues acceptance with no text, "yes blue"
// acceptance with text "blue", and "ok " acceptance with empty text. "cancel" or "no" queue a
// refusal only with nothing after them, so "no thanks" queues nothing and returns false.
bool HeadlessDialogs::queueAnswer(const std::string& answer)
{
    const std::size_t space = answer.find(' ');
    const std::string button = AsciiCase::lower(answer.substr(0, space));
    std::optional<std::string> text;
    if (space != std::string::npos) text = answer.substr(space + 1);
    if (button == "ok" || button == "yes") {
        buttons_.push_back({true, text});
        return true;
    }
    if ((button == "cancel" || button == "no") && !text) {
        buttons_.push_back({false, std::nullopt});
        return true;
    }
    return false;
}

void HeadlessDialogs::queueFile(const std::string& path)
{
    files_.push_back(path);
}

void HeadlessDialogs::alert(const std::string& text)
{
    transcript_("alert: " + text);
    if (messageWatcher_) messageWatcher_(text);
    if (presenter_) presenter_->alert(text);
}

bool HeadlessDialogs::confirm(const std::string& question)
{
    if (presenter_) return presenter_->confirm(question);
    const std::optional<ButtonAnswer> answer = takeButton("confirm: " + question);
    return answer && answer->accepted;
}

std::optional<std::string> HeadlessDialogs::prompt(const std::string& question,
                                                   const std::string& defaultAnswer)
{
    if (presenter_) return presenter_->prompt(question, defaultAnswer);
    const std::optional<ButtonAnswer> answer = takeButton("prompt: " + question);
    if (!answer || !answer->accepted) return std::nullopt;
    // An acceptance without text gives the default answer; an acceptance with empty text gives an
    // empty string.
    return answer->text ? *answer->text : defaultAnswer;
}

HRESULT HeadlessDialogs::chooseFile(const dialog_service::FileDialogRequest& request, std::string& chosen)
{
    // Labels the transcript line: an open dialog titled "Pick" gives "open file: Pick".
    const std::string dialog =
        std::string(request.kind == dialog_service::FileDialogKind::Open ? "open file" : "save file") +
        (request.title.empty() ? "" : ": " + request.title);
    if (presenter_) {
        const HRESULT answered = presenter_->chooseFile(request, chosen);
        transcript_(dialog + " -> " + (answered == S_OK ? chosen : std::string("cancel")));
        return answered == S_OK ? S_OK : S_FALSE;
    }
    // Without a presenter, a queued file comes first. A refusal at the head of the button queue
    // cancels the dialog, but an acceptance there is left for the next confirm or prompt.
    if (!files_.empty()) {
        chosen = files_.front();
        files_.pop_front();
        transcript_(dialog + " -> " + chosen);
        return S_OK;
    }
    if (!buttons_.empty() && !buttons_.front().accepted) {
        buttons_.pop_front();
        transcript_(dialog + " -> cancel");
        return S_FALSE;
    }
    noteUnanswered(dialog);
    return S_FALSE;
}

void HeadlessDialogs::messageBox(const std::string& text, const std::string& caption)
{
    transcript_("message box: " + caption + ": " + text);
    if (messageWatcher_) messageWatcher_(text);
}

std::optional<HeadlessDialogs::ButtonAnswer> HeadlessDialogs::takeButton(const std::string& dialog)
{
    if (buttons_.empty()) {
        noteUnanswered(dialog);
        return std::nullopt;
    }
    ButtonAnswer answer = buttons_.front();
    buttons_.pop_front();
    transcript_(dialog + " -> " + (answer.accepted ? "ok" : "cancel"));
    return answer;
}

void HeadlessDialogs::noteUnanswered(const std::string& dialog)
{
    transcript_(dialog + " -> no answer");
    // Only the first unanswered dialog is kept.
    if (unanswered_.empty()) unanswered_ = dialog;
}
