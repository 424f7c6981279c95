#pragma once
#include <libxslt/xsltInternals.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/ComPtr.h"
#include "platform/xml/dom/IXMLDOMNode.h"

class XsltCompiledStylesheet;
class XsltExtensionObjects;
class XsltParameters;

// What runs of a compiled stylesheet keep between transformations of nodes
// of one document: libxslt's transformation context (its XPath context and
// caches, the evaluated global parameters) and a scratch output document
// that is emptied after every run. Building these costs far more than
// evaluating a simple expression, so a run only points the context at the
// input node and applies the matching template rule. A context serves one
// processor at a time; between runs it may pass to another processor of the
// same stylesheet, which binds its own extension objects and parameters.
class XsltRunContext {
public:
    // Null, with libxslt's messages reported to the current error capture,
    // when libxslt cannot make a context. The stylesheet must outlive the
    // context (its processor holds both; an idle context is the
    // stylesheet's own).
    static std::unique_ptr<XsltRunContext> Create(const XsltCompiledStylesheet& stylesheet,
                                                  xmlDocPtr document, std::uint64_t user,
                                                  XsltExtensionObjects& objects);
    ~XsltRunContext();
    XsltRunContext(const XsltRunContext&) = delete;
    XsltRunContext& operator=(const XsltRunContext&) = delete;

    xmlDocPtr document() const { return document_; }

    // Makes the context serve `user` (a processor's own number): a context
    // that served another takes this user's extension objects and forgets
    // the parameter values and globals of the other.
    void serve(std::uint64_t user, XsltExtensionObjects& objects);
    // Lets go of the extension objects of the user it served, whose
    // processor may go while the context waits for the next run.
    void rest();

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
    XsltRunContext(xmlDocPtr document, xsltTransformContextPtr context, xmlDocPtr scratch);

    void prepareGlobals(const XsltParameters& parameters);
    void collectAndClearOutput();
    void forgetGeneratedIds();
    void forgetGlobals();

    xmlDocPtr document_;
    ComPtr<IXMLDOMNode> documentObject_;  // keeps the input document alive
    xsltTransformContextPtr context_;
    xmlDocPtr scratch_;
    // libxslt's own function lookup, behind the extension objects of
    // whichever user the context serves.
    xmlXPathFuncLookupFunc libraryLookup_;
    void* libraryLookupData_;
    std::uint64_t user_ = 0;
    bool globalsEvaluated_ = false;
    unsigned boundParameterVersion_ = 0;
    std::string output_;
};
