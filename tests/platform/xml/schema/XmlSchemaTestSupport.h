/*
 * Helpers that build XSD schema text, load it into a schema cache created by program id, and read
 * back schemas, item collections, named types and value checks. Callers use NewCollection, then
 * Add with text from Schema, then SchemaOf, then the readers. Each reader accepts a null pointer
 * and yields null, -1 or an empty string, so one failed step shows up as a failed expectation
 * instead of a crash. IsValid is the exception: its type must be non-null.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/schema/ISchemaAttribute.h"
#include "platform/xml/schema/ISchemaComplexType.h"
#include "platform/xml/schema/ISchemaElement.h"
#include "platform/xml/schema/ISchemaModelGroup.h"
#include "platform/xml/schema/IXMLDOMSchemaCollection2.h"
#include "tests/platform/xml/dom/XmlDomTestSupport.h"

// Small readers that keep the schema tests about behaviour.
namespace schema_test {

inline constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema";

inline ComPtr<IXMLDOMSchemaCollection2> NewCollection()
{
    ComPtr<IXMLDOMSchemaCollection2> collection;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
    // void; on failure a null collection is returned.
    EXPECT_EQ(CreateInstance("Msxml2.XMLSchemaCache.4.0", collection), S_OK);
    return collection;
}

// Adds the schema text; the result of add.
inline HRESULT Add(const ComPtr<IXMLDOMSchemaCollection2>& collection, const std::string& schemaXml,
                   const std::string& namespaceURI = "")
{
    ComPtr<IXMLDOMDocument> document = dom_test::Parse(schemaXml);
    return collection->add(BStr(namespaceURI), Variant(ComPtr<IDispatch>(document)));
}

// "<xs:schema …>body</xs:schema>" with the xs prefix declared.
inline std::string Schema(const std::string& body, const std::string& targetNamespace = "",
                          const std::string& extraAttributes = "")
{
    // With a target namespace the t prefix is bound to it, so body text can refer to its own types
    // as t:name. With none, target is empty and only the single space before extraAttributes is
    // added.
    std::string target = targetNamespace.empty()
                             ? ""
                             : " targetNamespace='" + targetNamespace + "' xmlns:t='" + targetNamespace + "'";
    return "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'" + target + " " + extraAttributes + ">" +
           body + "</xs:schema>";
}

inline ComPtr<ISchema> SchemaOf(const ComPtr<IXMLDOMSchemaCollection2>& collection,
                                const std::string& namespaceURI)
{
    ComPtr<ISchema> schema;
    EXPECT_EQ(collection->getSchema(BStr(namespaceURI), schema.put()), S_OK) << namespaceURI;
    return schema;
}

using schema_item::NameOf;
using schema_item::NamespaceOf;

inline long LengthOf(const ComPtr<ISchemaItemCollection>& items)
{
    // -1 marks a null collection, so a loop running while i < LengthOf stops at once.
    long length = -1;
    if (items) items->get_length(&length);
    return length;
}

inline ComPtr<ISchemaItem> ItemAt(const ComPtr<ISchemaItemCollection>& items, long index)
{
    ComPtr<ISchemaItem> item;
    if (items) items->get_item(index, item.put());
    return item;
}

// The names of the items, space-separated.
inline std::string NamesOf(const ComPtr<ISchemaItemCollection>& items)
{
    std::string names;
    // Names are joined with single spaces: items a, b and c give "a b c", and an empty or null
    // collection gives "".
    for (long i = 0; i < LengthOf(items); ++i) names += (i ? " " : "") + NameOf(ItemAt(items, i));
    return names;
}

inline ComPtr<ISchemaItemCollection> TypesOf(const ComPtr<ISchema>& schema)
{
    ComPtr<ISchemaItemCollection> types;
    if (schema) schema->get_types(types.put());
    return types;
}

inline ComPtr<ISchemaItemCollection> ElementsOf(const ComPtr<ISchema>& schema)
{
    ComPtr<ISchemaItemCollection> elements;
    if (schema) schema->get_elements(elements.put());
    return elements;
}

inline ComPtr<ISchemaType> NamedType(const ComPtr<ISchema>& schema, const std::string& name)
{
    ComPtr<ISchemaItemCollection> types = TypesOf(schema);
    // Linear search by name in which the first match wins; a missing name or a null schema gives
    // nullptr.
    for (long i = 0; i < LengthOf(types); ++i)
        if (NameOf(ItemAt(types, i)) == name) return ItemAt(types, i).query<ISchemaType>();
    return nullptr;
}

// Works for any declaration type whose get_type fills an ISchemaType, such as an element.
template <class Declaration>
ComPtr<ISchemaType> TypeOf(const ComPtr<Declaration>& declaration)
{
    ComPtr<ISchemaType> type;
    if (declaration) declaration->get_type(type.put());
    return type;
}

inline bool IsValid(const ComPtr<ISchemaType>& type, const std::string& text)
{
    VARIANT_BOOL valid = VARIANT_FALSE;
    // type is dereferenced without a check, so callers assert that it is non-null first. valid
    // starts false, so a failing call reads as not valid.
    EXPECT_EQ(type->isValid(BStr(text), &valid), S_OK);
    return valid != VARIANT_FALSE;
}

}  // namespace schema_test
