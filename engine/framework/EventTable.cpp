/*
 * Builds the table of known event names once, from two lists. The browser's names are each marked
 * native, bubbling and cancelable. The engine's events are marked not native and carry their own
 * bubbles and cancelable flags. find looks names up in a function-local static, built on the first
 * call.
 */
#include "engine/framework/EventTable.h"

#include <unordered_map>

namespace {

using Table = std::unordered_map<std::string_view, EventFlags>;

// The browser's events: all of them bubble and can be cancelled.
constexpr std::string_view kNativeNames[] = {
    "activate",
    "afterupdate",
    "beforeactivate",
    "beforecopy",
    "beforecut",
    "beforedeactivate",
    "beforepaste",
    "beforeupdate",
    "blur",
    "cellchange",
    "click",
    "contextmenu",
    "controlselect",
    "copy",
    "cut",
    "dataavailable",
    "datasetchanged",
    "datasetcomplete",
    "dblclick",
    "deactivate",
    "drag",
    "dragend",
    "dragenter",
    "dragleave",
    "dragover",
    "dragstart",
    "drop",
    "errorupdate",
    "filterchange",
    "focus",
    "focusin",
    "focusout",
    "help",
    "keydown",
    "keypress",
    "keyup",
    "layoutcomplete",
    "losecapture",
    "mousedown",
    "mouseenter",
    "mouseleave",
    "mousemove",
    "mouseout",
    "mouseover",
    "mouseup",
    "mousewheel",
    "move",
    "moveend",
    "movestart",
    "page",
    "paste",
    "propertychange",
    "readystatechange",
    "resize",
    "resizeend",
    "resizestart",
    "rowenter",
    "rowexit",
    "rowsdelete",
    "rowsinserted",
    "scroll",
    "selectstart",
};

// One engine event's name with its bubbles and cancelable flags, before conversion to
// VARIANT_BOOL.
struct EngineEvent {
    std::string_view name;
    bool bubbles;
    bool cancelable;
};

// The XForms and DOM events the engine raises and dispatches itself.
constexpr EngineEvent kEngineEvents[] = {
    {"xforms-model-construct", true, false},
    {"xforms-model-construct-done", true, false},
    {"xforms-ready", true, false},
    {"xforms-model-destruct", true, false},
    {"xforms-previous", false, true},
    {"xforms-next", false, true},
    {"xforms-focus", false, true},
    {"xforms-help", true, true},
    {"xforms-hint", true, true},
    {"xforms-rebuild", true, true},
    {"xforms-refresh", true, true},
    {"xforms-revalidate", true, true},
    {"xforms-recalculate", true, true},
    {"xforms-reset", true, true},
    {"xforms-submit", true, true},
    {"DOMActivate", true, true},
    {"xforms-value-changed", true, false},
    {"xforms-select", true, false},
    {"xforms-deselect", true, false},
    {"xforms-scroll-first", true, false},
    {"xforms-scroll-last", true, false},
    {"xforms-duplicate", true, false},
    {"xforms-destroy", true, false},
    {"xforms-insert", true, false},
    {"xforms-delete", true, false},
    {"xforms-valid", true, false},
    {"xforms-invalid", true, false},
    {"DOMFocusIn", true, false},
    {"DOMFocusOut", true, false},
    {"xforms-readonly", true, false},
    {"xforms-readwrite", true, false},
    {"xforms-required", true, false},
    {"xforms-optional", true, false},
    {"xforms-enabled", true, false},
    {"xforms-disabled", true, false},
    {"xforms-in-range", true, false},
    {"xforms-out-of-range", true, false},
    {"xforms-submit-done", true, false},
    {"xforms-submit-error", true, false},
    {"xforms-binding-exception", true, false},
    {"xforms-link-exception", true, false},
    {"xforms-link-error", true, false},
    {"xforms-compute-exception", true, false},
};

Table Build()
{
    Table table;
    // The three values fill native, bubbles and cancelable, in EventFlags' member order. "click"
    // therefore gets all three true.
    for (std::string_view name : kNativeNames) table[name] = {VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE};
    // Engine events are inserted after the browser's names, so a name in both lists would end with
    // the engine's flags. As an example, "xforms-focus" gives native false, bubbles false and
    // cancelable true.
    for (const EngineEvent& event : kEngineEvents)
        table[event.name] = {VARIANT_FALSE, ToVariantBool(event.bubbles), ToVariantBool(event.cancelable)};
    return table;
}

}  // namespace

const EventFlags* EventTable::find(std::string_view name)
{
    // Keys are string_views of literals in static arrays, so they stay valid for the program's
    // life. Initializing a local static is thread-safe in C++11 and later.
    static const Table table = Build();
    auto found = table.find(name);
    // The table is never changed after it is built, so the returned pointer stays valid.
    return found == table.end() ? nullptr : &found->second;
}
