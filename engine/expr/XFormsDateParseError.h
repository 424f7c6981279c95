#pragma once
#include <exception>

// A date, time or duration text that the date parser cannot read. The
// message is a constant text that names the rule the text broke.
class XFormsDateParseError : public std::exception {
public:
    explicit XFormsDateParseError(const char* message) noexcept : message_(message) {}

    const char* what() const noexcept override { return message_; }

private:
    const char* message_;
};
