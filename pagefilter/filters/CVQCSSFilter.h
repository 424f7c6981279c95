#pragma once
#include "pagefilter/filters/CVQMimeFilter.h"
#include "platform/com/Guid.h"

inline constexpr CLSID CLSID_VQCSSFilter{
    0x847BCF0A, 0x5025, 0x4FED, {0xA3, 0xD2, 0x69, 0xA1, 0xCF, 0xA6, 0xC4, 0xD1}};

// The MIME filter of style sheets ("text/css"). While "RewriteCSS" is on,
// the XForms selectors of a sheet become the selectors the form controls
// answer to. The sheet keeps its encoding: the rewriting touches only ASCII
// text, so every other byte of a UTF-8 or single-byte sheet stays as it
// was, and a sheet with nothing to rewrite passes byte for byte. UTF-16
// sheets pass unchanged.
class CVQCSSFilter : public CVQMimeFilter {
private:
    void RewriteBuffer() override;
    HRESULT CreateSibling(const IID& iid, void** object) override;
};
