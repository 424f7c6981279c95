#pragma once
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/browser/IElementBehaviorFactory.h"
#include "platform/com/BStr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"

class CHTMLElement;
class DomElement;
class DomNode;
class DomProcessingInstruction;
class HtmlPage;

// The life of the page's element behaviours.
// - An import instruction (<?IMPORT namespace="p" implementation="#default#name"?>)
//   gives the elements of prefix p (any case) the behaviour factory that the
//   default behaviour table names; one factory object serves every prefix
//   imported with the same implementation. A namespace factory declares its
//   tags first (literal ones change how the rest of the page is parsed).
// - Each element of an imported prefix is offered to the factory as it
//   starts (FindBehavior, then Init with its site), is told content ready
//   when its content is parsed, and document ready once the page is. Markup
//   inserted later gets its behaviours before the inserting call returns and
//   document ready after it has returned. addBehavior attaches at run time
//   the same way. Behaviours are detached when the page unloads.
class BehaviorAttacher {
public:
    explicit BehaviorAttacher(HtmlPage& page);
    ~BehaviorAttacher();

    void importNamespace(const DomProcessingInstruction& instruction);
    void elementStarted(DomElement& element);
    void elementFinished(DomElement& element);
    void subtreeConnected(DomNode& root);

    // Document ready for every behaviour that has not had it, in the order
    // they were attached; later ones are told from a posted task.
    void sendDocumentReady();

    HRESULT addBehavior(CHTMLElement& element, const BStr& url, const Variant* factory, std::int32_t* cookie);
    HRESULT removeBehavior(CHTMLElement& element, std::int32_t cookie, VARIANT_BOOL* removed);
    void detachAll();

private:
    ComPtr<IElementBehaviorFactory> factoryForImplementation(const std::string& implementation);
    IElementBehaviorFactory* factoryForPrefix(const std::string& prefix) const;
    // Attaches what factory makes for element; 0 when it makes nothing.
    std::int32_t attach(CHTMLElement& element, IElementBehaviorFactory& factory, const BStr& url);
    void sendContentReady(CHTMLElement& element);
    void scheduleDocumentReady();

    HtmlPage& page_;
    std::map<std::string, ComPtr<IElementBehaviorFactory>> factoriesByImplementation_;
    std::map<std::string, ComPtr<IElementBehaviorFactory>> factoriesByPrefix_;  // lower-case prefix
    std::vector<ComPtr<CHTMLElement>> attachOrder_;
    // The elements in attachOrder_, so that attaching stays constant time
    // however many elements the page holds.
    std::unordered_set<CHTMLElement*> attachedElements_;
    // Elements attached since document ready was last sent, in attach order:
    // a later send visits only these.
    std::vector<ComPtr<CHTMLElement>> awaitingDocumentReady_;
    std::int32_t nextCookie_ = 1;
    bool documentReadyScheduled_ = false;
};
