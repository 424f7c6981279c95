/*
 * Reads a form control's shown state from the page's tree. firstInside walks the control's
 * descendants in document order, skipping the whole subtree of any nested control; valueElement,
 * clickTarget, field and list use it to find their element. Visibility is decided by walking up
 * the ancestors. An element hides its content when it has the vq-disabled class token, display
 * none in its style attribute, or display none in its element object's runtime style.
 */
#include "host/testrunner/ControlView.h"

#include "host/css/StyleDeclarations.h"
#include "host/dom/DomElement.h"
#include "host/page/CHTMLElement.h"
#include "host/page/HtmlPage.h"
#include "host/page/PageObjects.h"
#include "host/testrunner/ControlLocator.h"
#include "platform/text/CharacterClasses.h"

namespace {

bool IsHtml(const DomElement& element, std::string_view localName)
{
    // Only unprefixed elements with no namespace count as HTML, so an XForms element with the same
    // local name never matches.
    return !element.isPrefixed() && element.namespaceURI().empty() && element.localName() == localName;
}

bool IsTextField(const DomElement& element)
{
    return IsHtml(element, "input") || IsHtml(element, "textarea");
}

// A list's value: the values of its selected options, separated by spaces.
std::string ListValue(const DomElement& list)
{
    std::string value;
    // Options anywhere under the list count. Each selected one gives its value attribute, or its
    // text when it has none; two selected options with values a and b give "a b".
    for (DomElement* option : list.getElementsByTagName("option")) {
        if (!option->hasAttribute("selected")) continue;
        if (!value.empty()) value += ' ';
        value += option->hasAttribute("value") ? option->getAttribute("value") : option->innerText();
    }
    return value;
}

bool HiddenByStyle(HtmlPage& page, const DomElement& element)
{
    // The inline style attribute is checked first. The runtime style is read only when
    // elementObject gives an object for the element.
    if (StyleDeclarations::parse(element.getAttribute("style")).get("display") == "none") return true;
    ComPtr<CHTMLElement> object = page.objects().elementObject(const_cast<DomElement&>(element));
    return object && object->runtimeStyle().get("display") == "none";
}

}  // namespace

template <typename Test>
DomElement* ControlView::firstInside(Test test) const
{
    // The walk starts at the first child, so the control itself is never tested.
    for (DomNode* node = control_.firstChild(); node;) {
        DomElement* element = node->asElement();
        // A nested control is skipped together with everything inside it.
        if (element && ControlLocator::IsControl(*element)) {
            node = node->nextSkippingChildren(&control_);
            continue;
        }
        if (element && test(*element)) return element;
        node = node->nextInTree(&control_);
    }
    return nullptr;
}

DomElement* ControlView::valueElement() const
{
    return firstInside([](const DomElement& element) { return HasClassToken(element, "vq-value"); });
}

std::optional<std::string> ControlView::value() const
{
    const DomElement* element = valueElement();
    if (!element) return std::nullopt;
    // An input gives its value attribute, a list the values of its selected options, and any other
    // element its text.
    if (IsHtml(*element, "input")) return element->getAttribute("value");
    if (IsHtml(*element, "select")) return ListValue(*element);
    return element->innerText();
}

bool ControlView::isShown() const
{
    return IsShown(page_, control_);
}

bool ControlView::hasStateToken(const std::string& token) const
{
    return HasClassToken(control_, token);
}

std::optional<std::vector<std::string>> ControlView::options() const
{
    const DomElement* element = list();
    if (!element) return std::nullopt;
    std::vector<std::string> labels;
    for (DomElement* option : element->getElementsByTagName("option"))
        labels.emplace_back(character_class::Trim(option->innerText(), character_class::IsHtmlWhitespace));
    return labels;
}

DomElement& ControlView::clickTarget() const
{
    // A button, link or input inside the control is chosen even when the value element comes
    // earlier in the tree.
    DomElement* widget = firstInside([](const DomElement& element) {
        return IsHtml(element, "button") || IsHtml(element, "a") || IsHtml(element, "input");
    });
    if (widget) return *widget;
    DomElement* value = valueElement();
    return value ? *value : control_;
}

DomElement* ControlView::field() const
{
    DomElement* value = valueElement();
    // The value element is used when it is itself a text field; otherwise the first text field
    // inside the control is used.
    if (value && IsTextField(*value)) return value;
    return firstInside([](const DomElement& element) { return IsTextField(element); });
}

DomElement* ControlView::list() const
{
    DomElement* value = valueElement();
    if (value && IsHtml(*value, "select")) return value;
    return firstInside([](const DomElement& element) { return IsHtml(element, "select"); });
}

bool ControlView::HasClassToken(const DomElement& element, const std::string& token)
{
    const std::string classes = element.className();
    // Tokens are compared whole and with case, so "vq-invalid-x" does not match "vq-invalid".
    for (std::string_view piece : character_class::Split(classes, character_class::IsHtmlWhitespace))
        if (piece == token) return true;
    return false;
}

bool ControlView::IsShown(HtmlPage& page, const DomElement& element)
{
    // The walk goes from the element up to the root, and any element on the way that hides its
    // content hides this one.
    for (const DomElement* around = &element; around; around = around->parentElement())
        if (HidesItsContent(page, *around)) return false;
    return true;
}

bool ControlView::HidesItsContent(HtmlPage& page, const DomElement& element)
{
    return HasClassToken(element, "vq-disabled") || HiddenByStyle(page, element);
}
