#pragma once
#include <optional>
#include <string>
#include <vector>

class DomElement;
class HtmlPage;

// What a form control shows on the page and the HTML widgets a user works
// it with, read from the page's tree as the controls leave it: the value is
// in the element inside the control carrying the class token "vq-value" (a
// text field, text area or list gives its value, anything else its text);
// the control's state is in its class tokens ("vq-readonly", "vq-invalid" …);
// a control is shown unless it or an element around it is non-relevant
// ("vq-disabled") or styled display: none. Elements inside another control
// nested in this one (an output in its label) belong to that one.
class ControlView {
public:
    ControlView(HtmlPage& page, DomElement& control) : page_(page), control_(control) {}

    HtmlPage& page() const { return page_; }
    DomElement& control() const { return control_; }

    // The shown value; nullopt when the control has no value element.
    std::optional<std::string> value() const;
    bool isShown() const;
    bool hasStateToken(const std::string& token) const;
    // The labels of the choices its list offers, in order; nullopt without a list.
    std::optional<std::vector<std::string>> options() const;

    // The element a click goes to: its button or link, else its value
    // element, else the control itself.
    DomElement& clickTarget() const;
    // The text field or text area typing goes to; null when it has none.
    DomElement* field() const;
    // Its HTML list (select); null when it has none.
    DomElement* list() const;

    static bool HasClassToken(const DomElement& element, const std::string& token);
    // Whether the element and every element around it are shown.
    static bool IsShown(HtmlPage& page, const DomElement& element);
    // Whether the element itself hides what it holds (non-relevant, or styled
    // display: none), whatever the elements around it do.
    static bool HidesItsContent(HtmlPage& page, const DomElement& element);

private:
    // The first element inside the control (not inside a nested control)
    // that passes `test`.
    template <typename Test>
    DomElement* firstInside(Test test) const;

    DomElement* valueElement() const;

    HtmlPage& page_;
    DomElement& control_;
};
