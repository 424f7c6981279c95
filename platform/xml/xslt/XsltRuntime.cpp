/*
 * Sets libxslt up once per process and builds the security preferences used as its default and by
 * each context. std::call_once makes concurrent first calls of EnsureReady wait until the set-up
 * is done.
 */
#include "platform/xml/xslt/XsltRuntime.h"

#include <libexslt/exslt.h>
#include <libxslt/xslt.h>

#include <mutex>

#include "platform/xml/xslt/XsltErrorCapture.h"

namespace {

xsltSecurityPrefsPtr MakeLockedDownPreferences()
{
    xsltSecurityPrefsPtr preferences = xsltNewSecurityPrefs();
    // Each listed access is forbidden; options not listed keep the defaults of a new preferences
    // object.
    for (xsltSecurityOption option :
         {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
          XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK}) {
        xsltSetSecurityPrefs(preferences, option, xsltSecurityForbid);
    }
    return preferences;
}

}  // namespace

void XsltRuntime::EnsureReady()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xsltInit();
        exsltRegisterAll();
        xsltSetDefaultSecurityPrefs(LockedDownPreferences());
        XsltErrorCapture::InstallProcessHandler();
    });
}

xsltSecurityPrefsPtr XsltRuntime::LockedDownPreferences()
{
    // Lives as long as the process: libxslt keeps the default preferences.
    static const xsltSecurityPrefsPtr preferences = MakeLockedDownPreferences();
    return preferences;
}
