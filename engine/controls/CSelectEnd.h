#pragma once
#include "engine/controls/IXFormsSelectEnd.h"
#include "engine/framework/CXFormsElement.h"
#include "engine/framework/ElementClassIds.h"

// The select-end marker: at its document ready the selection control it
// lies in (or, for a marker right after a select1, that select1) learns
// that its item list is complete and has its renderer redraw the list.
class CSelectEnd : public CXFormsElement<CSelectEnd, IXFormsSelectEnd> {
public:
    static const Table& Members();

protected:
    HRESULT OnDocumentReady() override;
};
