/*
 * Forwards dialog requests to one process-wide handler kept in a function-local static. Each call
 * checks that the matching function is set and falls back when it is not.
 */
#include "platform/os/DialogService.h"

#include "platform/os/DebugOutput.h"

namespace dialog_service {

namespace {

DialogHandler& Installed()
{
    static DialogHandler handler;
    return handler;
}

}  // namespace

void SetHandler(DialogHandler handler)
{
    Installed() = std::move(handler);
}

HRESULT ChooseFile(const FileDialogRequest& request, std::string& chosen)
{
    // chosen is cleared first, so a request with no handler leaves it empty.
    chosen.clear();
    if (!Installed().chooseFile) return S_FALSE;
    return Installed().chooseFile(request, chosen);
}

void MessageBox(const std::string& text, const std::string& caption)
{
    if (Installed().messageBox)
        Installed().messageBox(text, caption);
    else
        debug_output::Write(caption + ": " + text);
}

}  // namespace dialog_service
