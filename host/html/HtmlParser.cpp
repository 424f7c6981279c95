/*
 * Builds DOM trees from markup. parseDocument decodes the page's bytes to UTF-8 and builds
 * straight into the document, with change-log recording off and the parsing flag on, then restores
 * both. parseFragment builds into a throwaway holder element and returns its children; when the
 * context element holds only text, the whole markup becomes one text node instead.
 */
#include "host/html/HtmlParser.h"

#include <string>

#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/dom/DomText.h"
#include "host/html/HtmlCharacterReferences.h"
#include "host/html/HtmlElementRules.h"
#include "host/html/HtmlInputDecoder.h"
#include "host/html/HtmlTreeBuilder.h"

void HtmlParser::parseDocument(DomDocument& document, std::string_view bytes)
{
    const bool wasRecording = document.changeLog().isRecording();
    document.changeLog().setRecording(false);
    // Set before the builder is constructed, because its constructor reads isParsing to decide
    // whether the document's observer hears of each element.
    document.setParsing(true);
    HtmlTreeBuilder(document, document, nullptr).build(HtmlInputDecoder::toUtf8(bytes));
    document.setParsing(false);
    document.changeLog().setRecording(wasRecording);
}

std::vector<std::unique_ptr<DomNode>> HtmlParser::parseFragment(DomDocument& document, std::string_view html,
                                                                const DomElement* context)
{
    DomElement holder(document, std::string(), "#fragment", std::string());
    const std::string text = HtmlInputDecoder::repairUtf8(html);
    if (!hasTextContent(document, context)) {
        HtmlTreeBuilder(document, holder, context).build(text);
    } else if (!text.empty()) {
        // Only escapable raw-text contexts decode character references; raw-text and literal
        // prefixed contexts keep the markup exactly as written.
        const bool decodesEntities = HtmlElementRules::isEscapableRawText(context->localName());
        holder.appendChild(std::make_unique<DomText>(
            document, decodesEntities ? HtmlCharacterReferences::decode(text) : text));
    }
    return holder.removeAllChildren();
}

bool HtmlParser::hasTextContent(const DomDocument& document, const DomElement* context)
{
    if (!context) return false;
    if (context->isPrefixed()) return document.isLiteralTag(context->localName());
    const std::string& name = context->localName();
    return HtmlElementRules::isRawText(name) || HtmlElementRules::isEscapableRawText(name);
}
