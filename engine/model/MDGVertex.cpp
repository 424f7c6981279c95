/*
 * Builds a vertex from its node, identity and kind, leaving the evaluation fields at their
 * defaults. It also names each MIP kind for labels; a value outside the enumerators is named "?".
 */
#include "engine/model/MDGVertex.h"

namespace mdg {

MDGVertex::MDGVertex(ComPtr<IXMLDOMNode> node, IUnknown* identity, MipKind kind)
    : node(std::move(node)), identity(identity), kind(kind)
{
}

const char* MDGVertex::NameOf(MipKind kind)
{
    switch (kind) {
        case MipKind::Calculate:
            return "calculate";
        case MipKind::Readonly:
            return "readonly";
        case MipKind::Constraint:
            return "constraint";
        case MipKind::Required:
            return "required";
        case MipKind::Relevant:
            return "relevant";
    }
    return "?";
}

}  // namespace mdg
