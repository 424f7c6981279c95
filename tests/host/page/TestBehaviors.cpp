/*
 * Implements the test element behaviours, all recording into one process-wide log. Once installed
 * under "vqtest", the factory declares the namespace's tags and makes a CTestBehavior for every
 * tag except "plain". Each behaviour logs Init, ContentReady, DocumentReady and Detach with its
 * element's tag#id, and serves greet and relevant through its dispatch table. It also acts as a
 * behaviour factory for any url except "refuse". Install stores the log that the factory's
 * FindBehavior later hands to each new behaviour, so it must run before pages use the namespace.
 */
#include "tests/host/page/TestBehaviors.h"

#include "host/behaviors/DefaultBehaviorTable.h"
#include "platform/browser/IElementBehaviorSite.h"
#include "platform/browser/IElementNamespace.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/com/ClassTable.h"

namespace {

// A function-local static holds the log shared by Install and the factory. It stays empty until
// Install sets it.
std::shared_ptr<BehaviorLog>& InstalledLog()
{
    static std::shared_ptr<BehaviorLog> log;
    return log;
}

}  // namespace

const DispatchTable<CTestBehavior>& CTestBehavior::Members()
{
    static const DispatchTable<CTestBehavior> table{
        {1, "greet",
         [](CTestBehavior& self, std::uint16_t, const DispatchArguments& arguments, Variant* result) {
             Variant name;
             // The argument is converted to text first; greet('Ann') on an input with id a returns
             // "hello Ann from input#a".
             if (!arguments.empty()) arguments[0].changeType(VT_BSTR, name);
             *result = Variant("hello " + name.asString().str() + " from " + self.elementLabel());
             return S_OK;
         },
         DispatchMemberKind::Method},
        {2, "relevant",
         [](CTestBehavior& self, std::uint16_t flags, const DispatchArguments& arguments, Variant* result) {
             // Only a put that carries a value converts it to boolean and stores it. Every other
             // call, even a put without arguments, returns the current value, which starts as
             // true.
             if ((flags & DISPATCH_PROPERTYPUT) && !arguments.empty()) {
                 Variant flag;
                 arguments[0].changeType(VT_BOOL, flag);
                 self.relevant_ = flag.asBool();
                 return S_OK;
             }
             *result = Variant(self.relevant_);
             return S_OK;
         }},
    };
    return table;
}

std::string CTestBehavior::elementLabel()
{
    ComPtr<IHTMLElement> element;
    // Before Init, after Detach, or when the site cannot give the element, the label is "?".
    if (!site_ || FAILED(site_->GetElement(element.put()))) return "?";
    BStr tag, id;
    element->get_tagName(&tag);
    element->get_id(&id);
    return tag.str() + "#" + id.str();
}

void CTestBehavior::record(const std::string& what)
{
    log_->entries.push_back(what + " " + elementLabel());
}

HRESULT CTestBehavior::Init(IElementBehaviorSite* site)
{
    // The site is kept so that later labels and the ContentReady capture can reach the element.
    // Detach releases it.
    site_ = ComPtr<IElementBehaviorSite>(site);
    record("Init");
    return S_OK;
}

HRESULT CTestBehavior::Notify(std::int32_t event, Variant*)
{
    // At content ready the element's inner markup is also captured as it is at that moment, paired
    // with its label.
    if (event == BEHAVIOREVENT_CONTENTREADY) {
        record("ContentReady");
        ComPtr<IHTMLElement> element;
        site_->GetElement(element.put());
        BStr html;
        element->get_innerHTML(&html);
        log_->contentAtReady.emplace_back(elementLabel(), html.str());
    } else if (event == BEHAVIOREVENT_DOCUMENTREADY) {
        record("DocumentReady");
    }
    return S_OK;
}

HRESULT CTestBehavior::Detach()
{
    record("Detach");
    // Releasing the site makes any later label read "?".
    site_.reset();
    return S_OK;
}

HRESULT CTestBehavior::FindBehavior(const BStr&, const BStr& behaviorUrl, IElementBehaviorSite*,
                                    IElementBehavior** behaviorOut)
{
    if (behaviorUrl.str() == "refuse") return E_FAIL;
    *behaviorOut = ComPtr<IElementBehavior>(MakeObject<CTestBehavior>(log_)).detach();
    return S_OK;
}

void CTestBehaviorFactory::Install(std::shared_ptr<BehaviorLog> log)
{
    // The log is stored before registering, so every factory the class table creates afterwards
    // finds it.
    InstalledLog() = std::move(log);
    class_table::Register(clsid, {}, class_table::CreatorOf<CTestBehaviorFactory>());
    default_behavior_table::Register("vqtest", "CLSID:7E570002-0001-4000-8000-000000000002");
}

HRESULT CTestBehaviorFactory::FindBehavior(const BStr& behavior, const BStr&, IElementBehaviorSite*,
                                           IElementBehavior** behaviorOut)
{
    // Failing for "plain" leaves elements of that tag without a behaviour.
    if (behavior.str() == "plain") return E_FAIL;
    *behaviorOut = ComPtr<IElementBehavior>(MakeObject<CTestBehavior>(InstalledLog())).detach();
    return S_OK;
}

HRESULT CTestBehaviorFactory::Create(IElementNamespace* elementNamespace)
{
    // Only instance gets the literal flag; input is added with no flags.
    elementNamespace->AddTag(BStr("instance"), ELEMENTDESCRIPTORFLAGS_LITERAL);
    elementNamespace->AddTag(BStr("input"), 0);
    return S_OK;
}
