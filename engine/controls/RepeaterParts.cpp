/*
 * Gives both kinds of repeater their prototype and their node-set. TakePrototype reads the
 * element's markup, then clears it unless the nearest enclosing repeater has not yet taken its own
 * prototype. EvaluateNodeset prefers "bind" to "nodeset" and asks the model or the parent context
 * for the result under the element's UI cookie. It accepts only a dispatch value that is an XML
 * node list.
 */
#include "engine/controls/RepeaterParts.h"

#include "engine/controls/IXFormsRepeat.h"
#include "engine/framework/ElementLookup.h"
#include "engine/framework/XFormsExceptions.h"
#include "engine/model/IXFormsModel.h"
#include "platform/browser/IHTMLDocument3.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/com/Variant.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"

namespace repeater_parts {

namespace {

// The nearest ancestor (not the element itself) that is a repeater.
ComPtr<IXFormsAbstractRepeater> EnclosingRepeater(IHTMLElement* element)
{
    // The walk starts at the parent, so the element never finds itself, and it stops at the first
    // ancestor of either repeater kind.
    for (ComPtr<IHTMLElement> above = element_lookup::ParentOf(element); above;
         above = element_lookup::ParentOf(above.get()))
        if (ComPtr<IXFormsAbstractRepeater> found = above.query<IXFormsAbstractRepeater>()) return found;
    return {};
}

void EnsureId(IHTMLElement* element)
{
    BStr id;
    element->get_id(&id);
    // An existing id is kept; an empty one is replaced only when the document supplies a unique
    // id.
    if (!id.str().empty()) return;
    ComPtr<IDispatch> document;
    element->get_document(document.put());
    BStr unique;
    if (ComPtr<IHTMLDocument3> page = document.query<IHTMLDocument3>();
        page && SUCCEEDED(page->get_uniqueID(&unique)))
        element->put_id(unique);
}

}  // namespace

std::string TakePrototype(IHTMLElement* element)
{
    if (!element) return {};
    BStr html;
    element->get_innerHTML(&html);
    EnsureId(element);
    ComPtr<IXFormsAbstractRepeater> enclosing = EnclosingRepeater(element);
    VARIANT_BOOL enclosingHasPrototype = VARIANT_TRUE;
    // When HasPrototype fails, the answer counts as true, and the element empties itself just as
    // when no repeater encloses it.
    if (enclosing && FAILED(enclosing->HasPrototype(&enclosingHasPrototype)))
        enclosingHasPrototype = VARIANT_TRUE;
    if (!enclosing || IsTrue(enclosingHasPrototype)) element->put_innerHTML(BStr(""));
    return html.str();
}

bool EvaluateNodeset(IXFormsEvaluationContext* repeater, IHTMLElement* element, IXFormsModel* model,
                     ComPtr<IUnknown>& compiled, ComPtr<IXMLDOMNodeList>* list)
{
    if (!repeater || !element || !model || !list) return false;
    std::uint32_t cookie = 0;
    Variant value;
    // "bind" is checked first, so "nodeset" is ignored when both attributes are present.
    if (std::optional<std::string> bindId = element_lookup::GetAttributeValue(element, "bind")) {
        repeater->get_UICookie(&cookie);
        // When the model cannot give the bind's binding, a binding exception naming the bind id is
        // raised at the element.
        if (FAILED(model->UpdateUIBindBinding(cookie, BStr(*bindId), &value))) {
            xforms_exceptions::RaiseXFormsException(repeater, element, xforms_exceptions::kBindingException,
                                                    111, {*bindId});
            return false;
        }
    } else if (std::optional<std::string> nodeset = element_lookup::GetAttributeValue(element, "nodeset")) {
        repeater->get_UICookie(&cookie);
        // The caller keeps the compiled expression between calls, so compiling happens only while
        // it is empty; a failure resets it, and the next call compiles again.
        if (!compiled) {
            HRESULT hr = model->createExpression(BStr(*nodeset), element, 0, compiled.put());
            if (FAILED(hr) || !compiled) {
                compiled.reset();
                xforms_exceptions::ReportXPathError(repeater, element, "nodeset", *nodeset);
                return false;
            }
        }
        ComPtr<IXFormsEvaluationContext> parent;
        // Without a parent context there is nothing to evaluate against, so the call gives false.
        if (FAILED(repeater->GetParentEvaluationContext(parent.put())) || !parent) return false;
        if (FAILED(parent->UpdateUIExpression(cookie, 1, compiled.get(), &value))) return false;
    } else {
        return false;
    }
    // Any other result, such as a string, a number or an empty value, gives false, and so does a
    // dispatch that is not a node list.
    if (value.type() != VT_DISPATCH || !value.asDispatch()) return false;
    *list = ComPtr<IDispatch>(value.asDispatch()).query<IXMLDOMNodeList>();
    return static_cast<bool>(*list);
}

}  // namespace repeater_parts
