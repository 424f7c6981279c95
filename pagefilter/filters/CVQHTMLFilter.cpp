/*
 * Rewrites a buffered page in one of three ways, chosen by page_detection on the decoded text:
 * through the transcoder, by adding the behaviour import and rewriting style elements, or by
 * rewriting style elements alone.
 */
#include "pagefilter/filters/CVQHTMLFilter.h"

#include "common/ServerObject.h"
#include "pagefilter/css/StyleElements.h"
#include "pagefilter/filters/PageDetection.h"
#include "pagefilter/filters/PageText.h"
#include "pagefilter/settings/FilterSettings.h"
#include "pagefilter/transcoder/CTranscoder.h"
#include "platform/com/CMemoryStream.h"

void CVQHTMLFilter::RewriteBuffer()
{
    if (buffer().empty() || !filter_settings::IsOn(filter_settings::kRewriteHTML)) return;
    PageText page = PageText::Decode(buffer());
    if (!page_detection::UsesXFormsNamespace(page.text(), page.isUtf16())) return;
    // A page that names another processor and has no engine object passes neither test and stays
    // untouched. A transcoded page gets no import and no style rewrite.
    if (!page_detection::ReferencesProcessor(page.text())) {
        if (!transcode()) insertImportAndRewriteStyles(page);
    } else if (page_detection::CarriesEngineObject(page.text())) {
        page.text() = style_elements::Rewrite(page.text());
        buffer() = page.encode();
    }
}

HRESULT CVQHTMLFilter::CreateSibling(const IID& iid, void** object)
{
    return ServerObject<CVQHTMLFilter>::Create(iid, object);
}

// The transcoder's HTML replaces the page when it could read the page.
bool CVQHTMLFilter::transcode()
{
    ComPtr<ITranscoder> transcoder = MakeObject<ServerObject<CTranscoder>>();
    ComPtr<IStream> in = MakeObject<CMemoryStream>(buffer());
    ComPtr<IStream> out;
    // Only S_OK together with a stream counts; S_FALSE or any other code leaves the buffer as it
    // was.
    if (transcoder->Rewrite(in.get(), static_cast<ULONG>(buffer().size()), out.put()) != S_OK || !out)
        return false;
    std::string html;
    if (FAILED(out->Seek(0, SEEK_ORIGIN_SET, nullptr)) || FAILED(ReadToEnd(*out, html))) return false;
    buffer() = std::move(html);
    return true;
}

// The import goes after the first "<head>", else the first "<HEAD>"; a head
// tag written otherwise gets none.
void CVQHTMLFilter::insertImportAndRewriteStyles(PageText& page)
{
    std::string& text = page.text();
    std::size_t head = text.find("<head>");
    if (head == std::string::npos) head = text.find("<HEAD>");
    // 6 is the length of "<head>", so the import lands right after the tag.
    if (head != std::string::npos) text.insert(head + 6, kImport);
    text = style_elements::Rewrite(text);
    buffer() = page.encode();
}
