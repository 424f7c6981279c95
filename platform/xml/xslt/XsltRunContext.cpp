#include "platform/xml/xslt/XsltRunContext.h"

#include <libxslt/transform.h>
#include <libxslt/variables.h>

#include <cstdint>
#include <cstring>

#include "platform/xml/dom/HiddenXmlDeclaration.h"
#include "platform/xml/dom/XmlNodeBridge.h"
#include "platform/xml/xslt/XsltCompiledStylesheet.h"
#include "platform/xml/xslt/XsltErrorCapture.h"
#include "platform/xml/xslt/XsltExtensionObjects.h"
#include "platform/xml/xslt/XsltParameters.h"
#include "platform/xml/xslt/XsltRuntime.h"

namespace {

// libxslt keeps per-node marks of a run in fields of the input's nodes: the
// document order of elements (in `content`) and the ids of generate-id()
// (in `psvi`, with flag bits in `extra` and, for attributes, in `atype`).
constexpr unsigned kSourceFlagBits = 15u << 12;
constexpr unsigned kAttributeSourceFlagBits = 15u << 27;

bool HasOrderMarks(xmlDocPtr document)
{
    xmlNodePtr root = xmlDocGetRootElement(document);
    return root && reinterpret_cast<std::intptr_t>(root->content) < 0;
}

bool IsTreeNode(xmlNodePtr node)
{
    switch (node->type) {
        case XML_ELEMENT_NODE:
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_PI_NODE:
        case XML_COMMENT_NODE:
            return true;
        default:
            return false;  // DTD parts and entity references have other layouts
    }
}

// The next node after `node` in document order, descending into elements only.
xmlNodePtr NextInDocument(xmlNodePtr node)
{
    if (node->type == XML_ELEMENT_NODE && node->children) return node->children;
    while (node) {
        if (node->next) return node->next;
        node = node->parent;
        if (node && node->type == XML_DOCUMENT_NODE) return nullptr;
    }
    return nullptr;
}

// Visits the elements, text, CDATA, comments and processing instructions.
template <class Visit>
void ForEachNode(xmlDocPtr document, Visit visit)
{
    for (xmlNodePtr node = document->children; node; node = NextInDocument(node)) {
        if (IsTreeNode(node)) visit(node);
    }
}

// The flag bits lie outside the values of the enumeration, so the field is
// handled as the plain integer it is stored as.
void ClearAttributeFlagBits(xmlAttrPtr attribute)
{
    static_assert(sizeof(attribute->atype) == sizeof(unsigned));
    unsigned bits;
    std::memcpy(&bits, &attribute->atype, sizeof bits);
    bits &= ~kAttributeSourceFlagBits;
    std::memcpy(&attribute->atype, &bits, sizeof bits);
}

xmlDocPtr NewScratchDocument(xsltTransformContextPtr context)
{
    xmlDocPtr scratch = xmlNewDoc(BAD_CAST "1.0");
    scratch->dict = context->dict;
    xmlDictReference(scratch->dict);
    scratch->charset = XML_CHAR_ENCODING_UTF8;
    return scratch;
}

// libxslt numbers the elements of the source document when it makes a
// context, a walk over the whole document that would make a form of N bound
// elements cost N walks; marks the document did not have are cleared again
// anyway. So a context is made over an empty placeholder and then given the
// document as its main source. A document that carries marks has them
// renumbered, as before, so that they are not stale.
xsltTransformContextPtr NewTransformContext(const XsltCompiledStylesheet& stylesheet, xmlDocPtr document)
{
    if (HasOrderMarks(document)) return xsltNewTransformContext(stylesheet.style(), document);
    xmlDocPtr placeholder = xmlNewDoc(BAD_CAST "1.0");
    xsltTransformContextPtr context =
        placeholder ? xsltNewTransformContext(stylesheet.style(), placeholder) : nullptr;
    if (context && !context->document) {
        xsltFreeTransformContext(context);
        context = nullptr;
    }
    if (context) context->document->doc = document;
    xmlFreeDoc(placeholder);
    return context;
}

}  // namespace

std::unique_ptr<XsltRunContext> XsltRunContext::Create(const XsltCompiledStylesheet& stylesheet,
                                                       xmlDocPtr document, std::uint64_t user,
                                                       XsltExtensionObjects& objects)
{
    XsltRuntime::EnsureReady();
    xsltTransformContextPtr context = NewTransformContext(stylesheet, document);
    if (!context) return nullptr;
    xsltSetCtxtSecurityPrefs(XsltRuntime::LockedDownPreferences(), context);
    XsltErrorCapture::Route(context);
    context->initialContextDoc = document;
    context->initialContextNode = reinterpret_cast<xmlNodePtr>(document);
    context->type = XSLT_OUTPUT_XML;
    xmlDocPtr scratch = NewScratchDocument(context);
    std::unique_ptr<XsltRunContext> made(new XsltRunContext(document, context, scratch));
    made->user_ = user;
    made->serve(user, objects);
    return made;
}

XsltRunContext::XsltRunContext(xmlDocPtr document, xsltTransformContextPtr context, xmlDocPtr scratch)
    : document_(document),
      documentObject_(xml_bridge::WrapNode(reinterpret_cast<xmlNodePtr>(document))),
      context_(context),
      scratch_(scratch),
      libraryLookup_(context->xpathCtxt->funcLookupFunc),
      libraryLookupData_(context->xpathCtxt->funcLookupData)
{
}

void XsltRunContext::serve(std::uint64_t user, XsltExtensionObjects& objects)
{
    objects.attachTo(context_->xpathCtxt);
    if (user == user_) return;
    user_ = user;
    forgetGlobals();
}

void XsltRunContext::rest()
{
    xmlXPathRegisterFuncLookup(context_->xpathCtxt, libraryLookup_, libraryLookupData_);
}

// The next run binds its user's parameters and evaluates the globals
// afresh, so no value of another user's parameter stays behind.
void XsltRunContext::forgetGlobals()
{
    xsltFreeGlobalVariables(context_);
    context_->globalVars = xmlHashCreate(20);
    globalsEvaluated_ = false;
}

XsltRunContext::~XsltRunContext()
{
    xmlFreeDoc(scratch_);
    xsltFreeTransformContext(context_);
}

bool XsltRunContext::run(xmlNodePtr node, const XsltParameters& parameters)
{
    HiddenXmlDeclaration hidden(document_, node);
    context_->state = XSLT_STATE_OK;
    prepareGlobals(parameters);
    context_->node = node;
    context_->output = scratch_;
    context_->insert = reinterpret_cast<xmlNodePtr>(scratch_);
    context_->lasttext = nullptr;
    context_->varsBase = context_->varsNr - 1;
    xmlXPathContextPtr xpath = context_->xpathCtxt;
    xpath->doc = document_;
    xpath->node = node;
    xpath->contextSize = 1;
    xpath->proximityPosition = 1;
    if (context_->state == XSLT_STATE_OK) xsltProcessOneNode(context_, node, nullptr);
    xsltLocalVariablePop(context_, 0, -2);
    collectAndClearOutput();
    forgetGeneratedIds();
    return context_->state == XSLT_STATE_OK;
}

bool XsltRunContext::isAtBase() const
{
    return context_->state == XSLT_STATE_OK && context_->templNr == 0 && context_->varsNr == 0 &&
           context_->depth == 0 && !context_->contextVariable && !context_->localRVT && !context_->tmpRVT;
}

void XsltRunContext::prepareGlobals(const XsltParameters& parameters)
{
    if (globalsEvaluated_ && boundParameterVersion_ == parameters.version()) return;
    context_->node = reinterpret_cast<xmlNodePtr>(document_);
    parameters.bindInto(context_);
    boundParameterVersion_ = parameters.version();
    if (globalsEvaluated_) return;
    xsltEvalGlobalVariables(context_);
    globalsEvaluated_ = true;
}

void XsltRunContext::collectAndClearOutput()
{
    xmlNodePtr first = scratch_->children;
    if (first && !first->next && first->type == XML_TEXT_NODE) {
        output_ = first->content ? reinterpret_cast<const char*>(first->content) : "";
    } else {
        xmlChar* text = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(scratch_));
        output_ = text ? reinterpret_cast<const char*>(text) : "";
        xmlFree(text);
    }
    xmlFreeNodeList(scratch_->children);
    scratch_->children = nullptr;
    scratch_->last = nullptr;
    context_->lasttext = nullptr;
}

// generate-id() numbers nodes per context; ids left in the input would be
// taken over by the next context over the same document and collide with
// the ids it hands out itself.
void XsltRunContext::forgetGeneratedIds()
{
    if (!context_->sourceDocDirty) return;
    document_->psvi = nullptr;
    ForEachNode(document_, [](xmlNodePtr node) {
        node->psvi = nullptr;
        node->extra &= static_cast<unsigned short>(~kSourceFlagBits);
        if (node->type != XML_ELEMENT_NODE) return;
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
            attribute->psvi = nullptr;
            ClearAttributeFlagBits(attribute);
        }
    });
    context_->sourceDocDirty = 0;
}
