/*
 * Maps event names to the member ids that connection point sinks receive them under, and turns
 * "on" handler names into lower-case event types.
 */
#include "host/events/HtmlEventNames.h"

#include <array>
#include <utility>

#include "platform/text/AsciiCase.h"

namespace html_event_names {

namespace {

// Pointer and key events keep their customary ids; the rest are numbered
// from 1000 in the order of this table, with unload and focusin at the ids
// their sinks are known by.
constexpr std::array<std::pair<std::string_view, DISPID>, 70> kTable{{
    {"click", -600},
    {"dblclick", -601},
    {"keydown", -602},
    {"keypress", -603},
    {"keyup", -604},
    {"mousedown", -605},
    {"mousemove", -606},
    {"mouseup", -607},
    {"readystatechange", -609},
    {"load", 1003},
    {"unload", onunload},
    {"focusin", onfocusin},
    {"focusout", 1049},
    {"activate", 1044},
    {"deactivate", 1045},
    {"afterupdate", 1010},
    {"beforeactivate", 1047},
    {"beforecopy", 1011},
    {"beforecut", 1012},
    {"beforedeactivate", 1034},
    {"beforepaste", 1013},
    {"beforeupdate", 1014},
    {"blur", 1015},
    {"cellchange", 1016},
    {"change", 1017},
    {"contextmenu", 1018},
    {"controlselect", 1019},
    {"copy", 1020},
    {"cut", 1021},
    {"dataavailable", 1022},
    {"datasetchanged", 1023},
    {"datasetcomplete", 1024},
    {"drag", 1025},
    {"dragend", 1026},
    {"dragenter", 1027},
    {"dragleave", 1028},
    {"dragover", 1029},
    {"dragstart", 1030},
    {"drop", 1031},
    {"errorupdate", 1032},
    {"filterchange", 1033},
    {"focus", 1035},
    {"help", 1036},
    {"layoutcomplete", 1037},
    {"losecapture", 1038},
    {"mouseenter", 1039},
    {"mouseleave", 1040},
    {"mouseout", 1041},
    {"mouseover", 1042},
    {"mousewheel", 1043},
    {"move", 1050},
    {"moveend", 1051},
    {"movestart", 1052},
    {"page", 1053},
    {"paste", 1054},
    {"propertychange", 1055},
    {"resize", 1056},
    {"resizeend", 1057},
    {"resizestart", 1058},
    {"rowenter", 1059},
    {"rowexit", 1060},
    {"rowsdelete", 1061},
    {"rowsinserted", 1062},
    {"scroll", 1063},
    {"selectstart", 1064},
    {"input", 1065},
    {"submit", 1066},
    {"reset", 1067},
    {"select", 1068},
    {"error", 1069},
}};

}  // namespace

// Case-insensitive, so "Click" and "CLICK" both give the id of "click". Unlisted names, including
// names still carrying "on", give DISPID_UNKNOWN.
DISPID DispidOf(std::string_view type)
{
    for (const auto& [name, id] : kTable)
        if (AsciiCase::equalIgnoringCase(name, type)) return id;
    return DISPID_UNKNOWN;
}

std::string TypeOfHandlerName(std::string_view handlerName)
{
    // The size > 2 test keeps a bare "on" from becoming an empty type. Traced: "ONLOAD" gives
    // "load", "on" gives "on", and "Click" gives "click".
    if (handlerName.size() > 2 && AsciiCase::startsWithIgnoringCase(handlerName, "on"))
        return AsciiCase::lower(handlerName.substr(2));
    return AsciiCase::lower(handlerName);
}

}  // namespace html_event_names
