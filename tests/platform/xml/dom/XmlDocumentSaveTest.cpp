/*
 * Checks how a document is saved to two kinds of target. When the target is another DOM document,
 * its content is replaced by a copy, and later edits to the source do not reach that copy. When
 * the target is a file URL, the bytes written follow the encoding named in the XML declaration and
 * load back to the same text. The file case also checks that only the output file is left in the
 * folder, that a path into a missing directory fails with error information, and that a bare
 * relative name gets E_INVALIDARG.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/TemporaryFolder.h"
#include "tests/platform/xml/dom/XmlDomTestSupport.h"

using namespace dom_test;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

}  // namespace

TEST(XmlDocumentSave, IntoAnotherDocumentMakesAnIndependentCopy)
{
    auto source = Parse("<?xml version=\"1.0\"?><a xmlns:p='urn:p'><p:b>x</p:b></a>");
    auto target = Parse("<old/>");
    // Held across the save so the test can check that the target's former root survives, detached,
    // with get_parentNode answering S_FALSE.
    ComPtr<IXMLDOMNode> oldRoot(Root(target).get());
    ASSERT_EQ(source->save(Variant(ComPtr<IDispatch>(target.get()))), S_OK);
    EXPECT_EQ(Xml(target), Xml(source));
    // An edit to the source after the save must not show in the target, which shows the save
    // copied nodes rather than sharing them.
    Root(source)->setAttribute(BStr("changed"), Variant("1"));
    EXPECT_NE(Xml(target), Xml(source));
    EXPECT_EQ(Name(oldRoot), "old");
    ComPtr<IXMLDOMNode> parent;
    EXPECT_EQ(oldRoot->get_parentNode(parent.put()), S_FALSE);
}

TEST(XmlDocumentSave, ToAFileWritesTheSerialisationInItsDeclaredEncoding)
{
    TemporaryFolder folder("vqdomsave");
    ASSERT_FALSE(folder.path().empty());
    const std::string& directory = folder.path();
    struct Case {
        std::string text;
        std::string expected;
    };
    // Without a declaration the two UTF-8 bytes pass through unchanged. With an ISO-8859-1
    // declaration the same character is written as one byte. Both outputs end with a newline.
    const Case cases[] = {
        {"<a>\xc3\xa9</a>", "<a>\xc3\xa9</a>\n"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xc3\xa9</a>",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>\xe9</a>\n"},
    };
    for (const Case& c : cases) {
        auto document = Parse(c.text);
        std::string path = directory + "/out.xml";
        ASSERT_EQ(document->save(Variant("file://" + path)), S_OK) << error_info::Peek();
        EXPECT_EQ(ReadFile(path), c.expected);
        auto reloaded = NewDocument();
        VARIANT_BOOL loaded = VARIANT_FALSE;
        ASSERT_EQ(reloaded->load(Variant(path), &loaded), S_OK);
        // Both files reload to the same UTF-8 text, so each file's bytes match its declared
        // encoding.
        EXPECT_EQ(Text(reloaded), "\xc3\xa9");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 1);  // no temporary left
    auto document = Parse("<a/>");
    EXPECT_TRUE(FAILED(document->save(Variant(directory + "/missing/dir/out.xml"))));
    EXPECT_FALSE(error_info::Take().empty());
    EXPECT_EQ(document->save(Variant("relative.xml")), E_INVALIDARG);
}
