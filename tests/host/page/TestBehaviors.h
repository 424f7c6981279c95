#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/browser/IElementBehavior.h"
#include "platform/browser/IElementBehaviorFactory.h"
#include "platform/browser/IElementNamespaceFactory.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

struct IElementBehaviorSite;

// What the test behaviours saw, in order: "Init input#a", "ContentReady
// input#a", "DocumentReady input#a", "Detach input#a" (tag name and id of
// the element, read through the site when the call arrives).
struct BehaviorLog {
    std::vector<std::string> entries;
    // The inner markup each element had at content ready, by "tag#id".
    std::vector<std::pair<std::string, std::string>> contentAtReady;
};

// An interface of the test behaviour, reached by asking the element.
struct ITestBehavior : IDispatch {
    static constexpr IID iid{0x7e570001, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
    using Base = IDispatch;
    virtual std::string elementLabel() = 0;

protected:
    ~ITestBehavior() = default;
};

// The behaviour every element of the test namespace gets. By name it offers
// greet(name) and a relevant property; it also makes behaviours itself, as a
// model makes its controls' renderers (FindBehavior with any url).
class CTestBehavior final : public ComObject<DispatchObject<CTestBehavior, ITestBehavior>, IElementBehavior,
                                             IElementBehaviorFactory> {
public:
    explicit CTestBehavior(std::shared_ptr<BehaviorLog> log) : log_(std::move(log)) {}
    static const DispatchTable<CTestBehavior>& Members();

    HRESULT Init(IElementBehaviorSite* site) override;
    HRESULT Notify(std::int32_t event, Variant* argument) override;
    HRESULT Detach() override;
    HRESULT FindBehavior(const BStr& behavior, const BStr& behaviorUrl, IElementBehaviorSite* site,
                         IElementBehavior** behaviorOut) override;
    std::string elementLabel() override;

private:
    void record(const std::string& what);

    std::shared_ptr<BehaviorLog> log_;
    ComPtr<IElementBehaviorSite> site_;
    bool relevant_ = true;
};

// The namespace factory of the test behaviours: it declares "instance" as a
// literal tag and gives every tag but "plain" a behaviour.
class CTestBehaviorFactory final : public ComObject<IElementBehaviorFactory, IElementNamespaceFactory> {
public:
    static constexpr CLSID clsid{0x7e570002, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};
    // Enters the factory in the class table and the default behaviour table
    // as "vqtest"; every factory made from now on records into log.
    static void Install(std::shared_ptr<BehaviorLog> log);

    HRESULT FindBehavior(const BStr& behavior, const BStr& behaviorUrl, IElementBehaviorSite* site,
                         IElementBehavior** behaviorOut) override;
    HRESULT Create(IElementNamespace* elementNamespace) override;
};
