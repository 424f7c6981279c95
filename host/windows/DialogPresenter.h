#pragma once
#include <optional>
#include <string>

#include "platform/os/DialogService.h"

// Someone who puts a page's questions to a person and waits for the answer
// (the live view shows them in the browser). Each call returns when the
// person has answered.
class DialogPresenter {
public:
    virtual void alert(const std::string& text) = 0;
    virtual bool confirm(const std::string& question) = 0;
    // nullopt when the person cancels.
    virtual std::optional<std::string> prompt(const std::string& question,
                                              const std::string& defaultAnswer) = 0;
    // A component's file dialog: S_OK with the path of the file chosen (to
    // read, or to write, by the request's kind), S_FALSE when cancelled.
    virtual HRESULT chooseFile(const dialog_service::FileDialogRequest& request, std::string& chosen) = 0;

protected:
    ~DialogPresenter() = default;
};
