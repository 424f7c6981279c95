#pragma once
#include "engine/controls/IXFormsFilename.h"
#include "engine/framework/CXFormsContextElement.h"
#include "engine/framework/ElementClassIds.h"

// The filename element of an upload: a bound element that receives the
// chosen file's name from the upload.
class CFilename : public CXFormsContextElement<CFilename, IXFormsFilename> {
public:
    static const Table& Members();
};
