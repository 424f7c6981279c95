/*
 * Registers the schema element's class under its class id and two prog ids, and publishes its
 * "schema" property as dispatch member 100 on top of the element members. When the content is
 * ready, the element's inner HTML is loaded as an XML document, and the id of that document's root
 * is copied to the HTML element. get_schema hands out the document's identity interface.
 * OnDocumentReady marks the element ready and renews its registration.
 */
#include "engine/model/CSchemaWrapper.h"

#include "engine/framework/ElementClassIds.h"
#include "engine/model/IXFormsModel.h"
#include "engine/model/InstanceDocuments.h"
#include "platform/com/ClassTable.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/IXMLDOMElement.h"

namespace {

// The static object registers the class when the module's statics are set up and unregisters it
// when they are torn down; the versioned prog id is the plain one with ".1" appended.
struct Registrar {
    Registrar()
    {
        class_table::Register(CLSID_SchemaWrapper,
                              {std::string(kSchemaWrapperProgId) + ".1", kSchemaWrapperProgId},
                              class_table::CreatorOf<CSchemaWrapper>());
    }
    ~Registrar() { class_table::Unregister(CLSID_SchemaWrapper); }
} registrar;

}  // namespace

const CSchemaWrapper::Table& CSchemaWrapper::Members()
{
    using dispatch::Getter;
    // Built on the first call only; every later call returns the same table.
    static const Table table = [] {
        std::vector<Table::Member> members = ElementMembers();
        members.push_back({100, "schema", Getter(&IXFormsSchemaWrapper::get_schema)});
        return Table(std::move(members));
    }();
    return table;
}

// Content that is not well-formed leaves no schema: the model then finds
// none here, and nothing is reported.
HRESULT CSchemaWrapper::OnContentReady()
{
    HRESULT hr = CXFormsElement::OnContentReady();
    if (FAILED(hr) || !htmlElement()) return hr;
    BStr inner;
    htmlElement()->get_innerHTML(&inner);
    std::string failure;
    schema_ = instance_documents::LoadInlineText(inner.str(), htmlElement(), &failure);
    ComPtr<IXMLDOMElement> root;
    // When there is no document or no root element, the HTML element's id stays as it was, and the
    // call still succeeds.
    if (!schema_ || FAILED(schema_->get_documentElement(root.put())) || !root) return S_OK;
    Variant id;
    // Only a string id is copied; an attribute read that fails or gives another variant type
    // changes nothing.
    if (SUCCEEDED(root->getAttribute(BStr("id"), &id)) && id.type() == VT_BSTR)
        htmlElement()->put_id(id.asString());
    return S_OK;
}

HRESULT CSchemaWrapper::OnDocumentReady()
{
    setReady();
    // The registration is dropped and made anew after setReady, with whatever id OnContentReady
    // gave the HTML element.
    UnRegister();
    Register();
    return S_OK;
}

HRESULT CSchemaWrapper::get_schema(IUnknown** schema)
{
    // Without a schema the out pointer is set to null, and the call still returns S_OK.
    if (!schema) return E_POINTER;
    *schema = schema_ ? IdentityOf(schema_).detach() : nullptr;
    return S_OK;
}
