#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The header fields of a request or a response, in the order they came.
// Names are compared without regard to case.
class HttpHeaders {
public:
    void add(std::string name, std::string value);
    bool contains(std::string_view name) const;
    // The values of every field of that name joined with ", "; nullopt when
    // there is none.
    std::optional<std::string> find(std::string_view name) const;
    // "Name: value\r\n" for each field.
    std::string toText() const;
    // Takes "Name: value" apart (white space around the value dropped);
    // false when the line is not a header field.
    bool addLine(std::string_view line);
    void clear() { fields_.clear(); }
    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};
