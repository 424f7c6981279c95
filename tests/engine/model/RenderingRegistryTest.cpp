/*
 * Tests the table that maps a control tag, optionally suffixed "@appearance", plus a datatype text
 * to a renderer string, and the element table written by formcore's registration. KeyOf numbers
 * tags, and Find takes that key and an exact datatype text. Renders tables are written inside a
 * TemporaryRegistry under kRendersTableKey as control\appearance\datatype keys whose default value
 * is the renderer, then loaded with ReadRendersTable. The shipped tables come from the registry
 * script resource in formcore.dll, parsed with MODULE bound to that name and registered into the
 * process registry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/RendererClassIds.h"
#include "engine/framework/CElementFactory.h"
#include "engine/framework/CEventListenerElement.h"
#include "engine/framework/ElementClassIds.h"
#include "engine/model/CBind.h"
#include "engine/model/CInstance.h"
#include "engine/model/CModel.h"
#include "engine/model/RenderingRegistry.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/ModuleResources.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryKey.h"
#include "platform/os/registry/RegistryScript.h"
#include "tests/platform/os/registry/TemporaryRegistry.h"

namespace {

const std::string kXsd = "@http://www.w3.org/2001/XMLSchema";

std::string RenderOf(const RenderingRegistry& registry, const std::string& tag, const std::string& datatype)
{
    // An unknown tag gives kNoKey, for which Find returns null, so it prints "(none)" just like a
    // missing datatype.
    const RenderingRegistry::Rendering* rendering = registry.Find(registry.KeyOf(tag), datatype);
    return rendering ? rendering->render : "(none)";
}

// One row of a renders table written into the test's registry.
struct RenderRow {
    // Tag of the control, without any appearance suffix.
    std::string control;
    // Appearance name; rows under "default" end up on the bare tag, as the default-appearance test
    // shows.
    std::string appearance;
    // Datatype text; "default" stands for the any-datatype entry, found with an empty datatype.
    std::string datatypeKey;
    std::string render;
};

// The ASSERT_ checks here return from this helper only, so the calling test carries on after a
// failed write.
void WriteRendersTable(const std::vector<RenderRow>& rows)
{
    RegistryKey table;
    ASSERT_EQ(Registry::Process()
                  .root(RegistryRoot::LocalMachine)
                  .create(RenderingRegistry::kRendersTableKey, &table),
              S_OK);
    for (const RenderRow& row : rows) {
        RegistryKey datatype;
        // Nested keys control\appearance\datatype, each holding its renderer as the unnamed
        // default value.
        ASSERT_EQ(table.create(row.control + "\\" + row.appearance + "\\" + row.datatypeKey, &datatype),
                  S_OK);
        ASSERT_EQ(datatype.setValue("", RegistryValue::String(row.render)), S_OK);
    }
}

// Keys follow first insertion: "input" is 0 and keeps it when inserted again, and "select1@full"
// is 1. The bare "select1" is another tag with no key, and key 7 lies past every key, so Find
// returns null.
TEST(RenderingRegistryTest, KeysAreNumberedInOrderOfFirstInsertionAndUnknownTagsHaveNone)
{
    RenderingRegistry registry;
    registry.Insert("input", "", "a", false);
    registry.Insert("select1@full", "", "b", false);
    registry.Insert("input", "boolean" + kXsd, "c", false);
    EXPECT_EQ(registry.KeyOf("input"), 0u);
    EXPECT_EQ(registry.KeyOf("select1@full"), 1u);
    EXPECT_EQ(registry.KeyOf("select1"), RenderingRegistry::kNoKey);
    EXPECT_EQ(registry.Find(RenderingRegistry::kNoKey, ""), nullptr);
    EXPECT_EQ(registry.Find(7, ""), nullptr);
}

TEST(RenderingRegistryTest, KeepFlagLeavesAnExistingEntryAndReplacingGivesANewId)
{
    RenderingRegistry registry;
    registry.Insert("input", "", "first", false);
    // Id of the entry first made, compared after each later insert.
    const std::uint32_t firstId = registry.Find(0, "")->id;

    // Keep set on an existing entry leaves both its renderer and its id untouched.
    registry.Insert("input", "", "kept out", true);
    EXPECT_EQ(registry.Find(0, "")->render, "first");
    EXPECT_EQ(registry.Find(0, "")->id, firstId);

    // Without keep the entry is replaced, and the replacement gets a new id.
    registry.Insert("input", "", "second", false);
    EXPECT_EQ(registry.Find(0, "")->render, "second");
    EXPECT_NE(registry.Find(0, "")->id, firstId);

    // With keep set a missing entry is still made, under a new key when the tag is new.
    registry.Insert("input@full", "", "made", true);
    EXPECT_EQ(RenderOf(registry, "input@full", ""), "made");
}

TEST(RenderingRegistryTest, FindTakesTheExactDatatypeTextOnly)
{
    RenderingRegistry registry;
    registry.Insert("input", "boolean" + kXsd, "boolean renderer", false);
    const std::uint32_t key = registry.KeyOf("input");
    EXPECT_EQ(RenderOf(registry, "input", "boolean" + kXsd), "boolean renderer");
    // No fallback to the any-datatype entry, no base types, no other spelling.
    EXPECT_EQ(registry.Find(key, ""), nullptr);
    // The same type without its namespace, spelled with a capital, or of another type finds
    // nothing.
    EXPECT_EQ(registry.Find(key, "boolean"), nullptr);
    EXPECT_EQ(registry.Find(key, "Boolean" + kXsd), nullptr);
    EXPECT_EQ(registry.Find(key, "string" + kXsd), nullptr);
}

TEST(RenderingRegistryTest, ScriptLibrariesKeepOrderOfFirstMentionAndStylesheetsAreSorted)
{
    RenderingRegistry registry;
    // Duplicates are dropped and script libraries keep first-mention order: z.js, a.js, m.js.
    for (const char* uri : {"z.js", "a.js", "z.js", "m.js", "a.js"}) registry.AddScriptLibrary(uri);
    for (const char* uri : {"z.css", "a.css", "z.css", "B.css"}) registry.AddStylesheet(uri);
    EXPECT_EQ(registry.scriptLibraries(), (std::vector<std::string>{"z.js", "a.js", "m.js"}));
    // Stylesheets come back ordered with "B.css" before "a.css", as byte order puts uppercase
    // first.
    EXPECT_EQ(std::vector<std::string>(registry.stylesheets().begin(), registry.stylesheets().end()),
              (std::vector<std::string>{"B.css", "a.css", "z.css"}));
}

// An explicit entry of an appearance wins over the default appearance's
// copy, whether the registry lists it before or after the default.
TEST(RenderingRegistryTest, DefaultAppearanceIsCopiedWithoutOverridingExplicitEntries)
{
    const std::vector<RenderRow> defaultFirst{
        {"input", "default", "default", "any"},
        {"input", "default", "boolean" + kXsd, "check box"},
        {"input", "full", "boolean" + kXsd, "full boolean"},
    };
    // The same rows with the explicit full entry written first, so both writing orders must give
    // the same lookups.
    const std::vector<RenderRow> explicitFirst{defaultFirst[2], defaultFirst[0], defaultFirst[1]};
    for (const auto& rows : {defaultFirst, explicitFirst}) {
        TemporaryRegistry temporary;
        WriteRendersTable(rows);
        RenderingRegistry registry;
        registry.ReadRendersTable();
        // The default appearance lands on the bare tag, and its "default" datatype becomes the
        // empty datatype text.
        EXPECT_EQ(RenderOf(registry, "input", ""), "any");
        EXPECT_EQ(RenderOf(registry, "input", "boolean" + kXsd), "check box");
        EXPECT_EQ(RenderOf(registry, "input@full", "boolean" + kXsd), "full boolean");
        // input@full has no any-datatype row of its own, so it gets the default appearance's copy.
        EXPECT_EQ(RenderOf(registry, "input@full", ""), "any");
        // Minimal and compact have no rows at all, yet still receive the default appearance's
        // entries.
        EXPECT_EQ(RenderOf(registry, "input@minimal", "boolean" + kXsd), "check box");
        EXPECT_EQ(RenderOf(registry, "input@compact", "boolean" + kXsd), "check box");
        // No tag is made under the literal appearance name "default".
        EXPECT_EQ(registry.KeyOf("input@default"), RenderingRegistry::kNoKey);
    }
}

TEST(RenderingRegistryTest, RendersTableEntriesWithoutTextAreSkipped)
{
    TemporaryRegistry temporary;
    WriteRendersTable({{"output", "default", "default", "shown"}});
    RegistryKey datatype;
    ASSERT_EQ(Registry::Process()
                  .root(RegistryRoot::LocalMachine)
                  .create(std::string(RenderingRegistry::kRendersTableKey) + "\\output\\default\\int" + kXsd,
                          &datatype),
              S_OK);
    // A DWORD default value is not renderer text, and the date key is given no default value at
    // all; both are skipped without spoiling the string entry.
    ASSERT_EQ(datatype.setValue("", RegistryValue::Dword(5)), S_OK);
    ASSERT_EQ(Registry::Process()
                  .root(RegistryRoot::LocalMachine)
                  .create(std::string(RenderingRegistry::kRendersTableKey) + "\\output\\default\\date" + kXsd,
                          &datatype),
              S_OK);
    RenderingRegistry registry;
    registry.ReadRendersTable();
    EXPECT_EQ(RenderOf(registry, "output", ""), "shown");
    EXPECT_EQ(RenderOf(registry, "output", "int" + kXsd), "(none)");
    EXPECT_EQ(RenderOf(registry, "output", "date" + kXsd), "(none)");
}

TEST(RenderingRegistryTest, NoRendersTableLeavesTheRegistryEmpty)
{
    TemporaryRegistry temporary;
    RenderingRegistry registry;
    registry.ReadRendersTable();
    EXPECT_EQ(registry.KeyOf("input"), RenderingRegistry::kNoKey);
    // A missing table is no failure: the read leaves no error info behind.
    EXPECT_EQ(error_info::Take(), "");
}

// Writes formcore's registry script into the process's registry.
void RegisterFormcore()
{
    // The registry script is the REGISTRY resource numbered 101 in formcore.dll; the test stops if
    // it is missing.
    auto text = module_resources::Find("formcore.dll", "REGISTRY", 101);
    ASSERT_TRUE(text);
    RegistryScript script;
    // MODULE is bound to the module name for the script's substitutions, and any parse error text
    // is printed on failure.
    ASSERT_EQ(
        RegistryScript::Parse(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()),
                              {{"MODULE", "formcore.dll"}}, &script),
        S_OK)
        << error_info::Take();
    ASSERT_EQ(script.registerIn(Registry::Process()), S_OK) << error_info::Take();
}

// The renders table formcore's registration writes gives each control the
// renderer its appearance and datatype call for.
TEST(RenderingRegistryTest, ShippedRendersTableChoosesByAppearanceAndDatatype)
{
    TemporaryRegistry temporary;
    RegisterFormcore();
    RenderingRegistry registry;
    registry.ReadRendersTable();

    struct Case {
        std::string tag;
        std::string datatype;
        std::string render;
    };
    const std::string none = "(none)";
    // Lookups take the exact datatype text: upload has a renderer only for the listed binary
    // types, and help has none at all.
    const std::vector<Case> cases{
        {"input", "boolean" + kXsd, CLSID_BooleanInput.toString()},
        {"input@full", "boolean" + kXsd, CLSID_FullInputRender.toString()},
        {"input@minimal", "boolean" + kXsd, CLSID_BooleanInput.toString()},
        {"input", "", CLSID_FullInputRender.toString()},
        {"secret", "", CLSID_FullSecretRender.toString()},
        {"output", "", CLSID_OutputRender.toString()},
        {"textarea", "", CLSID_TextAreaInput.toString()},
        {"trigger@minimal", "", CLSID_MinimalTrigger.toString()},
        {"upload", "", none},
        {"upload", "hexBinary" + kXsd, CLSID_TriggerRender.toString()},
        {"upload@minimal", "base64Binary" + kXsd, CLSID_MinimalTrigger.toString()},
        {"submit@compact", "", CLSID_TriggerRender.toString()},
        {"select1@compact", "", CLSID_CompactSelectOne.toString()},
        {"select1@full", "", CLSID_FullSelectOne.toString()},
        {"select", "", CLSID_CompactSelectMany.toString()},
        {"select@full", "", CLSID_FullSelectMany.toString()},
        {"range", "", CLSID_FullInputRender.toString()},
        {"group", "", CLSID_FullInputRender.toString()},
        {"help", "", none},
    };
    for (const Case& test : cases)
        EXPECT_EQ(RenderOf(registry, test.tag, test.datatype), test.render)
            << test.tag << " " << test.datatype;
}

// The element table formcore's registration writes names, for every
// element of the forms namespace (and the listener element), the class id
// its behaviour class registers under, with literal content where the
// element's content is a document of its own.
TEST(ElementTableTest, ShippedElementTableNamesEveryElementsClass)
{
    TemporaryRegistry temporary;
    RegisterFormcore();
    struct Row {
        std::string element;
        CLSID clsid;
        bool literalContent = false;
    };
    const std::vector<Row> rows{
        {"model", CLSID_Model},
        {"instance", CLSID_Instance, true},
        {"bind", CLSID_Bind},
        {"label", CLSID_XFormsLabel},
        {"input", CLSID_Input},
        {"message", CLSID_MessageAction},
        {"action", CLSID_ActionAction},
        {"dispatch", CLSID_DispatchAction},
        {"rebuild", CLSID_Rebuild},
        {"recalculate", CLSID_Recalculate},
        {"revalidate", CLSID_Revalidate},
        {"refresh", CLSID_Refresh},
        {"setfocus", CLSID_SetFocus},
        {"load", CLSID_Load},
        {"setvalue", CLSID_SetValue},
        {"reset", CLSID_Reset},
        {"send", CLSID_Send},
        {"toggle", CLSID_Toggle},
        {"trigger", CLSID_Trigger},
        {"output", CLSID_Output},
        {"submission", CLSID_Submission},
        {"submit", CLSID_Submit},
        {"secret", CLSID_Secret},
        {"textarea", CLSID_TextArea},
        {"upload", CLSID_Upload},
        {"filename", CLSID_Filename},
        {"mediatype", CLSID_Mediatype},
        {"hint", CLSID_Hint},
        {"alert", CLSID_Alert},
        {"help", CLSID_XFormsHelp},
        {"switch", CLSID_XFormsSwitch},
        {"case", CLSID_Case},
        {"group", CLSID_XFormsGroup},
        {"repeat", CLSID_Repeat},
        {"repeat-item", CLSID_RepeatItem},
        {"setindex", CLSID_SetIndex},
        {"insert", CLSID_Insert},
        {"delete", CLSID_Delete},
        {"item", CLSID_SelectItem},
        {"itemset", CLSID_SelectItemset},
        {"choices", CLSID_SelectChoices},
        {"select", CLSID_SelectMany},
        {"select1", CLSID_SelectOne},
        {"select-end", CLSID_SelectEnd},
        {"copy", CLSID_SelectCopy},
        {"value", CLSID_SelectValue},
        {"range", CLSID_Range},
        {"destroy", CLSID_DestroyAction},
        {"duplicate", CLSID_DuplicateAction},
        {"listener", CLSID_EventListenerElement},
        {"extension", CLSID_Extension, true},
        {"schema", CLSID_SchemaWrapper, true},
        {"fileload", CLSID_FileLoad},
        {"filesave", CLSID_FileSave},
        {"canvas", CLSID_Canvas},
        {"erdicotr", CLSID_WindowCommunication},
    };
    RegistryKey table;
    ASSERT_EQ(
        Registry::Process().root(RegistryRoot::LocalMachine).open(CElementFactory::kElementTableKey, &table),
        S_OK);
    std::vector<std::string> elements;
    ASSERT_EQ(table.enumerateSubkeys(&elements), S_OK);
    // Equal counts mean the table holds no element beyond these rows.
    EXPECT_EQ(elements.size(), rows.size());
    for (const Row& row : rows) {
        RegistryKey entry;
        RegistryValue clsid = RegistryValue::Dword(0);
        // Starts as DWORD 0 so that an absent content value compares as "no literal content".
        RegistryValue content = RegistryValue::Dword(0);
        ASSERT_EQ(table.open(row.element, &entry), S_OK) << row.element;
        ASSERT_EQ(entry.queryValue("clsid", &clsid), S_OK) << row.element;
        EXPECT_EQ(clsid.text(), row.clsid.toString()) << row.element;
        // A missing content value is allowed; its error info is taken so it cannot leak into later
        // checks.
        if (FAILED(entry.queryValue("content", &content))) error_info::Take();
        // Rows with literal content must store DWORD 1, and every other row 0 or nothing.
        EXPECT_EQ(content, RegistryValue::Dword(row.literalContent ? 1 : 0)) << row.element;
    }
}

}  // namespace
