#pragma once
#include <functional>
#include <string>

#include "platform/com/HResult.h"

// The modal dialogs components open on their own: choosing a file to read or
// write, and a message box. The browser program installs the handler that
// shows them (or, headless, answers them from its script of answers); with
// no handler a file dialog is cancelled and a message box goes to the debug
// output.
namespace dialog_service {

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
    FileDialogKind kind;
    std::string title;
    std::string initialPath;  // pre-filled name, may be ""
};

struct DialogHandler {
    // S_OK with the chosen path, S_FALSE when cancelled.
    std::function<HRESULT(const FileDialogRequest& request, std::string& chosen)> chooseFile;
    std::function<void(const std::string& text, const std::string& caption)> messageBox;
};

void SetHandler(DialogHandler handler);
HRESULT ChooseFile(const FileDialogRequest& request, std::string& chosen);
void MessageBox(const std::string& text, const std::string& caption);

}  // namespace dialog_service
