/*
 * Keeps a copy of one load's parse failure and its URL and returns the code, reason, line,
 * position and URL unchanged through getters; Members publishes them to dispatch callers under ids
 * 1 to 5.
 */
#include "platform/xml/dom/CXMLDOMParseError.h"

CXMLDOMParseError::CXMLDOMParseError(xml_parser::ParseFailure failure, std::string url)
    : failure_(std::move(failure)), url_(std::move(url))
{
}

HRESULT CXMLDOMParseError::get_errorCode(long* code)
{
    if (!code) return E_POINTER;
    *code = failure_.code;
    return S_OK;
}

HRESULT CXMLDOMParseError::get_reason(BStr* reason)
{
    if (!reason) return E_POINTER;
    *reason = BStr(failure_.reason);
    return S_OK;
}

HRESULT CXMLDOMParseError::get_line(long* line)
{
    if (!line) return E_POINTER;
    *line = failure_.line;
    return S_OK;
}

HRESULT CXMLDOMParseError::get_linepos(long* position)
{
    if (!position) return E_POINTER;
    *position = failure_.position;
    return S_OK;
}

HRESULT CXMLDOMParseError::get_url(BStr* url)
{
    if (!url) return E_POINTER;
    *url = BStr(url_);
    return S_OK;
}

const DispatchTable<CXMLDOMParseError>& CXMLDOMParseError::Members()
{
    using Self = CXMLDOMParseError;
    // These ids are what dispatch callers bind to, so changing them changes what scripts see.
    static const DispatchTable<Self> table{
        {1, "errorCode", dispatch::Getter(&Self::get_errorCode)},
        {2, "reason", dispatch::Getter(&Self::get_reason)},
        {3, "line", dispatch::Getter(&Self::get_line)},
        {4, "linepos", dispatch::Getter(&Self::get_linepos)},
        {5, "url", dispatch::Getter(&Self::get_url)},
    };
    return table;
}
