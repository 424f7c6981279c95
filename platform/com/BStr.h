#pragma once
#include <string>
#include <string_view>

// A nullable UTF-8 string. Null and empty are different values: most callers
// read null as empty, a few keep them apart (a select control's selection).
class BStr {
public:
    BStr() = default;  // null
    BStr(std::string text) : text_(std::move(text)), null_(false) {}
    BStr(std::string_view text) : text_(text), null_(false) {}
    BStr(const char* text) : null_(text == nullptr)
    {
        if (text) text_ = text;
    }

    // Makes the string this text, reusing its storage: for a caller that
    // fills one string again and again.
    void assign(std::string_view text)
    {
        text_.assign(text);
        null_ = false;
    }

    bool isNull() const { return null_; }
    bool isEmpty() const { return text_.empty(); }    // true for null too
    const std::string& str() const { return text_; }  // "" for null
    std::string_view view() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    std::size_t length() const { return text_.size(); }

    friend bool operator==(const BStr& a, const BStr& b) { return a.null_ == b.null_ && a.text_ == b.text_; }

private:
    std::string text_;
    bool null_ = true;
};
