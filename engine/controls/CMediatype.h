#pragma once
#include "engine/controls/IXFormsMediatype.h"
#include "engine/framework/CXFormsContextElement.h"
#include "engine/framework/ElementClassIds.h"

// The mediatype element of an upload: a bound element that receives the
// chosen file's media type from the upload.
class CMediatype : public CXFormsContextElement<CMediatype, IXFormsMediatype> {
public:
    static const Table& Members();
};
