#pragma once
#include <string>
#include <vector>

class DomDocument;
class DomElement;

// How a test script names a form control. "xf-KIND-N" is the N-th control
// of KIND (input, secret, textarea, output, upload, range, trigger, submit,
// select, select1, group) among the page's XForms elements in document
// order; "·K" after it picks the copy in item K of the repeat around it (one
// suffix per repeat, outermost first; a suffix left off means item 1). A
// repeat counts its controls once, as its items all hold the same ones, so
// the numbers after it go on as if it had one item. Any other text is the
// id of an element.
class ControlLocator {
public:
    static ControlLocator Parse(const std::string& text);

    const std::string& text() const { return text_; }
    // Empty when the locator is an id.
    const std::string& kind() const { return kind_; }

    // The element named, or null with `why` it is not there.
    DomElement* find(DomDocument& document, std::string& why) const;

    // Whether the element is an XForms element of the kind (input, output …).
    static bool IsControlOfKind(const DomElement& element, const std::string& kind);
    // Whether the element is an XForms control the locator counts.
    static bool IsControl(const DomElement& element);
    static bool IsXFormsElement(const DomElement& element);

private:
    std::string text_;
    std::string kind_;
    int position_ = 0;
    std::vector<int> items_;
    // The kind named when it is none the grammar knows ("xf-intput-1").
    std::string unknownKind_;
};
