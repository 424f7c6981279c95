#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The bytes of text a document's nodes hold: the data of its text, comment
// and processing-instruction nodes and the names and values of its elements'
// attributes, in the tree or out of it, for as long as the nodes live. Every
// node charges what it holds here and gives it back when it changes or is
// freed, so the count is exact at any moment.
//
// A change a page asks for (a text set, an attribute written, markup
// inserted) is refused when it would take the count past the limit, so a page
// cannot fill the process with text; the caller reports the refusal. What the
// host builds itself (the page as loaded) is counted but never refused.
class DomTextMemory {
public:
    // Generous: a real page holds a few megabytes of text at most.
    static constexpr std::size_t defaultLimit = std::size_t{256} << 20;

    std::size_t used() const { return used_; }
    std::size_t limit() const { return limit_; }
    void setLimit(std::size_t bytes) { limit_ = bytes; }

    // Whether holding more bytes in place of fewer stays within the limit.
    bool allows(std::size_t more, std::size_t fewer = 0) const
    {
        if (more <= fewer) return true;
        const std::size_t grow = more - fewer;
        return grow <= limit_ && used_ <= limit_ - grow;
    }

    // What the page is told when what it asked for (a property or method
    // name) was refused.
    std::string refusal(std::string_view what) const
    {
        constexpr std::size_t megabyte = std::size_t{1} << 20;
        const std::string limit = limit_ % megabyte == 0 ? std::to_string(limit_ / megabyte) + " MB"
                                                         : std::to_string(limit_) + " bytes";
        return std::string(what) + ": the page's text and attributes would pass their limit of " + limit;
    }

    void charge(std::size_t bytes) { used_ += bytes; }
    void release(std::size_t bytes) { used_ -= bytes < used_ ? bytes : used_; }

private:
    std::size_t limit_ = defaultLimit;
    std::size_t used_ = 0;
};
