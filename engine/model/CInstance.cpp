#include "engine/model/CInstance.h"

#include <set>

#include "engine/framework/NamespaceScope.h"
#include "engine/framework/XFormsExceptions.h"
#include "engine/model/IXFormsModel.h"
#include "engine/model/InstanceDocuments.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/IXMLDOMDocument.h"

namespace {

struct Registrar {
    Registrar()
    {
        class_table::Register(CLSID_Instance, {std::string(kInstanceProgId) + ".1", kInstanceProgId},
                              class_table::CreatorOf<CInstance>());
    }
    ~Registrar() { class_table::Unregister(CLSID_Instance); }
} registrar;

// The page filter writes the end tags of instances nested in inline
// content backwards, so that the browser does not end the outer one there.
constexpr std::string_view kReversedEndTag = "</ecnatsni:smrofx>";
constexpr std::string_view kEndTag = "</xforms:instance>";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The first start tag of the text: a "<" not followed by "?" or "!" (nor
// inside a comment, CDATA section or processing instruction before it).
// Its position and the position where attributes may be added (before the
// "/" or ">" that ends it, outside quotes); npos when there is none.
std::pair<std::size_t, std::size_t> FirstStartTag(const std::string& text)
{
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        if (at + 1 >= text.size()) return {std::string::npos, std::string::npos};
        const char next = text[at + 1];
        if (next == '?') {
            at = text.find("?>", at);
        } else if (text.compare(at, 4, "<!--") == 0) {
            at = text.find("-->", at);
        } else if (text.compare(at, 9, "<![CDATA[") == 0) {
            at = text.find("]]>", at);
        } else if (next == '!') {
            at = text.find('>', at);
        } else {
            break;
        }
        if (at == std::string::npos) return {std::string::npos, std::string::npos};
    }
    if (at == std::string::npos) return {std::string::npos, std::string::npos};
    char quote = 0;
    for (std::size_t end = at + 1; end < text.size(); ++end) {
        const char c = text[end];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '/' || c == '>') {
            return {at, end};
        }
    }
    return {std::string::npos, std::string::npos};
}

// The attribute names of a start tag's text (from after its name).
std::set<std::string> AttributeNames(std::string_view tag)
{
    std::set<std::string> names;
    std::size_t at = 1;
    while (at < tag.size() && !IsSpace(tag[at])) ++at;
    while (at < tag.size()) {
        while (at < tag.size() && IsSpace(tag[at])) ++at;
        const std::size_t start = at;
        while (at < tag.size() && !IsSpace(tag[at]) && tag[at] != '=') ++at;
        if (at > start) names.emplace(tag.substr(start, at - start));
        while (at < tag.size() && IsSpace(tag[at])) ++at;
        if (at >= tag.size() || tag[at] != '=') continue;
        ++at;
        while (at < tag.size() && IsSpace(tag[at])) ++at;
        if (at < tag.size() && (tag[at] == '"' || tag[at] == '\'')) {
            const std::size_t close = tag.find(tag[at], at + 1);
            at = close == std::string_view::npos ? tag.size() : close + 1;
        } else {
            while (at < tag.size() && !IsSpace(tag[at])) ++at;
        }
    }
    return names;
}

std::string EscapedForAttribute(const std::string& value)
{
    std::string escaped;
    for (char c : value) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '"')
            escaped += "&quot;";
        else
            escaped += c;
    }
    return escaped;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

const CInstance::Table& CInstance::Members()
{
    using dispatch::Getter;
    using dispatch::Method;
    static const Table table = [] {
        std::vector<Table::Member> members = ElementMembers();
        members.insert(members.end(), {
                                          {100, "Initialize", Method(&IXFormsInstance::Initialize)},
                                          {101, "Reset", Method(&IXFormsInstance::Reset)},
                                          {102, "GetDocument", Method(&IXFormsInstance::GetDocument)},
                                          {103, "document", Getter(&IXFormsInstance::get_document)},
                                      });
        return Table(std::move(members));
    }();
    return table;
}

// "src" first; when it is absent or cannot be loaded, the inline content.
// The copy for reset is made of what was loaded.
HRESULT CInstance::OnDocumentReady()
{
    setReady();
    UnRegister();
    Register();
    return S_OK;
}

HRESULT CInstance::Initialize()
{
    ComPtr<IXMLDOMDocument> loaded;
    if (std::optional<std::string> source = attribute("src"))
        loaded = instance_documents::LoadPageDocument(htmlElement(), *source);
    std::string failure;
    if (!loaded) loaded = LoadInline(&failure);
    if (!loaded) {
        xforms_exceptions::RaiseXFormsException(this, htmlElement(), xforms_exceptions::kLinkException, 103,
                                                {failure});
        return E_FAIL;
    }
    document_ = loaded;
    resetCopy_ = instance_documents::NewInstanceDocument();
    if (resetCopy_ && FAILED(document_->save(Variant(ComPtr<IDispatch>(resetCopy_))))) resetCopy_.reset();
    return S_OK;
}

// Every load fetches the URL again. A page that came over the network may
// not read local files: that counts as a source that cannot be loaded.
ComPtr<IXMLDOMDocument> CInstance::LoadInline(std::string* failure)
{
    BStr inner;
    if (htmlElement()) htmlElement()->get_innerHTML(&inner);
    std::string text = inner.str();
    ReplaceAll(text, kReversedEndTag, kEndTag);
    return instance_documents::LoadInlineText(text, htmlElement(), failure);
}

std::string CInstance::WithNamespacesInScope(const std::string& text, IHTMLElement* element)
{
    const auto [start, insertAt] = FirstStartTag(text);
    if (start == std::string::npos) return text;
    const std::set<std::string> declared =
        AttributeNames(std::string_view(text).substr(start, insertAt - start));
    std::string added;
    for (const auto& [name, uri] : namespace_scope::AllInScope(element)) {
        if (declared.count(name)) continue;
        added += " " + name + "=\"" + EscapedForAttribute(uri) + "\"";
    }
    return text.substr(0, insertAt) + added + text.substr(insertAt);
}

// The document is made again from the copy, so the copy stays as loaded.
HRESULT CInstance::Reset()
{
    if (!resetCopy_) return S_FALSE;
    ComPtr<IXMLDOMDocument> fresh = instance_documents::NewInstanceDocument();
    if (!fresh || FAILED(resetCopy_->save(Variant(ComPtr<IDispatch>(fresh))))) return E_FAIL;
    document_ = fresh;
    return S_OK;
}

HRESULT CInstance::GetDocument(IDispatch** document)
{
    if (!document) return E_POINTER;
    *document = document_ ? ComPtr<IDispatch>(document_).detach() : nullptr;
    return S_OK;
}

HRESULT CInstance::put_document(IDispatch* document)
{
    if (ComPtr<IXMLDOMDocument> replacement = ComPtr<IDispatch>(document).query<IXMLDOMDocument>())
        document_ = replacement;
    return S_OK;
}
