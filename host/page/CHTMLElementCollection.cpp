/*
 * Serves element lists to script in two forms: a fixed list of objects, as tags returns, or a live
 * view over the tree below a Root, whose node objects are made only when an item is read.
 * liveNodes gives the current listing, either the document's own list of elements by tag name or a
 * list kept in nodes_ that is rebuilt only when the document's treeVersion has moved. itemAt and
 * findNamed both work on that listing, so an index and a name lookup always agree on positions.
 * GetIDsOfNames turns a number or a name into firstIndexId plus a position, and Invoke turns that
 * id back into an item through itemAt. A name is therefore fixed to the position it had when the
 * id was handed out.
 */
#include "host/page/CHTMLElementCollection.h"

#include <algorithm>
#include <charconv>
#include <span>

#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/page/HtmlPage.h"
#include "host/page/PageObjects.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/text/AsciiCase.h"

namespace {

// Reads the attribute through the item's IHTMLElement. The result is empty when the item is not an
// element or the value is not a string.
std::string NameOrId(IDispatch* item, const char* attribute)
{
    ComPtr<IHTMLElement> element = ComPtr<IDispatch>(item).query<IHTMLElement>();
    if (!element) return {};
    Variant value;
    element->getAttribute(BStr(attribute), 0, &value);
    return value.type() == VT_BSTR ? value.asString().str() : std::string();
}

// Accepts only text that is wholly a non-negative decimal that fits in 32 bits: "3" gives 3, while
// "3a", "-1", "" and overflowing digits give false.
bool ParseIndex(const std::string& text, std::int32_t& index)
{
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data(), end, index);
    return error == std::errc() && last == end && index >= 0;
}

// Non-element nodes, such as text in a childNodes listing, never match. The id and the name are
// compared exactly, with case.
bool HasIdOrName(const DomNode* node, const std::string& name)
{
    const DomElement* element = node->asElement();
    if (!element) return false;
    const std::string* id = element->findAttribute("id");
    const std::string* elementName = element->findAttribute("name");
    return (id && *id == name) || (elementName && *elementName == name);
}

}  // namespace

CHTMLElementCollection::CHTMLElementCollection(Root root, Listing listing, std::string tagName)
    : root_(std::move(root)), listing_(listing), tagName_(std::move(tagName))
{
}

// The document's own lists serve its collections; others list their nodes
// here, once per change of the tree.
CHTMLElementCollection::View CHTMLElementCollection::liveNodes()
{
    // The page is checked before the node is asked for; when it is gone, the view is empty and the
    // collection reports size 0.
    HtmlPage* page = root_.page();
    DomNode* root = page ? root_.node() : nullptr;
    if (!root) return {};
    // A document listing descendants uses the document's own list directly, with no copy and no
    // cache here.
    if (listing_ == Listing::Descendants && root->nodeType() == DomNodeType::Document)
        return {nullptr, &root->ownerDocument().elementsByTagName(tagName_)};
    // The cached listing stays valid while treeVersion is unchanged. listed_ keeps the first call
    // from matching a version of 0.
    const std::uint64_t version = root->ownerDocument().treeVersion();
    if (listed_ && listedAt_ == version) return {&nodes_, nullptr};
    nodes_.clear();
    if (listing_ == Listing::Descendants) {
        // Walks in document order, bounded by root, and starts after root so that root itself is
        // never listed.
        for (DomNode* node = root->nextInTree(root); node; node = node->nextInTree(root))
            if (const DomElement* element = node->asElement(); element && element->matchesTagName(tagName_))
                nodes_.push_back(node);
    } else {
        // Children keeps only element children; ChildNodes keeps every child, text included.
        for (DomNode* child = root->firstChild(); child; child = child->nextSibling())
            if (listing_ == Listing::ChildNodes || child->isElement()) nodes_.push_back(child);
    }
    listed_ = true;
    listedAt_ = version;
    return {&nodes_, nullptr};
}

DomNode* CHTMLElementCollection::View::at(std::size_t index) const
{
    // No bounds check is made here; itemAt checks the index against size() first.
    return nodes ? (*nodes)[index] : (*elements)[index];
}

std::size_t CHTMLElementCollection::size()
{
    return isLive() ? liveNodes().size() : items_.size();
}

ComPtr<IDispatch> CHTMLElementCollection::itemAt(std::size_t index)
{
    // A fixed list is bounds-checked and hands back the stored object as it is.
    if (!isLive()) return index < items_.size() ? items_[index] : nullptr;
    const View nodes = liveNodes();
    if (index >= nodes.size()) return nullptr;
    // The node's object is made or looked up only now, through the page's object table.
    return ComPtr<IDispatch>(root_.page()->objects().nodeObject(nodes.at(index)));
}

// The document's collections look the name up in its index; the position of
// the element found is its place in document order among the listed ones
// (for the collection of all elements, its place in document order).
bool CHTMLElementCollection::findNamed(const std::string& name, std::size_t& index)
{
    // A fixed list is scanned in order, and the first item whose id or name equals name wins.
    if (!isLive()) {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (NameOrId(items_[i].get(), "id") == name || NameOrId(items_[i].get(), "name") == name) {
                index = i;
                return true;
            }
        }
        return false;
    }
    const View view = liveNodes();
    // A list of its own is in document order, so the first match found is the first in the tree.
    if (view.nodes) {
        const std::vector<DomNode*>& nodes = *view.nodes;
        auto found = std::find_if(nodes.begin(), nodes.end(),
                                  [&](const DomNode* node) { return HasIdOrName(node, name); });
        index = static_cast<std::size_t>(found - nodes.begin());
        return found != nodes.end();
    }
    // Neither list means the page is gone.
    if (!view.elements) return false;
    const std::vector<DomElement*>& elements = *view.elements;
    DomNode* root = root_.node();
    DomDocument& document = root->ownerDocument();
    DomElement* first = nullptr;
    // Takes the elements indexed under name as an id and as a name, keeps those matching tagName_,
    // and picks the one with the lowest source index. For example, an id match at 7 and a name
    // match at 3 give the element at 3.
    for (std::span<DomElement* const> candidates :
         {document.elementsWithId(name), document.elementsWithName(name)})
        for (DomElement* element : candidates)
            if (element->matchesTagName(tagName_) &&
                (!first || document.sourceIndex(*element) < document.sourceIndex(*first)))
                first = element;
    if (!first) return false;
    if (&elements == &document.elementsInOrder()) {
        index = static_cast<std::size_t>(document.sourceIndex(*first));
        return true;
    }
    // The document's other lists are in document order, so a binary search by source index finds
    // the place. The element there must be the one found; otherwise the name is not in this list.
    auto found = std::lower_bound(elements.begin(), elements.end(), first,
                                  [&](const DomElement* element, const DomElement* wanted) {
                                      return document.sourceIndex(*element) < document.sourceIndex(*wanted);
                                  });
    index = static_cast<std::size_t>(found - elements.begin());
    return found != elements.end() && *found == first;
}

// Each id here is below firstIndexId, so Invoke routes it to this table. item at DISPID_VALUE
// makes collection(x) a call to item.
const DispatchTable<CHTMLElementCollection>& CHTMLElementCollection::Members()
{
    using Self = CHTMLElementCollection;
    // Without an index or name: nothing found.
    static const DispatchTable<Self> table{
        {DISPID_VALUE, "item", dispatch::Method(&Self::item, {Variant()})},
        {1, "length", dispatch::Getter(&Self::get_length)},
        {2, "tags", dispatch::Method(&Self::tags, {Variant()})},
    };
    return table;
}

// Script reads items as collection[3] or collection.someId: numbers become
// ids from firstIndexId; names resolve to the first item with that id or name.
HRESULT CHTMLElementCollection::GetIDsOfNames(const std::string& name, DISPID* id)
{
    // Own members come first, so an element with id "length" or "item" cannot be reached as
    // collection.length or collection.item.
    if (SUCCEEDED(Members().idOfName(name, id))) return S_OK;
    std::int32_t index = 0;
    // The index is not checked against the size here; "3" gives firstIndexId + 3, and a read past
    // the end yields an empty value.
    if (ParseIndex(name, index)) {
        *id = firstIndexId + index;
        return S_OK;
    }
    std::size_t position = 0;
    // The name is turned into the position it has now.
    if (findNamed(name, position)) {
        *id = firstIndexId + static_cast<DISPID>(position);
        return S_OK;
    }
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

HRESULT CHTMLElementCollection::Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                                       Variant* result)
{
    if (id < firstIndexId) return Members().invoke(*this, id, flags, arguments, result);
    const std::size_t index = static_cast<std::size_t>(id - firstIndexId);
    // A missing item is an empty result with S_OK, not an error.
    ComPtr<IDispatch> found = itemAt(index);
    *result = found ? Variant(found) : Variant();
    return S_OK;
}

HRESULT CHTMLElementCollection::get_length(std::int32_t* length)
{
    if (!length) return E_POINTER;
    *length = static_cast<std::int32_t>(size());
    return S_OK;
}

HRESULT CHTMLElementCollection::item(const Variant& index, IDispatch** element)
{
    if (!element) return E_POINTER;
    *element = nullptr;
    Variant number;
    // A string is always taken as an id or name, even "3". Any other value that converts to a
    // 32-bit integer is taken as a position.
    if (index.type() != VT_BSTR && SUCCEEDED(index.changeType(VT_I4, number))) {
        const std::int32_t position = number.asInt();
        // A negative position finds nothing and returns S_FALSE with a null element.
        if (position < 0) return S_FALSE;
        *element = itemAt(static_cast<std::size_t>(position)).detach();
        return *element ? S_OK : S_FALSE;
    }
    // A value that is neither a string nor convertible to an integer is rejected.
    if (index.type() != VT_BSTR) return E_INVALIDARG;
    *element = itemNamed(index.asString().str()).detach();
    return *element ? S_OK : S_FALSE;
}

HRESULT CHTMLElementCollection::tags(const Variant& tagName, IDispatch** collection)
{
    if (!collection) return E_POINTER;
    Variant name;
    if (HRESULT hr = tagName.changeType(VT_BSTR, name); FAILED(hr)) return hr;
    // Compares each item's tag name without regard to case. The result is a fixed snapshot, and
    // for a live collection it makes the object of every item.
    std::vector<ComPtr<IDispatch>> matching;
    const std::size_t count = size();
    for (std::size_t i = 0; i < count; ++i) {
        ComPtr<IDispatch> item = itemAt(i);
        ComPtr<IHTMLElement> element = item.query<IHTMLElement>();
        BStr itemName;
        if (element && SUCCEEDED(element->get_tagName(&itemName)) &&
            AsciiCase::equalIgnoringCase(itemName.str(), name.asString().str()))
            matching.push_back(item);
    }
    *collection = ComPtr<IDispatch>(MakeObject<CHTMLElementCollection>(std::move(matching))).detach();
    return S_OK;
}

ComPtr<IDispatch> CHTMLElementCollection::itemNamed(const std::string& name)
{
    std::size_t index = 0;
    // Goes through the same lookup as script names, so item("x") and collection.x give the same
    // element.
    return findNamed(name, index) ? itemAt(index) : nullptr;
}
