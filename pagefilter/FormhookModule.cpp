// The classes formhook serves as an in-process component library. Its entry
// points, object counts and registration come from common/; its registry
// script is resources/RegistryScript.txt.
#include "common/ServedClass.h"
#include "common/ServerObject.h"
#include "pagefilter/filters/CVQCSSFilter.h"
#include "pagefilter/filters/CVQHTMLFilter.h"
#include "pagefilter/site/CVQSite.h"
#include "pagefilter/transcoder/CTranscoder.h"

namespace {

constexpr ServedClass kFormhookClasses[] = {
    {CLSID_VQSite, &ServerObject<CVQSite>::Create},
    {CLSID_VQHTMLFilter, &ServerObject<CVQHTMLFilter>::Create},
    {CLSID_VQCSSFilter, &ServerObject<CVQCSSFilter>::Create},
    {CLSID_Transcoder, &ServerObject<CTranscoder>::Create},
};

}  // namespace

std::span<const ServedClass> ServedClasses()
{
    return kFormhookClasses;
}
