#pragma once
#include "engine/controls/CControlElement.h"
#include "engine/controls/IXFormsSpecialLabelContainer.h"
#include "engine/controls/IXFormsUpload.h"
#include "engine/framework/ElementClassIds.h"

// The upload element: a button whose activation asks the user for a file
// and stores its bytes in the bound node, as base64 or hexadecimal text by
// the node's datatype, with the file's name and media type going to its
// filename and mediatype children.
class CUpload : public CControlElement<CUpload, IXFormsUpload, IXFormsSpecialLabelContainer> {
public:
    static const Table& Members();

    // IXFormsSpecialLabelContainer
    HRESULT SetCaption(const BStr&) override { return S_OK; }
    HRESULT IsLabelVisible(VARIANT_BOOL* visible) override;

protected:
    HRESULT RunDefaultAction(const BStr& type, IDOMEventObject* event) override;

private:
    HRESULT Upload();
    // The first child whose behaviour answers for I.
    template <class I>
    ComPtr<I> FirstChildOf();
};
