/*
 * Tests for registry scripts, which are parsed with `%NAME%` substitutions, then registered into
 * or unregistered from a `Registry`. Registering must create every key and value the script names.
 * Unregistering removes them again, except for keys marked `keep`, and leaves other entries alone,
 * and both operations may be repeated without further change. Parse errors must return
 * `REGISTRY_E_BADSCRIPT` with a line-numbered description, and a failed parse must leave the
 * target script unchanged. The results are compared through `RegistryDump` text.
 */
#include <gtest/gtest.h>

#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryResults.h"
#include "platform/os/registry/RegistryScript.h"
#include "tests/platform/os/registry/RegistryDump.h"
#include "tests/platform/os/registry/TemporaryRegistry.h"

namespace {

// Keys shared with others (kept), keys of the script's own, every kind of
// value, quoted names and substitutions.
const char* const kScript = R"(
# A sample library's classes.
HKCR
{
    keep CLSID
    {
        {8A2B0001-0000-4000-8000-000000000001} = s 'Sample Class'
        {
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            ProgID = s 'vq.Sample.1'
        }
    }
    vq.Sample.1 = s 'Sample Class'
    {
        CLSID = s '{8A2B0001-0000-4000-8000-000000000001}'
    }
}
HKLM
{
    keep Software
    {
        keep 'Tarvik Shared'
        {
            'Sample ''quoted'' key'
            {
                val Count = d 0x2A
                val Largest = d 4294967295
                val Home = e '%%HOME%%/sample'
                val '' = s 'default through val'
            }
        }
    }
}
)";

// Every parse here uses this table, so `%MODULE%` resolves and any other name, such as `%NOPE%`,
// is an error; a doubled `%%` in the script stands for one literal `%`.
const RegistrySubstitutions kSubstitutions{{"MODULE", "/opt/vq/libsample.so"}};

// A failed parse is recorded and its description is appended, but the (possibly empty) script is
// still returned.
RegistryScript Parsed(const char* text)
{
    RegistryScript script;
    EXPECT_EQ(RegistryScript::Parse(text, kSubstitutions, &script), S_OK) << error_info::Take();
    return script;
}

// Entries of other products, some under the keys the script shares.
void AddOthers(Registry& registry)
{
    // The results here are not checked. `SOFTWARE` is written in upper case, so after registering,
    // the dump keeps that stored case. `vq.Sample.1` is one of the script's own keys, and it gets
    // a foreign `Owner` value here.
    RegistryKey key;
    registry.root(RegistryRoot::ClassesRoot).create("CLSID\\{OTHER}\\InprocServer32", &key);
    key.setValue("", RegistryValue::String("/opt/other/libother.so"));
    registry.root(RegistryRoot::ClassesRoot).create("vq.Sample.1", &key);
    key.setValue("Owner", RegistryValue::String("another product"));
    registry.root(RegistryRoot::LocalMachine).create("SOFTWARE\\Tarvik Shared\\Other", &key);
    key.setValue("Version", RegistryValue::Dword(3));
}

// The dump shows the script's rules. Doubled quotes in a name become one quote, `0x2A` is read as
// hex and stored as 42, `val ''` sets the default value (shown as `@`), `%%HOME%%` is stored as
// `%HOME%`, and `%MODULE%` is replaced by its substitution.
TEST(RegistryScript, RegisteringEntersEveryKeyAndValue)
{
    TemporaryRegistry temporary;
    Registry registry(temporary.file());
    EXPECT_EQ(Parsed(kScript).registerIn(registry), S_OK);
    EXPECT_EQ(
        RegistryDump(registry),
        "HKEY_LOCAL_MACHINE\n"
        "HKEY_LOCAL_MACHINE\\Software\n"
        "HKEY_LOCAL_MACHINE\\Software\\Tarvik Shared\n"
        "HKEY_LOCAL_MACHINE\\Software\\Tarvik Shared\\Sample 'quoted' key\n"
        "HKEY_LOCAL_MACHINE\\Software\\Tarvik Shared\\Sample 'quoted' key Count = REG_DWORD 42\n"
        "HKEY_LOCAL_MACHINE\\Software\\Tarvik Shared\\Sample 'quoted' key Largest = REG_DWORD 4294967295\n"
        "HKEY_LOCAL_MACHINE\\Software\\Tarvik Shared\\Sample 'quoted' key Home = REG_EXPAND_SZ "
        "%HOME%/sample\n"
        "HKEY_LOCAL_MACHINE\\Software\\Tarvik Shared\\Sample 'quoted' key @ = REG_SZ default through val\n"
        "HKEY_CURRENT_USER\n"
        "HKEY_CLASSES_ROOT\n"
        "HKEY_CLASSES_ROOT\\CLSID\n"
        "HKEY_CLASSES_ROOT\\CLSID\\{8A2B0001-0000-4000-8000-000000000001}\n"
        "HKEY_CLASSES_ROOT\\CLSID\\{8A2B0001-0000-4000-8000-000000000001} @ = REG_SZ Sample Class\n"
        "HKEY_CLASSES_ROOT\\CLSID\\{8A2B0001-0000-4000-8000-000000000001}\\InprocServer32\n"
        "HKEY_CLASSES_ROOT\\CLSID\\{8A2B0001-0000-4000-8000-000000000001}\\InprocServer32 @ = REG_SZ "
        "/opt/vq/libsample.so\n"
        "HKEY_CLASSES_ROOT\\CLSID\\{8A2B0001-0000-4000-8000-000000000001}\\InprocServer32 ThreadingModel = "
        "REG_SZ Apartment\n"
        "HKEY_CLASSES_ROOT\\CLSID\\{8A2B0001-0000-4000-8000-000000000001}\\ProgID\n"
        "HKEY_CLASSES_ROOT\\CLSID\\{8A2B0001-0000-4000-8000-000000000001}\\ProgID @ = REG_SZ vq.Sample.1\n"
        "HKEY_CLASSES_ROOT\\vq.Sample.1\n"
        "HKEY_CLASSES_ROOT\\vq.Sample.1 @ = REG_SZ Sample Class\n"
        "HKEY_CLASSES_ROOT\\vq.Sample.1\\CLSID\n"
        "HKEY_CLASSES_ROOT\\vq.Sample.1\\CLSID @ = REG_SZ {8A2B0001-0000-4000-8000-000000000001}\n");
}

TEST(RegistryScript, RegisteringThenUnregisteringLeavesTheRegistryAsItWas)
{
    TemporaryRegistry temporary;
    Registry registry(temporary.file());
    AddOthers(registry);
    const std::string before = RegistryDump(registry);
    RegistryScript script = Parsed(kScript);

    EXPECT_EQ(script.registerIn(registry), S_OK);
    EXPECT_NE(RegistryDump(registry), before);
    // A second registration must succeed and still leave a state that unregistering restores to
    // `before`.
    EXPECT_EQ(script.registerIn(registry), S_OK) << "registering again changes nothing more";
    EXPECT_EQ(script.unregisterFrom(registry), S_OK);
    // `vq.Sample.1`, which holds the foreign `Owner` value, is expected back with that value, and
    // the other products' entries under the kept keys remain.
    EXPECT_EQ(RegistryDump(registry), before);
    Registry fromFile(temporary.file());
    // A fresh load confirms that the file, not only the in-memory registry, is back to the
    // original state.
    EXPECT_EQ(RegistryDump(fromFile), before);
}

TEST(RegistryScript, UnregisteringKeepsOnlyTheKeptKeys)
{
    TemporaryRegistry temporary;
    Registry registry(temporary.file());
    RegistryScript script = Parsed(kScript);
    EXPECT_EQ(script.registerIn(registry), S_OK);
    EXPECT_EQ(script.unregisterFrom(registry), S_OK);
    // Only the keys marked `keep` and the three roots survive; the script's own keys are gone.
    const std::string keptOnly =
        "HKEY_LOCAL_MACHINE\nHKEY_LOCAL_MACHINE\\Software\nHKEY_LOCAL_MACHINE\\Software\\Tarvik Shared\n"
        "HKEY_CURRENT_USER\nHKEY_CLASSES_ROOT\nHKEY_CLASSES_ROOT\\CLSID\n";
    EXPECT_EQ(RegistryDump(registry), keptOnly);
    EXPECT_EQ(script.unregisterFrom(registry), S_OK) << "unregistering again is harmless";
    EXPECT_EQ(RegistryDump(registry), keptOnly);
}

TEST(RegistryScript, UnregisteringWhatWasNeverRegisteredWritesNothing)
{
    TemporaryRegistry temporary;
    Registry registry(temporary.file());
    EXPECT_EQ(Parsed(kScript).unregisterFrom(registry), S_OK);
    // `Peek` reads without consuming, and an empty result means unregistering left no failure
    // description behind.
    EXPECT_EQ(error_info::Peek(), "");
    EXPECT_EQ(temporary.entries(), std::vector<std::string>{});
}

TEST(RegistryScript, MistakesNameTheirLine)
{
    const struct {
        const char* script;
        std::string problem;
    } cases[]{
        {"HKEY_USERS\n{\n}", "line 1: expected a root (HKLM, HKCU or HKCR), found \"HKEY_USERS\""},
        {"HKCR\nCLSID\n", "line 2: expected { after the root, found \"CLSID\""},
        {"HKCR\n{\n  Key\n  {\n", "line 5: a { is not closed"},
        {"HKCR {\n  Key = s 'not closed\n}", "line 2: a quote is not closed"},
        {"HKCR {\n  Key = x 'text'\n}",
         "line 2: expected a value (s 'TEXT', e 'TEXT' or d NUMBER), found \"x\""},
        {"HKCR {\n  Key = s text\n}", "line 2: expected a quoted string, found \"text\""},
        {"HKCR {\n  Key = d twelve\n}", "line 2: expected a 32-bit number, found \"twelve\""},
        {"HKCR {\n  Key = d 4294967296\n}", "line 2: expected a 32-bit number, found \"4294967296\""},
        {"HKCR {\n  Key = d }", "line 2: expected a number, found \"}\""},
        {"HKCR {\n  'Software\\Vendor'\n}", "line 2: a key cannot be named \"Software\\Vendor\""},
        {"HKCR {\n  Key = s '%NOPE%'\n}", "line 2: nothing stands for %NOPE%"},
        {"HKCR {\n  Key = s '100%'\n}", "line 2: a % has no closing % in \"100%\""},
        {"HKCR {\n  Key {\n    val Name s 'x'\n  }\n}",
         "line 3: expected = after the value's name, found \"s\""},
        {"HKCR {\n  Key {\n    val = s 'x'\n  }\n}", "line 3: expected a name, found \"=\""},
        {"HKCR {\n  keep\n}", "line 3: expected a name, found \"}\""},
    };
    for (const auto& test : cases) {
        RegistryScript script;
        EXPECT_EQ(RegistryScript::Parse(test.script, kSubstitutions, &script), REGISTRY_E_BADSCRIPT)
            << test.script;
        std::string description = error_info::Take();
        // `find` is used because the description may carry more text around the expected phrase.
        EXPECT_NE(description.find("Registry script " + test.problem), std::string::npos) << description;
    }
}

// Parsing into an existing script that fails must keep its previous content, so registering
// afterwards writes only `Kept`.
TEST(RegistryScript, AFailedParseLeavesTheScriptAsItWas)
{
    TemporaryRegistry temporary;
    Registry registry(temporary.file());
    RegistryScript script = Parsed("HKCU { Kept = s 'yes' }");
    EXPECT_EQ(RegistryScript::Parse("HKCU { Broken = ", kSubstitutions, &script), REGISTRY_E_BADSCRIPT);
    EXPECT_EQ(script.registerIn(registry), S_OK);
    EXPECT_EQ(RegistryDump(registry),
              "HKEY_LOCAL_MACHINE\nHKEY_CURRENT_USER\nHKEY_CURRENT_USER\\Kept\n"
              "HKEY_CURRENT_USER\\Kept @ = REG_SZ yes\nHKEY_CLASSES_ROOT\n");
}

}  // namespace
