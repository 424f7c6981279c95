#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/com/BStr.h"
#include "platform/com/ComPtr.h"

struct IHTMLElement;
struct IMDGraph;
struct IXFormsControl;
struct IXFormsModel;
struct IXFormsSelectCopy;
struct IXFormsSelectItem;
struct IXFormsSelectValue;
struct IXMLDOMNode;

// What select1 and select share in reading their items and writing their
// node.
namespace selection_parts {

// The first direct child of the item's element that is a value element, or
// a copy element.
ComPtr<IXFormsSelectValue> ValuePart(IXFormsSelectItem* item);
ComPtr<IXFormsSelectCopy> CopyPart(IXFormsSelectItem* item);

// The value of a value element as a nullable string; empty when it cannot
// be read or is no string.
std::optional<BStr> ReadValue(IXFormsSelectValue* value);

// The tokens of a select's value list: line feed, carriage return, tab and
// space separate them, and runs of separators make no empty tokens.
std::vector<std::string> Tokens(const std::string& list);

// Whether some child of the bound node serialises exactly as the copy's node.
bool CopyIsAmong(IUnknown* boundNode, IXFormsSelectCopy* copy);

// Appends a deep clone of the copy's node to fragment, creating the fragment
// in the bound node's document first when there is none.
HRESULT AppendCopy(IUnknown* boundNode, IXFormsSelectCopy* copy, ComPtr<IXMLDOMNode>& fragment);

// Replaces every child of the bound node by the fragment's children, marks
// the node (or writes text to it), raises "xforms-value-changed" at the
// control and asks the model to rebuild, recalculate, revalidate and
// refresh: the instance's structure changed.
HRESULT ReplaceNodeContent(IHTMLElement* control, IMDGraph* graph, IXFormsModel* model, IUnknown* boundNode,
                           IXMLDOMNode* fragment, const std::optional<std::string>& text);

// The control's renderer redraws once its render value element is complete;
// E_FAIL before that.
HRESULT ItemsDone(IXFormsControl* control);

}  // namespace selection_parts
