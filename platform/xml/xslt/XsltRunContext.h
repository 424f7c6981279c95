#pragma once
#include <libxslt/xsltInternals.h>

#include <memory>
#include <string>

#include "platform/com/ComPtr.h"
#include "platform/xml/dom/IXMLDOMNode.h"

class XsltCompiledStylesheet;
class XsltExtensionObjects;
class XsltParameters;

// What a processor keeps between transformations of nodes of one document:
// libxslt's transformation context (its XPath context and caches, the
// evaluated global parameters) and a scratch output document that is emptied
// after every run. Building these costs far more than evaluating a simple
// expression, so a run only points the context at the input node and
// applies the matching template rule.
class XsltRunContext {
public:
    // Null, with libxslt's messages reported to the current error capture,
    // when libxslt cannot make a context.
    static std::unique_ptr<XsltRunContext> Create(std::shared_ptr<const XsltCompiledStylesheet> stylesheet,
                                                  xmlDocPtr document, XsltExtensionObjects& objects);
    ~XsltRunContext();
    XsltRunContext(const XsltRunContext&) = delete;
    XsltRunContext& operator=(const XsltRunContext&) = delete;

    xmlDocPtr document() const { return document_; }

    // Applies the template rule that matches `node` (a node of document(),
    // current node at position 1 of 1) with the given parameter values and
    // returns whether libxslt finished without error. The text written is in
    // output().
    bool run(xmlNodePtr node, const XsltParameters& parameters);
    const std::string& output() const { return output_; }

    // Whether every stack of the context is back at its base, so that the
    // next run can start from it.
    bool isAtBase() const;

private:
    XsltRunContext(std::shared_ptr<const XsltCompiledStylesheet> stylesheet, xmlDocPtr document,
                   xsltTransformContextPtr context, xmlDocPtr scratch);

    void prepareGlobals(const XsltParameters& parameters);
    void collectAndClearOutput();
    void forgetGeneratedIds();

    std::shared_ptr<const XsltCompiledStylesheet> stylesheet_;
    xmlDocPtr document_;
    ComPtr<IXMLDOMNode> documentObject_;  // keeps the input document alive
    xsltTransformContextPtr context_;
    xmlDocPtr scratch_;
    bool globalsEvaluated_ = false;
    unsigned boundParameterVersion_ = 0;
    std::string output_;
};
