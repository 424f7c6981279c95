#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/actions/CXFormsActionElement.h"
#include "engine/actions/IXFormsActionKinds.h"
#include "engine/framework/ElementClassIds.h"

// message: shows the bound node's value, or the element's own text, at its
// level: "modal" in the window's alert, which waits for the user;
// "modeless" in a panel on the page that stays until the user closes it;
// "ephemeral" in a tip on the page that goes away by itself.
class CMessageAction : public CXFormsActionElement<CMessageAction, IXFormsMessage> {
public:
    HRESULT Perform(IDOMEventObject* event);

    // How long an ephemeral message stays on the page.
    static constexpr std::int32_t kEphemeralMilliseconds = 5000;

private:
    std::string MessageText();
    void RefreshShownValues();
    std::optional<std::string> ShowOnPage(const std::string& text, const char* levelClass,
                                          const char* controls);
    void RemoveLater(const std::string& id);
};
