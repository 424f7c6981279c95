#pragma once
#include <string>
#include <vector>

#include "platform/browser/IElementNamespace.h"
#include "platform/com/ComObject.h"

class DomDocument;

// A namespace imported into the page while its factory declares its tags.
// Tags with literal content make the parser keep their content as text.
class CElementNamespace final : public ComObject<IElementNamespace> {
public:
    explicit CElementNamespace(DomDocument& document) : document_(&document) {}

    HRESULT AddTag(const BStr& tagName, std::int32_t flags) override;

    const std::vector<std::string>& tags() const { return tags_; }
    // The factory is done: later calls change nothing.
    void close() { document_ = nullptr; }

private:
    DomDocument* document_;
    std::vector<std::string> tags_;
};
