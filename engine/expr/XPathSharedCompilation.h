#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/expr/VQXPathResultType.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/xslt/IXSLTemplate.h"

// What every expression of one text compiled in one namespace context
// shares, and which no evaluation changes: the compiled stylesheet (with its
// rewritten select text and, for analyzers, its analysis branch), the usage
// of now() and index(), and whether the text is constant. An expression
// keeps its own processor, context object, result and analysis sets.
struct XPathSharedCompilation {
    // A page prefix of the text and the namespace the resolver gave it; the
    // stylesheet declares that namespace under a generated prefix.
    using PrefixBinding = std::pair<std::string, std::string>;

    // What the stylesheet was compiled from: another compilation of the same
    // text may use it only when all of these are the same.
    std::string expression;
    VQXPathResultType type = ANY_TYPE;
    bool analyze = false;
    // Which of the resolver's extension namespaces (script, model) had an
    // object: libxml2 remembers within the compiled stylesheet which
    // function a call resolved to.
    unsigned extensionMask = 0;
    std::vector<PrefixBinding> prefixBindings;

    ComPtr<IXSLTemplate> stylesheetTemplate;
    bool usesNow = false;
    bool usesIndex = false;
    bool constant = false;
};
