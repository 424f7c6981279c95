#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/expr/IVQXPathEvaluator.h"
#include "platform/com/CEnumUnknown.h"
#include "platform/com/ComObject.h"
#include "platform/xml/dom/IXMLDOMDocument.h"

namespace expr_test {

// A namespace resolver with fixed prefixes and extension objects.
class TestResolver : public ComObject<IVQXPathNSResolver> {
public:
    std::map<std::string, std::string> prefixes;
    std::map<std::string, ComPtr<IDispatch>> extensions;

    HRESULT lookupNamespaceURI(const BStr& prefix, BStr* namespaceURI) override;
    HRESULT attachAllNamespaces(IUnknown* xmlElement) override;
    HRESULT lookupExtension(const BStr& namespaceURI, IDispatch** extension) override;
};

ComPtr<IVQXPathEvaluator> NewEvaluator();
ComPtr<IXMLDOMDocument> LoadXml(const std::string& text);
// The nodes that a plain XPath selection reaches, for comparing identities.
std::vector<ComPtr<IUnknown>> Select(IXMLDOMNode* context, const std::string& path);
// The select text of the compiled stylesheet's xsl:value-of.
std::string SelectText(IVQXPathAnalyzer* analyzer);
// The analysis branch of an analyzer's stylesheet, one line per instruction,
// nested instructions indented.
std::string AnalysisBranch(IVQXPathAnalyzer* analyzer);

}  // namespace expr_test
