#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/browser/IHTMLElementCollection.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

class DomElement;
class DomNode;
class HtmlPage;

// A list of the page's nodes (all, children, childNodes, getElementsByTagName).
// Script reaches items by index, by id or name, and through length.
//
// A collection over the tree is live: it lists the nodes as the tree is now,
// listing them again only after the tree has changed, and makes the object of
// an item only when that item is asked for. Named items of the document's
// collections come from the document's index of ids and names. A collection
// made from a list of objects (tags) keeps that list.
class CHTMLElementCollection final
    : public ComObject<DispatchObject<CHTMLElementCollection, IHTMLElementCollection>> {
public:
    enum class Listing { Descendants, Children, ChildNodes };
    // Where a live collection starts: keeper holds the root's object alive;
    // page and node give the root's page and node, null once they are gone.
    struct Root {
        ComPtr<IUnknown> keeper;
        std::function<HtmlPage*()> page;
        std::function<DomNode*()> node;
    };

    explicit CHTMLElementCollection(std::vector<ComPtr<IDispatch>> items) : items_(std::move(items)) {}
    // Descendants lists the elements whose tag name matches tagName ("*": all).
    CHTMLElementCollection(Root root, Listing listing, std::string tagName = "*");

    static const DispatchTable<CHTMLElementCollection>& Members();
    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;

    HRESULT get_length(std::int32_t* length) override;
    HRESULT item(const Variant& index, IDispatch** element) override;
    HRESULT tags(const Variant& tagName, IDispatch** collection) override;

private:
    static constexpr DISPID firstIndexId = 0x10000;

    ComPtr<IDispatch> itemNamed(const std::string& name);
    bool isLive() const { return static_cast<bool>(root_.node); }
    std::size_t size();
    ComPtr<IDispatch> itemAt(std::size_t index);
    // The position of the first item whose id or name is name; false when none.
    bool findNamed(const std::string& name, std::size_t& index);
    // The nodes of a live collection as the tree is now: a list of its own or
    // one of the document's (neither: its page is gone).
    struct View {
        const std::vector<DomNode*>* nodes = nullptr;
        const std::vector<DomElement*>* elements = nullptr;
        std::size_t size() const { return nodes ? nodes->size() : elements ? elements->size() : 0; }
        DomNode* at(std::size_t index) const;
    };
    View liveNodes();

    std::vector<ComPtr<IDispatch>> items_;
    Root root_;
    Listing listing_ = Listing::Descendants;
    std::string tagName_;
    std::vector<DomNode*> nodes_;
    std::uint64_t listedAt_ = 0;
    bool listed_ = false;
};
