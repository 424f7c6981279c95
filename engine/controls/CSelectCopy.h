#pragma once
#include "engine/controls/CControlElement.h"
#include "engine/controls/IXFormsSelectCopy.h"
#include "engine/framework/ElementClassIds.h"

// The copy element of an item: binds the node whose deep copy choosing the
// item puts into the selection control's node.
class CSelectCopy : public CControlElement<CSelectCopy, IXFormsSelectCopy> {
public:
    static const Table& Members();

    // IXFormsSelectCopy
    HRESULT get_copyNode(IDispatch** node) override;
};
