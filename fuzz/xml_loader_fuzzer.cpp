// Feeds arbitrary bytes to loadXML and then reads the result the way callers
// do (serialisation, an XPath walk over every element, the text), so that
// hostile documents are checked end to end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/IXMLDOMNamedNodeMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ComPtr<IXMLDOMDocument> document;
    if (FAILED(CreateInstance("Msxml2.DOMDocument.4.0", document))) return 0;
    // The first byte picks the whitespace setting so both parse paths run.
    if (size > 0) document->put_preserveWhiteSpace(ToVariantBool(data[0] & 1));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->loadXML(BStr(std::string(reinterpret_cast<const char*>(data), size)), &loaded);
    error_info::Clear();
    BStr xml, text;
    document->get_xml(&xml);
    document->get_text(&text);
    ComPtr<IXMLDOMNodeList> elements;
    if (SUCCEEDED(document->selectNodes(BStr("//*"), elements.put()))) {
        ComPtr<IXMLDOMNode> element;
        while (elements->nextNode(element.put()) == S_OK) {
            BStr elementXml;
            element->get_xml(&elementXml);
            ComPtr<IXMLDOMNamedNodeMap> attributes;
            element->get_attributes(attributes.put());
        }
    }
    if (loaded == VARIANT_TRUE) {
        // What was written must read back.
        ComPtr<IXMLDOMDocument> reread;
        CreateInstance("Msxml2.DOMDocument.4.0", reread);
        reread->put_preserveWhiteSpace(VARIANT_TRUE);
        VARIANT_BOOL again = VARIANT_FALSE;
        reread->loadXML(xml, &again);
        if (again != VARIANT_TRUE) __builtin_trap();
    }
    return 0;
}
