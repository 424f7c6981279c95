#pragma once
#include "engine/framework/CXFormsElement.h"
#include "engine/model/IXFormsSchemaWrapper.h"

struct IXMLDOMDocument;

inline constexpr const char* kSchemaWrapperProgId = "formcore.SchemaWrapper";

// The schema element: at content ready its literal content is loaded as an
// XML document (with the namespace declarations in scope copied onto its
// root), and an "id" of the schema's root becomes the element's id, so that
// the model's "schema" attribute can name it as "#id".
class CSchemaWrapper : public CXFormsElement<CSchemaWrapper, IXFormsSchemaWrapper> {
public:
    static const Table& Members();

    // IXFormsSchemaWrapper
    HRESULT get_schema(IUnknown** schema) override;

protected:
    HRESULT OnContentReady() override;
    HRESULT OnDocumentReady() override;

private:
    ComPtr<IXMLDOMDocument> schema_;
};
