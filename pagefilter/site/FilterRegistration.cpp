/*
 * Ties the MIME filters' lifetime to a process-wide count of helper objects. join and leave change
 * the count under lock_, registering on the step from zero to one and unregistering on the step
 * from one to zero, so the session calls run inside that lock. The factories registerFilters
 * creates stay in fields until unregisterFilters releases them.
 */
#include "pagefilter/site/FilterRegistration.h"

#include "common/ServerObject.h"
#include "pagefilter/filters/CVQCSSFilter.h"
#include "pagefilter/filters/CVQHTMLFilter.h"
#include "platform/com/ErrorInfo.h"
#include "platform/net/InternetSession.h"

namespace {

constexpr const char* kHtmlTypes[] = {"text/html", "text/xhtml"};
constexpr const char* kXhtmlType = "application/xhtml+xml";
constexpr const char* kCssType = "text/css";

ComPtr<IInternetSession> Session()
{
    ComPtr<IInternetSession> session;
    if (FAILED(CoInternetGetSession(0, session.put(), 0))) error_info::Take();
    return session;
}

}  // namespace

FilterRegistration& FilterRegistration::Process()
{
    static FilterRegistration registration;
    return registration;
}

void FilterRegistration::join()
{
    std::lock_guard guard(lock_);
    // If registration found no session, the count still rises and no later join retries until the
    // count returns to zero.
    if (members_++ == 0) registerFilters();
}

void FilterRegistration::leave()
{
    std::lock_guard guard(lock_);
    // A leave without a matching join is ignored, so the count cannot wrap below zero.
    if (members_ == 0) return;
    if (--members_ == 0) unregisterFilters();
}

unsigned FilterRegistration::members() const
{
    std::lock_guard guard(lock_);
    return members_;
}

// Without a session no filter is registered; a type the session refuses
// does not keep the next from being registered.
void FilterRegistration::registerFilters()
{
    ComPtr<IInternetSession> session = Session();
    if (!session) return;
    htmlFactory_ = MakeObject<ServerObject<CVQHTMLFilter>>();
    cssFactory_ = MakeObject<ServerObject<CVQCSSFilter>>();
    IClassFactory* html = htmlFactory_.get();
    session->RegisterMimeFilter(html, CLSID_VQHTMLFilter, BStr(kXhtmlType));
    session->RegisterMimeFilter(cssFactory_.get(), CLSID_VQCSSFilter, BStr(kCssType));
    for (const char* type : kHtmlTypes) session->RegisterMimeFilter(html, CLSID_VQHTMLFilter, BStr(type));
    error_info::Clear();
}

void FilterRegistration::unregisterFilters()
{
    ComPtr<IInternetSession> session = Session();
    // A null htmlFactory_ means registerFilters stopped for want of a session, so there is nothing
    // to unregister.
    if (session && htmlFactory_) {
        session->UnregisterMimeFilter(cssFactory_.get(), BStr(kCssType));
        for (const char* type : kHtmlTypes) session->UnregisterMimeFilter(htmlFactory_.get(), BStr(type));
        session->UnregisterMimeFilter(htmlFactory_.get(), BStr(kXhtmlType));
        error_info::Clear();
    }
    htmlFactory_.reset();
    cssFactory_.reset();
}
