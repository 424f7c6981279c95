#pragma once
#include <mutex>

#include "platform/com/ComPtr.h"

class CVQCSSFilter;
class CVQHTMLFilter;

// The page filter's MIME filters in this process's download session, kept
// while at least one helper object of the process wants them. The first
// to join registers them (the HTML filter for "application/xhtml+xml", the
// CSS filter for "text/css", the HTML filter for "text/html" and
// "text/xhtml", in this order); the last to leave unregisters exactly the
// factories that were registered. One lock covers the count and the
// session calls, so helper objects on different threads never register
// twice or take the filters away from each other.
class FilterRegistration {
public:
    static FilterRegistration& Process();

    void join();
    void leave();
    // How many helper objects have joined.
    unsigned members() const;

private:
    void registerFilters();
    void unregisterFilters();

    mutable std::mutex lock_;
    unsigned members_ = 0;
    ComPtr<CVQHTMLFilter> htmlFactory_;
    ComPtr<CVQCSSFilter> cssFactory_;
};
