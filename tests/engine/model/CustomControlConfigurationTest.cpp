#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/RendererClassIds.h"
#include "engine/model/CConfigurationReader.h"
#include "engine/model/CModel.h"
#include "engine/model/CustomControlConfiguration.h"
#include "engine/model/RenderingRegistry.h"
#include "tests/TemporaryFolder.h"
#include "tests/engine/framework/FormPage.h"

namespace {

const std::string kXsd = "@http://www.w3.org/2001/XMLSchema";
const std::string kConfigurationNamespace = "http://vqforms.org/xforms/cc";

// A model whose extension holds `configuration` inside an element that
// declares the configuration namespace as "cc".
std::string ModelWithConfiguration(const std::string& configuration)
{
    return R"(<xforms:model id="m"><xforms:extension><cc:configuration xmlns:cc=")" +
           kConfigurationNamespace + R"(">)" + configuration +
           "</cc:configuration></xforms:extension></xforms:model>";
}

std::string Component(const std::string& children)
{
    return "<cc:component>" + children + "</cc:component>";
}

RenderingRegistry& RenderingsOf(FormPage& form)
{
    return dynamic_cast<CModel&>(*form.behavior<IXFormsModel>("m")).renderings();
}

const RenderingRegistry::Rendering* Lookup(const RenderingRegistry& registry, const std::string& tag,
                                           const std::string& datatype)
{
    return registry.Find(registry.KeyOf(tag), datatype);
}

std::string RenderOf(const RenderingRegistry& registry, const std::string& tag, const std::string& datatype)
{
    const RenderingRegistry::Rendering* rendering = Lookup(registry, tag, datatype);
    return rendering ? rendering->render : "(none)";
}

// The tag text takes the appearance, a prefixed datatype the namespace its
// prefix has at the component, an unprefixed one the XML Schema namespace;
// the renderer is the class id, else the component file, else the script
// class; components are found at any depth.
TEST(CustomControlConfiguration, ComponentsMapTagAppearanceAndDatatypeToTheirRenderer)
{
    const std::string engineRenderer = CLSID_FullSelectOne.toString();
    FormPage form(ModelWithConfiguration(
        Component(
            "<cc:tag>input</cc:tag><cc:appearance>full</cc:appearance>"
            "<cc:datatype xmlns:my='urn:test:types'>my:date</cc:datatype><cc:jsclass>Calendar</cc:jsclass>") +
        R"(<cc:component xmlns:s="http://www.w3.org/2001/XMLSchema"><cc:tag>input</cc:tag>)"
        "<cc:appearance>full</cc:appearance><cc:datatype>s:boolean</cc:datatype>"
        "<cc:htc>toggle.htc</cc:htc><cc:jsclass>Unused</cc:jsclass></cc:component>" +
        Component("<cc:tag>output</cc:tag><cc:datatype>decimal</cc:datatype><cc:clsid>" + engineRenderer +
                  "</cc:clsid><cc:htc>unused.htc</cc:htc>") +
        "<deeper><inside>" + Component("<cc:tag>range</cc:tag><cc:jsclass>Slider</cc:jsclass>") +
        "</inside></deeper>"));
    const RenderingRegistry& registry = RenderingsOf(form);
    struct Case {
        std::string tag;
        std::string datatype;
        std::string render;
    };
    // The namespace of "my" is declared on the datatype element, below the
    // component: it is not in scope at the component.
    const std::vector<Case> cases{
        {"input@full", "date@", "js:Calendar"},
        {"input@full", "boolean" + kXsd, "toggle.htc"},
        {"output", "decimal" + kXsd, engineRenderer},
        {"range", "", "js:Slider"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(RenderOf(registry, test.tag, test.datatype), test.render)
            << test.tag << " " << test.datatype;
}

// A later mapping of the same tag and datatype replaces the earlier one
// (as a configuration's mapping replaces a shipped one) with a new id.
TEST(CustomControlConfiguration, ALaterMappingReplacesAnEarlierOneWithANewId)
{
    FormPage first(ModelWithConfiguration(Component("<cc:tag>input</cc:tag><cc:jsclass>First</cc:jsclass>")));
    FormPage both(ModelWithConfiguration(Component("<cc:tag>input</cc:tag><cc:jsclass>First</cc:jsclass>") +
                                         Component("<cc:tag>input</cc:tag><cc:jsclass>Second</cc:jsclass>")));
    const RenderingRegistry::Rendering* once = Lookup(RenderingsOf(first), "input", "");
    const RenderingRegistry::Rendering* replaced = Lookup(RenderingsOf(both), "input", "");
    ASSERT_TRUE(once && replaced);
    EXPECT_EQ(once->render, "js:First");
    EXPECT_EQ(replaced->render, "js:Second");
    EXPECT_EQ(replaced->id, once->id + 1);
}

TEST(CustomControlConfiguration, APrefixedDatatypeTakesTheNamespaceInScopeAtTheComponent)
{
    FormPage form(ModelWithConfiguration(
        R"(<cc:component xmlns:my="urn:test:types"><cc:tag>input</cc:tag><cc:datatype>my:date</cc:datatype>)"
        "<cc:jsclass>Calendar</cc:jsclass></cc:component>"));
    EXPECT_EQ(RenderOf(RenderingsOf(form), "input", "date@urn:test:types"), "js:Calendar");
}

// A page may name the engine's renderers, script classes and component
// files, but no other class.
TEST(CustomControlConfiguration, PagesMayNameOnlyTheEnginesRendererClasses)
{
    struct Case {
        std::string render;
        bool allowed;
    };
    std::string withoutBraces = CLSID_OutputRender.toString();
    withoutBraces = withoutBraces.substr(1, withoutBraces.size() - 2);
    const std::vector<Case> cases{
        {CLSID_OutputRender.toString(), true},
        {withoutBraces, true},
        {"js:Anything", true},
        {"controls/slider.htc", true},
        {"http://127.0.0.1/slider.htc", true},
        {CLSID_Model.toString(), false},
        {"{00000000-1111-2222-3333-444444444444}", false},
        {"formcore.Model", false},
        {"FORMCORE.MODEL.1", false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(CConfigurationReader::IsAllowedPageRender(test.render), test.allowed) << test.render;

    FormPage form(ModelWithConfiguration(
        Component("<cc:tag>secret</cc:tag><cc:clsid>" + CLSID_Model.toString() + "</cc:clsid>") +
        Component(
            "<cc:tag>output</cc:tag><cc:datatype>date</cc:datatype><cc:clsid>formcore.Instance</cc:clsid>")));
    const RenderingRegistry& registry = RenderingsOf(form);
    // The renders table's own entry stays.
    EXPECT_EQ(RenderOf(registry, "secret", ""), CLSID_FullSecretRender.toString());
    EXPECT_EQ(RenderOf(registry, "output", "date" + kXsd), "(none)");
}

// Libraries run once each, in order of first mention, resolved against the
// page; one that cannot be read is skipped. Style sheets are added in
// string order, each at index 0.
TEST(CustomControlConfiguration, LibrariesRunOnceInOrderAndStyleSheetsAreAddedInStringOrder)
{
    TemporaryFolder folder("vqconfig");
    folder.write("b.js", "log.push('b');");
    folder.write("a.js", "log.push('a')");  // no line end: the next library starts on a line of its own
    folder.write("c.js", "log.push('c');");
    FormPage form("<script>var log = [];</script>" +
                      ModelWithConfiguration(
                          Component("<cc:tag>input</cc:tag><cc:jsclass>X</cc:jsclass>"
                                    "<cc:libraries>a.js  b.js\n missing.js</cc:libraries>"
                                    "<cc:styles>z.css\ta.css</cc:styles>") +
                          Component("<cc:tag>output</cc:tag><cc:jsclass>Y</cc:jsclass>"
                                    "<cc:libraries>b.js a.js</cc:libraries><cc:libraries>c.js</cc:libraries>"
                                    "<cc:styles>a.css m.css</cc:styles>")),
                  "file://" + folder.file("form.html"));
    EXPECT_EQ(form.script("log.join(',')"), "a,b,c");
    // The engine's default style sheet (a res: URL) comes before the page's.
    EXPECT_EQ(form.script("var links = document.getElementsByTagName('link'), hrefs = [];"
                          "for (var i = 0; i < links.length; i++) hrefs.push(links[i].getAttribute('href'));"
                          "hrefs.shift().indexOf('res:') == 0 ? hrefs.join(',') : 'no default sheet first'"),
              "z.css,m.css,a.css");
}

// A library is decoded as a whole: a character split across the reading
// pieces of the transfer stays whole, and the byte order mark says how.
TEST(CustomControlConfiguration, LibrariesAreDecodedWhole)
{
    TemporaryFolder folder("vqconfig");
    // "é" (C3 A9) straddles byte 512 of the file.
    std::string script = "\xEF\xBB\xBFvar text = '";
    const std::size_t letters = 511 - script.size();
    script += std::string(letters, 'x') + "\xC3\xA9" + "';";
    ASSERT_EQ(script.substr(511, 2), "\xC3\xA9");
    folder.write("wide.js", script);
    FormPage form(
        ModelWithConfiguration(Component(
            "<cc:tag>input</cc:tag><cc:jsclass>X</cc:jsclass><cc:libraries>wide.js</cc:libraries>")),
        "file://" + folder.file("form.html"));
    EXPECT_EQ(form.script("text.length"), std::to_string(letters + 1));
    EXPECT_EQ(form.script("text.charCodeAt(" + std::to_string(letters) + ")"), "233");

    struct Case {
        std::string name;
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases{
        {"UTF-8 with mark", "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"UTF-8 without mark", "\xE2\x82\xAC 5", "\xE2\x82\xAC 5"},
        {"UTF-16 little-endian", std::string("\xFF\xFE\xE9\x00=\x00\x3D\xD8\x00\xDE", 10),
         "\xC3\xA9=\xF0\x9F\x98\x80"},
        {"UTF-16 big-endian", std::string("\xFE\xFF\x00\xE9\x00=", 6), "\xC3\xA9="},
        {"single-byte", "caf\xE9", "caf\xC3\xA9"},
        {"lone surrogate", std::string("\xFF\xFE\x00\xD8", 4), "\xEF\xBF\xBD"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(custom_control_configuration::DecodeScriptText(test.bytes), test.text) << test.name;
}

// One extension may hold several configuration documents side by side.
TEST(CustomControlConfiguration, SiblingConfigurationsOfOneExtensionAllCount)
{
    FormPage form(
        R"(<xforms:model id="m"><xforms:extension>)"
        R"(<cc:configuration xmlns:cc=")" +
        kConfigurationNamespace +
        R"("><cc:component><cc:tag>input</cc:tag><cc:jsclass>One</cc:jsclass></cc:component></cc:configuration>)"
        R"(<k:configuration xmlns:k=")" +
        kConfigurationNamespace +
        R"("><k:component><k:tag>secret</k:tag><k:jsclass>Two</k:jsclass></k:component></k:configuration>)"
        R"(</xforms:extension></xforms:model>)");
    EXPECT_EQ(RenderOf(RenderingsOf(form), "input", ""), "js:One");
    EXPECT_EQ(RenderOf(RenderingsOf(form), "secret", ""), "js:Two");
}

// A configuration that cannot be read (not well-formed) is left out; the
// next extension's configuration still counts.
TEST(CustomControlConfiguration, AnExtensionThatDoesNotLoadIsSkipped)
{
    FormPage form(
        R"(<xforms:model id="m"><xforms:extension><cc:broken xmlns:cc=")" + kConfigurationNamespace +
        R"("></xforms:extension><xforms:extension><c:component xmlns:c=")" + kConfigurationNamespace +
        R"("><c:tag>input</c:tag><c:jsclass>Second</c:jsclass></c:component></xforms:extension></xforms:model>)");
    EXPECT_EQ(RenderOf(RenderingsOf(form), "input", ""), "js:Second");
    EXPECT_EQ(form.report("errors"), std::vector<std::string>{});
}

}  // namespace
