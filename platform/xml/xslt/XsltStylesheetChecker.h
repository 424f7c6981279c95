#pragma once
#include <libxml/tree.h>

#include <string>

// Checks a stylesheet document before libxslt compiles it. libxml2 resolves
// functions only while it evaluates, so an expression that calls an unknown
// function or uses an undeclared prefix would otherwise fail late; and
// document() would reach for other documents, which pages must never do.
// The expression attributes (select, test, match, use, count, from) of every
// XSLT instruction are scanned: an unprefixed function must be an XPath 1.0
// or XSLT function other than document(), and every prefix of a function
// name or name test must be declared on the instruction. xsl:strip-space is
// refused because libxslt would delete text nodes of the input document.
class XsltStylesheetChecker {
public:
    // "" when the stylesheet passes; otherwise a description of the first problem.
    static std::string FirstProblem(xmlDocPtr stylesheet);
};
