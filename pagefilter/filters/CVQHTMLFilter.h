#pragma once
#include "pagefilter/filters/CVQMimeFilter.h"
#include "platform/com/Guid.h"

class PageText;

inline constexpr CLSID CLSID_VQHTMLFilter{
    0xEAF2E106, 0x3F7D, 0x498D, {0x9B, 0xC9, 0xF2, 0x87, 0x26, 0xF1, 0x2F, 0xA0}};

// The MIME filter of pages ("text/html", "text/xhtml",
// "application/xhtml+xml"). While "RewriteHTML" is on, a page that uses the
// XForms namespace is made to load the engine's behaviours: an XHTML page
// goes through the transcoder; a page the transcoder cannot read gets the
// behaviour import after its "<head>" tag and its style elements
// rewritten. A page that carries the engine's own object tag keeps its
// markup and gets only its style elements rewritten; a page made for
// another forms processor, and every page without the namespace, passes
// byte for byte.
class CVQHTMLFilter : public CVQMimeFilter {
public:
    static constexpr std::string_view kImport =
        "<?IMPORT namespace=\"XFORMS\" implementation=\"#default#vqforms\"?>";

private:
    void RewriteBuffer() override;
    HRESULT CreateSibling(const IID& iid, void** object) override;

    bool transcode();
    void insertImportAndRewriteStyles(PageText& page);
};
