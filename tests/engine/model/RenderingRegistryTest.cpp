#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/RendererClassIds.h"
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
    const RenderingRegistry::Rendering* rendering = registry.Find(registry.KeyOf(tag), datatype);
    return rendering ? rendering->render : "(none)";
}

// One row of a renders table written into the test's registry.
struct RenderRow {
    std::string control;
    std::string appearance;
    std::string datatypeKey;
    std::string render;
};

void WriteRendersTable(const std::vector<RenderRow>& rows)
{
    RegistryKey table;
    ASSERT_EQ(Registry::Process()
                  .root(RegistryRoot::LocalMachine)
                  .create(RenderingRegistry::kRendersTableKey, &table),
              S_OK);
    for (const RenderRow& row : rows) {
        RegistryKey datatype;
        ASSERT_EQ(table.create(row.control + "\\" + row.appearance + "\\" + row.datatypeKey, &datatype),
                  S_OK);
        ASSERT_EQ(datatype.setValue("", RegistryValue::String(row.render)), S_OK);
    }
}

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
    const std::uint32_t firstId = registry.Find(0, "")->id;

    registry.Insert("input", "", "kept out", true);
    EXPECT_EQ(registry.Find(0, "")->render, "first");
    EXPECT_EQ(registry.Find(0, "")->id, firstId);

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
    EXPECT_EQ(registry.Find(key, "boolean"), nullptr);
    EXPECT_EQ(registry.Find(key, "Boolean" + kXsd), nullptr);
    EXPECT_EQ(registry.Find(key, "string" + kXsd), nullptr);
}

TEST(RenderingRegistryTest, ScriptLibrariesKeepOrderOfFirstMentionAndStylesheetsAreSorted)
{
    RenderingRegistry registry;
    for (const char* uri : {"z.js", "a.js", "z.js", "m.js", "a.js"}) registry.AddScriptLibrary(uri);
    for (const char* uri : {"z.css", "a.css", "z.css", "B.css"}) registry.AddStylesheet(uri);
    EXPECT_EQ(registry.scriptLibraries(), (std::vector<std::string>{"z.js", "a.js", "m.js"}));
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
    const std::vector<RenderRow> explicitFirst{defaultFirst[2], defaultFirst[0], defaultFirst[1]};
    for (const auto& rows : {defaultFirst, explicitFirst}) {
        TemporaryRegistry temporary;
        WriteRendersTable(rows);
        RenderingRegistry registry;
        registry.ReadRendersTable();
        EXPECT_EQ(RenderOf(registry, "input", ""), "any");
        EXPECT_EQ(RenderOf(registry, "input", "boolean" + kXsd), "check box");
        EXPECT_EQ(RenderOf(registry, "input@full", "boolean" + kXsd), "full boolean");
        EXPECT_EQ(RenderOf(registry, "input@full", ""), "any");
        EXPECT_EQ(RenderOf(registry, "input@minimal", "boolean" + kXsd), "check box");
        EXPECT_EQ(RenderOf(registry, "input@compact", "boolean" + kXsd), "check box");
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
    EXPECT_EQ(error_info::Take(), "");
}

// The renders table formcore's registration writes gives each control the
// renderer its appearance and datatype call for.
TEST(RenderingRegistryTest, ShippedRendersTableChoosesByAppearanceAndDatatype)
{
    TemporaryRegistry temporary;
    auto text = module_resources::Find("formcore.dll", "REGISTRY", 101);
    ASSERT_TRUE(text);
    RegistryScript script;
    ASSERT_EQ(
        RegistryScript::Parse(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()),
                              {{"MODULE", "formcore.dll"}}, &script),
        S_OK)
        << error_info::Take();
    ASSERT_EQ(script.registerIn(Registry::Process()), S_OK) << error_info::Take();
    RenderingRegistry registry;
    registry.ReadRendersTable();

    struct Case {
        std::string tag;
        std::string datatype;
        std::string render;
    };
    const std::string none = "(none)";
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

}  // namespace
