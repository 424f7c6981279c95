/*
 * The style-sheet hooks of the shared MIME filter: rewriting the buffered sheet, and making
 * another filter of this class.
 */
#include "pagefilter/filters/CVQCSSFilter.h"

#include "common/ServerObject.h"
#include "pagefilter/css/CssRewriter.h"
#include "pagefilter/filters/PageText.h"
#include "pagefilter/settings/FilterSettings.h"

void CVQCSSFilter::RewriteBuffer()
{
    if (buffer().empty() || !filter_settings::IsOn(filter_settings::kRewriteCSS)) return;
    if (PageText::LooksLikeUtf16(buffer())) return;
    std::string rewritten = css_rewriter::RewriteCSSText(buffer());
    // An unchanged result keeps the original buffer.
    if (rewritten != buffer()) buffer() = std::move(rewritten);
}

HRESULT CVQCSSFilter::CreateSibling(const IID& iid, void** object)
{
    return ServerObject<CVQCSSFilter>::Create(iid, object);
}
