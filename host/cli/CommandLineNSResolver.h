#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/expr/IVQXPathNSResolver.h"
#include "platform/com/ComObject.h"

// The namespaces that a command line declares with --ns PREFIX=URI, offered
// to the expressions it compiles. It serves no extension objects.
class CommandLineNSResolver : public ComObject<IVQXPathNSResolver> {
public:
    using Declarations = std::vector<std::pair<std::string, std::string>>;
    explicit CommandLineNSResolver(Declarations declarations) : declarations_(std::move(declarations)) {}

    HRESULT lookupNamespaceURI(const BStr& prefix, BStr* namespaceURI) override;
    HRESULT attachAllNamespaces(IUnknown* xmlElement) override;
    HRESULT lookupExtension(const BStr& namespaceURI, IDispatch** extension) override;

private:
    Declarations declarations_;
};
