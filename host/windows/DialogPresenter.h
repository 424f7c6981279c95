#pragma once
#include <optional>
#include <string>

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

protected:
    ~DialogPresenter() = default;
};
