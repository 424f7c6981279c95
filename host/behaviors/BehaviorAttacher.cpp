/*
 * Links import instructions and elements, parsed or inserted later, to behaviour factories, and
 * drives each behaviour through its notifications. importNamespace maps a lower-cased prefix to a
 * factory from factoryForImplementation, which caches factories by lower-cased implementation.
 * elementStarted, subtreeConnected and addBehavior then go through attach, which records the
 * behaviour on its CHTMLElement under a fresh cookie and queues the element for document ready.
 * Content ready is sent at once by sendContentReady; document ready comes from at most one posted
 * task at a time. detachAll undoes everything.
 */
#include "host/behaviors/BehaviorAttacher.h"

#include <algorithm>

#include "host/behaviors/CElementBehaviorSite.h"
#include "host/behaviors/CElementNamespace.h"
#include "host/behaviors/DefaultBehaviorTable.h"
#include "host/components/ComponentActivator.h"
#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/dom/DomProcessingInstruction.h"
#include "host/html/HtmlTokenizer.h"
#include "host/page/CHTMLElement.h"
#include "host/page/HtmlPage.h"
#include "host/page/PageObjects.h"
#include "platform/browser/IElementBehavior.h"
#include "platform/browser/IElementNamespaceFactory.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/DebugOutput.h"
#include "platform/text/AsciiCase.h"

namespace {

constexpr std::string_view kDefaultPrefix = "#default#";
constexpr std::string_view kClsidPrefix = "CLSID:";

// Returns the value of the first pseudo-attribute whose name matches ignoring case, or an empty
// string when none matches; importNamespace treats that as absent.
std::string PseudoAttribute(const DomProcessingInstruction& instruction, std::string_view name)
{
    for (const DomAttribute& attribute : HtmlTokenizer::pseudoAttributes(instruction.data()))
        if (AsciiCase::equalIgnoringCase(attribute.name, name)) return attribute.value;
    return {};
}

// "CLSID:…" (no braces) as the default behaviour table stores it → "{…}".
std::string ClassIdText(const std::string& entry)
{
    // An entry without the prefix, in any case, is passed on unchanged; otherwise "CLSID:abc"
    // becomes "{abc}".
    if (!AsciiCase::startsWithIgnoringCase(entry, kClsidPrefix)) return entry;
    return "{" + entry.substr(kClsidPrefix.size()) + "}";
}

}  // namespace

BehaviorAttacher::BehaviorAttacher(HtmlPage& page) : page_(page) {}

BehaviorAttacher::~BehaviorAttacher() = default;

// Only instructions whose target is import (any case) count. An empty namespace or an
// implementation with no factory changes nothing, and importing a prefix again replaces its
// factory.
void BehaviorAttacher::importNamespace(const DomProcessingInstruction& instruction)
{
    if (!AsciiCase::equalIgnoringCase(instruction.target(), "import")) return;
    const std::string prefix = AsciiCase::lower(PseudoAttribute(instruction, "namespace"));
    const std::string implementation = PseudoAttribute(instruction, "implementation");
    if (prefix.empty()) return;
    ComPtr<IElementBehaviorFactory> factory = factoryForImplementation(implementation);
    if (!factory) return;
    factoriesByPrefix_[prefix] = factory;
    // The namespace is closed as soon as Create returns, so the factory can declare tags only
    // during that call.
    if (ComPtr<IElementNamespaceFactory> namespaces = factory.query<IElementNamespaceFactory>()) {
        ComPtr<CElementNamespace> declared = MakeObject<CElementNamespace>(page_.document());
        namespaces->Create(declared.get());
        declared->close();
    }
}

// Example: "#DEFAULT#Foo" is cached under "#default#foo" and looked up in the table as "Foo". Only
// successes are cached, so a failing name is looked up and logged again on every attempt.
ComPtr<IElementBehaviorFactory> BehaviorAttacher::factoryForImplementation(const std::string& implementation)
{
    const std::string key = AsciiCase::lower(implementation);
    if (auto found = factoriesByImplementation_.find(key); found != factoriesByImplementation_.end())
        return found->second;
    if (!AsciiCase::startsWithIgnoringCase(implementation, kDefaultPrefix)) {
        debug_output::Write("behaviours: only default behaviours can be imported, not \"" + implementation +
                            "\"");
        return nullptr;
    }
    const std::string entry = default_behavior_table::Lookup(implementation.substr(kDefaultPrefix.size()));
    CLSID clsid;
    ComPtr<IElementBehaviorFactory> factory;
    // An unknown name, a class id that won't parse and a failed creation all end the same way: a
    // debug message and no factory.
    if (entry.empty() || FAILED(class_table::ClsidFromProgId(ClassIdText(entry), &clsid)) ||
        FAILED(ComponentActivator::Process().createInstance(clsid, IElementBehaviorFactory::iid,
                                                            factory.putVoid()))) {
        debug_output::Write("behaviours: no factory for \"" + implementation + "\"");
        return nullptr;
    }
    factoriesByImplementation_[key] = factory;
    return factory;
}

IElementBehaviorFactory* BehaviorAttacher::factoryForPrefix(const std::string& prefix) const
{
    if (prefix.empty() || factoriesByPrefix_.empty()) return nullptr;
    auto found = factoriesByPrefix_.find(AsciiCase::lower(prefix));
    return found == factoriesByPrefix_.end() ? nullptr : found->second.get();
}

// Attaches with an empty url as soon as the element opens, before any of its content is parsed.
void BehaviorAttacher::elementStarted(DomElement& element)
{
    if (IElementBehaviorFactory* factory = factoryForPrefix(element.prefix()))
        attach(*page_.objects().elementObject(element), *factory, BStr(""));
}

void BehaviorAttacher::elementFinished(DomElement& element)
{
    if (element.binding()) sendContentReady(*page_.objects().elementObject(element));
}

// Walks root and its descendants, attaching to every element of an imported prefix. Content ready
// goes out only after the whole walk, so each behaviour hears it once all the inserted markup has
// its behaviours.
void BehaviorAttacher::subtreeConnected(DomNode& root)
{
    if (factoriesByPrefix_.empty()) return;
    std::vector<ComPtr<CHTMLElement>> attached;
    for (DomNode* node = &root; node; node = node->nextInTree(&root)) {
        DomElement* element = node->asElement();
        IElementBehaviorFactory* factory = element ? factoryForPrefix(element->prefix()) : nullptr;
        if (!factory) continue;
        ComPtr<CHTMLElement> object = page_.objects().elementObject(*element);
        if (attach(*object, *factory, BStr(""))) attached.push_back(object);
    }
    for (const ComPtr<CHTMLElement>& element : attached) sendContentReady(*element);
    if (!attached.empty()) scheduleDocumentReady();
}

// Cookies start at 1 and are never reused, so a return of 0 always means failure; on failure the
// site is closed so it lets go of the element.
std::int32_t BehaviorAttacher::attach(CHTMLElement& element, IElementBehaviorFactory& factory,
                                      const BStr& url)
{
    ComPtr<CHTMLElement> keep(&element);
    ComPtr<CElementBehaviorSite> site = MakeObject<CElementBehaviorSite>(keep);
    ComPtr<IElementBehavior> behavior;
    BStr tagName;
    element.get_tagName(&tagName);
    if (FAILED(factory.FindBehavior(tagName, url, site.get(), behavior.put())) || !behavior) {
        site->close();
        return 0;
    }
    const std::int32_t cookie = nextCookie_++;
    element.behaviors().push_back({cookie, behavior, site});
    element.pin();
    // insert(...).second is true only the first time, so attachOrder_ lists an element once
    // however many behaviours it gets, while awaitingDocumentReady_ gains an entry for every
    // attach.
    if (attachedElements_.insert(keep.get()).second) attachOrder_.push_back(keep);
    awaitingDocumentReady_.push_back(keep);
    // Init runs last, after the behaviour is recorded, the element pinned and queued.
    behavior->Init(site.get());
    return cookie;
}

// Indexes rather than iterates, and holds its own reference to each behaviour, because Notify may
// add or remove behaviours on this element. contentReadySent makes repeated calls tell each
// behaviour only once.
void BehaviorAttacher::sendContentReady(CHTMLElement& element)
{
    for (std::size_t i = 0; i < element.behaviors().size(); ++i) {
        CHTMLElement::AttachedBehavior& attached = element.behaviors()[i];
        if (attached.contentReadySent) continue;
        attached.contentReadySent = true;
        ComPtr<IElementBehavior> behavior = attached.behavior;
        behavior->Notify(BEHAVIOREVENT_CONTENTREADY, nullptr);
    }
}

// Nothing is posted before the page has loaded, and at most one task is pending; elements queued
// meanwhile wait for the next sendDocumentReady.
void BehaviorAttacher::scheduleDocumentReady()
{
    if (!page_.isLoaded() || documentReadyScheduled_) return;
    documentReadyScheduled_ = true;
    page_.postTask([this] { sendDocumentReady(); });
}

void BehaviorAttacher::sendDocumentReady()
{
    // The flag and the queue are reset before any Notify, so behaviours attached during these
    // calls go into a fresh queue and can schedule their own task.
    documentReadyScheduled_ = false;
    const std::vector<ComPtr<CHTMLElement>> elements = std::move(awaitingDocumentReady_);
    awaitingDocumentReady_.clear();
    for (const ComPtr<CHTMLElement>& element : elements) {
        for (std::size_t i = 0; i < element->behaviors().size(); ++i) {
            CHTMLElement::AttachedBehavior& attached = element->behaviors()[i];
            // An element attached twice is queued twice; this flag keeps each behaviour to one
            // event.
            if (attached.documentReadySent) continue;
            attached.documentReadySent = true;
            ComPtr<IElementBehavior> behavior = attached.behavior;
            behavior->Notify(BEHAVIOREVENT_DOCUMENTREADY, nullptr);
        }
    }
}

// *cookie is zeroed first, so every failure leaves 0. A dispatch or unknown factory argument takes
// precedence over url; otherwise only "#default#" urls are accepted, through the same cache that
// imports use.
HRESULT BehaviorAttacher::addBehavior(CHTMLElement& element, const BStr& url, const Variant* factory,
                                      std::int32_t* cookie)
{
    if (!cookie) return E_POINTER;
    *cookie = 0;
    ComPtr<IElementBehaviorFactory> maker;
    if (factory && (factory->type() == VT_DISPATCH || factory->type() == VT_UNKNOWN)) {
        IUnknown* object = factory->type() == VT_DISPATCH ? factory->asDispatch() : factory->asUnknown();
        maker = ComPtr<IUnknown>(object).query<IElementBehaviorFactory>();
    } else if (AsciiCase::startsWithIgnoringCase(url.str(), kDefaultPrefix)) {
        maker = factoryForImplementation(url.str());
    } else {
        return error_info::Fail(E_NOTIMPL, "addBehavior: behaviours from components (\"" + url.str() +
                                               "\") are not supported; pass a behaviour factory");
    }
    if (!maker)
        return error_info::Fail(E_FAIL, "addBehavior: no behaviour factory for \"" + url.str() + "\"");
    *cookie = attach(element, *maker, url);
    if (*cookie == 0)
        return error_info::Fail(E_FAIL,
                                "addBehavior: the factory made no behaviour for \"" + url.str() + "\"");
    sendContentReady(element);
    scheduleDocumentReady();
    return S_OK;
}

// The behaviour is detached at once, so it lets go of its element.
HRESULT BehaviorAttacher::removeBehavior(CHTMLElement& element, std::int32_t cookie, VARIANT_BOOL* removed)
{
    // An unknown cookie returns S_OK with *removed false. The entry is erased before Detach runs,
    // so the behaviour is no longer listed while it detaches.
    auto& behaviors = element.behaviors();
    auto found = std::find_if(
        behaviors.begin(), behaviors.end(),
        [cookie](const CHTMLElement::AttachedBehavior& attached) { return attached.cookie == cookie; });
    if (removed) *removed = ToVariantBool(found != behaviors.end());
    if (found == behaviors.end()) return S_OK;
    CHTMLElement::AttachedBehavior detached = std::move(*found);
    behaviors.erase(found);
    detached.behavior->Detach();
    detached.site->close();
    return S_OK;
}

// All three lists are emptied before any Detach, so callbacks into the attacher find nothing.
// Clearing both factory maps makes later imports create factories anew.
void BehaviorAttacher::detachAll()
{
    const std::vector<ComPtr<CHTMLElement>> elements = std::move(attachOrder_);
    attachOrder_.clear();
    attachedElements_.clear();
    awaitingDocumentReady_.clear();
    for (const ComPtr<CHTMLElement>& element : elements) {
        std::vector<CHTMLElement::AttachedBehavior> behaviors = std::move(element->behaviors());
        element->behaviors().clear();
        for (CHTMLElement::AttachedBehavior& attached : behaviors) {
            attached.behavior->Detach();
            attached.site->close();
        }
    }
    factoriesByPrefix_.clear();
    factoriesByImplementation_.clear();
}
