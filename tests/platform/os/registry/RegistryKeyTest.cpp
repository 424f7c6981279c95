/*
 * Tests for registry keys kept in a temporary file. They check that every value type round-trips
 * through the file and that expandable strings expand. Names match without regard to case but keep
 * the case first written, and enumeration follows creation order. Failures return result codes
 * with descriptions, and `ParseRegistryRoot` reads root names. Most tests build a `Registry` on
 * `TemporaryRegistry::file()`, change it through `RegistryKey` handles, then load a second
 * `Registry` from the same file to check what was stored.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <optional>

#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryResults.h"
#include "tests/platform/os/registry/RegistryDump.h"
#include "tests/platform/os/registry/TemporaryRegistry.h"

namespace {

// Uses `EXPECT` rather than `ASSERT`, so a failed create is recorded and an unopened key is
// returned; later calls on that key then fail their own expectations. `error_info::Take()` in the
// streamed message runs only when the expectation fails, so on success any pending description is
// left in place.
RegistryKey Create(Registry& registry, RegistryRoot root, const std::string& path)
{
    RegistryKey key;
    EXPECT_EQ(registry.root(root).create(path, &key), S_OK) << error_info::Take();
    return key;
}

RegistryKey Open(Registry& registry, RegistryRoot root, const std::string& path)
{
    RegistryKey key;
    EXPECT_EQ(registry.root(root).open(path, &key), S_OK) << error_info::Take();
    return key;
}

// The names come back in enumeration order; on failure the expectation is recorded and whatever
// was gathered, possibly nothing, is returned.
std::vector<std::string> SubkeysOf(const RegistryKey& key)
{
    std::vector<std::string> names;
    EXPECT_EQ(key.enumerateSubkeys(&names), S_OK);
    return names;
}

// Keeps only the names, in enumeration order; the default value appears as an empty string.
std::vector<std::string> ValueNamesOf(const RegistryKey& key)
{
    std::vector<RegistryNamedValue> values;
    EXPECT_EQ(key.enumerateValues(&values), S_OK);
    std::vector<std::string> names;
    for (const auto& value : values) names.push_back(value.name);
    return names;
}

TEST(RegistryValues, EveryTypeRoundTripsThroughTheFile)
{
    // The cases cover the default value (empty name), an empty string, escape and control
    // characters, non-ASCII bytes, an expandable string, and `DWORD`s at 0 and at the 32-bit
    // maximum. Some names look like file markers (`@`, quotes with a backslash, a bracketed key
    // header), and each must read back as written, so `@` stays distinct from the default value.
    const std::vector<RegistryNamedValue> cases{
        {"", RegistryValue::String("the default value")},
        {"Plain", RegistryValue::String("Apartment")},
        {"Empty", RegistryValue::String("")},
        {"Escapes",
         RegistryValue::String("quote \" backslash \\ newline \n tab \t return \r bell \a del \x7f")},
        {"Unicode", RegistryValue::String("Gr\xc3\xbc\xc3\x9f"
                                          "e \xe2\x82\xac")},
        {"Expand", RegistryValue::ExpandString("%HOME%/.vqforms")},
        {"Zero", RegistryValue::Dword(0)},
        {"Answer", RegistryValue::Dword(42)},
        {"Largest", RegistryValue::Dword(0xffffffffu)},
        {"@", RegistryValue::String("a value named @ is not the default")},
        {"name with \"quotes\" and \\", RegistryValue::Dword(7)},
        {"[not a key]", RegistryValue::String("[HKEY_CURRENT_USER\\fake]")},
    };
    // The writer lives in its own block and is gone before the reader loads the file, so every
    // value checked below must come from the file, not from the writer's memory.
    TemporaryRegistry temporary;
    {
        Registry writer(temporary.file());
        RegistryKey key = Create(writer, RegistryRoot::CurrentUser, "Software\\vqforms tests");
        for (const auto& value : cases) EXPECT_EQ(key.setValue(value.name, value.value), S_OK);
    }
    Registry reader(temporary.file());
    EXPECT_EQ(reader.damage(), "");
    RegistryKey key = Open(reader, RegistryRoot::CurrentUser, "Software\\vqforms tests");
    for (const auto& expected : cases) {
        // Seeded with a `DWORD` so that a query which leaves the output untouched fails the
        // equality check; only the `Zero` case would hide such a miss.
        RegistryValue value = RegistryValue::Dword(0);
        EXPECT_EQ(key.queryValue(expected.name, &value), S_OK) << expected.name;
        EXPECT_EQ(value, expected.value) << expected.name;
    }
    // Enumeration must return exactly the cases, in the order they were set, with the default
    // value first because it was set first.
    std::vector<RegistryNamedValue> values;
    EXPECT_EQ(key.enumerateValues(&values), S_OK);
    EXPECT_EQ(values, cases);
}

TEST(RegistryValues, ExpandStringsTakeEnvironmentVariables)
{
    // The third argument 1 overwrites any existing value, and the `unsetenv` makes sure the
    // "unset" case really is unset.
    setenv("VQ_REGISTRY_TEST_FOLDER", "/opt/vq", 1);
    unsetenv("VQ_REGISTRY_TEST_UNSET");
    // An unset variable, a lone or doubled `%`, and a trailing `%` all stay as written, and a
    // plain `String` is never expanded. In `"100% of %VQ_REGISTRY_TEST_FOLDER%"` the span `"% of
    // %"` is not a set variable and stays literal, yet the variable after it is still expected to
    // become `/opt/vq`.
    const struct {
        RegistryValue value;
        std::string expanded;
    } cases[]{
        {RegistryValue::ExpandString("%VQ_REGISTRY_TEST_FOLDER%/lib"), "/opt/vq/lib"},
        {RegistryValue::ExpandString("a%VQ_REGISTRY_TEST_FOLDER%b%VQ_REGISTRY_TEST_FOLDER%"),
         "a/opt/vqb/opt/vq"},
        {RegistryValue::ExpandString("%VQ_REGISTRY_TEST_UNSET%/lib"), "%VQ_REGISTRY_TEST_UNSET%/lib"},
        {RegistryValue::ExpandString("100% of %VQ_REGISTRY_TEST_FOLDER%"), "100% of /opt/vq"},
        {RegistryValue::ExpandString("%%"), "%%"},
        {RegistryValue::ExpandString("50%"), "50%"},
        {RegistryValue::String("%VQ_REGISTRY_TEST_FOLDER%"), "%VQ_REGISTRY_TEST_FOLDER%"},
    };
    // On a mismatch the message shows the unexpanded text, which identifies the case.
    for (const auto& test : cases) EXPECT_EQ(test.value.expandedText(), test.expanded) << test.value.text();
}

TEST(RegistryNames, MatchWithoutCaseAndKeepTheCaseFirstWritten)
{
    TemporaryRegistry temporary;
    Registry registry(temporary.file());
    // The first write fixes the stored case as `SOFTWARE\Tarvik\XForms` and `InstallDir`.
    RegistryKey written = Create(registry, RegistryRoot::LocalMachine, "SOFTWARE\\Tarvik\\XForms");
    EXPECT_EQ(written.setValue("InstallDir", RegistryValue::String("/opt")), S_OK);

    // Opening with different case finds the same key, and `path()` reports the stored case, not
    // the case of the request.
    RegistryKey read = Open(registry, RegistryRoot::LocalMachine, "Software\\tarvik\\xforms");
    EXPECT_EQ(read.path(), "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarvik\\XForms");
    RegistryValue value = RegistryValue::Dword(0);
    EXPECT_EQ(read.queryValue("INSTALLDIR", &value), S_OK);
    EXPECT_EQ(value, RegistryValue::String("/opt"));

    EXPECT_EQ(read.setValue("installdir", RegistryValue::String("/usr")), S_OK);
    // Creating through a differently cased path reuses the existing keys; only `Extra` is new, and
    // the path reflects the stored case.
    RegistryKey again = Create(registry, RegistryRoot::LocalMachine, "software\\TARVIK\\XFORMS\\Extra");
    EXPECT_EQ(again.path(), "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarvik\\XForms\\Extra");

    Registry reloaded(temporary.file());
    RegistryKey reloadedKey = Open(reloaded, RegistryRoot::LocalMachine, "software\\tarvik\\xforms");
    EXPECT_EQ(ValueNamesOf(reloadedKey), std::vector<std::string>{"InstallDir"});
    EXPECT_EQ(reloadedKey.queryValue("InstallDir", &value), S_OK);
    EXPECT_EQ(value, RegistryValue::String("/usr"));
    // Exactly one subkey under the root shows that the differently cased creates made no duplicate
    // `software` key.
    EXPECT_EQ(SubkeysOf(reloaded.root(RegistryRoot::LocalMachine)), std::vector<std::string>{"SOFTWARE"});
}

// Subkeys and values are listed in the order they were created, not sorted. A name that differs
// only in case reopens the earlier entry, and a deleted-then-set value moves to the end.
TEST(RegistryEnumeration, FollowsTheOrderOfCreation)
{
    TemporaryRegistry temporary;
    Registry registry(temporary.file());
    RegistryKey parent = Create(registry, RegistryRoot::CurrentUser, "Order");
    // `B` matches the existing `b`, so only three subkeys exist: `b`, `A`, `c`.
    for (const char* name : {"b", "A", "c", "B"})
        Create(registry, RegistryRoot::CurrentUser, std::string("Order\\") + name);
    // `Z` overwrites `z`, so five calls leave four values before the delete of `y`.
    for (const char* name : {"z", "y", "", "x", "Z"})
        EXPECT_EQ(parent.setValue(name, RegistryValue::Dword(1)), S_OK);
    // Deleting `y` and setting it again places it last: `z`, `""`, `x`, `y`.
    EXPECT_EQ(parent.deleteValue("y"), S_OK);
    EXPECT_EQ(parent.setValue("y", RegistryValue::Dword(2)), S_OK);

    const std::vector<std::string> subkeys{"b", "A", "c"};
    const std::vector<std::string> values{"z", "", "x", "y"};
    EXPECT_EQ(SubkeysOf(parent), subkeys);
    EXPECT_EQ(ValueNamesOf(parent), values);
    Registry reloaded(temporary.file());
    RegistryKey reloadedParent = Open(reloaded, RegistryRoot::CurrentUser, "Order");
    EXPECT_EQ(SubkeysOf(reloadedParent), subkeys);
    EXPECT_EQ(ValueNamesOf(reloadedParent), values);
}

// Each operation on something absent returns `REGISTRY_E_NOTFOUND`, and its description names the
// first missing key along the path. `"{none}\InprocServer32"` reports `{none}`, and `"a\b"`
// reports `a`. The default value is described as "default value" rather than by an empty quoted
// name.
TEST(RegistryKeys, WhatIsMissingIsNotFoundAndNamed)
{
    TemporaryRegistry temporary;
    Registry registry(temporary.file());
    RegistryKey key = Create(registry, RegistryRoot::ClassesRoot, "CLSID");
    RegistryKey opened;
    RegistryValue value = RegistryValue::Dword(0);
    const struct {
        const char* what;
        std::function<HRESULT()> action;
        std::string description;
    } cases[]{
        {"open", [&] { return key.open("{none}\\InprocServer32", &opened); },
         "No key HKEY_CLASSES_ROOT\\CLSID\\{none}"},
        {"query", [&] { return key.queryValue("ThreadingModel", &value); },
         "No value \"ThreadingModel\" in HKEY_CLASSES_ROOT\\CLSID"},
        {"query default", [&] { return key.queryValue("", &value); },
         "No default value in HKEY_CLASSES_ROOT\\CLSID"},
        {"delete value", [&] { return key.deleteValue("Gone"); },
         "No value \"Gone\" in HKEY_CLASSES_ROOT\\CLSID"},
        {"delete key", [&] { return key.deleteSubtree("{none}"); },
         "No key HKEY_CLASSES_ROOT\\CLSID\\{none}"},
        {"delete below", [&] { return key.deleteSubtree("a\\b"); }, "No key HKEY_CLASSES_ROOT\\CLSID\\a"},
    };
    for (const auto& test : cases) {
        // `Take` consumes the description, so each case checks only its own message.
        EXPECT_EQ(test.action(), REGISTRY_E_NOTFOUND) << test.what;
        EXPECT_EQ(error_info::Take(), test.description) << test.what;
    }
    // The failed open must leave the output key unopened.
    EXPECT_FALSE(opened.isOpen());
}

TEST(RegistryKeys, DeletingASubtreeTakesEverythingUnderItAndItsHandlesFail)
{
    TemporaryRegistry temporary;
    Registry registry(temporary.file());
    RegistryKey inner = Create(registry, RegistryRoot::CurrentUser, "Outer\\Middle\\Inner");
    EXPECT_EQ(inner.setValue("v", RegistryValue::Dword(1)), S_OK);
    RegistryKey middle = Open(registry, RegistryRoot::CurrentUser, "Outer\\Middle");
    Create(registry, RegistryRoot::CurrentUser, "Outer\\Sibling");

    // The path is given in lower case; deletion removes `Middle`, its subkey `Inner` and `Inner`'s
    // value, but not the sibling.
    EXPECT_EQ(registry.root(RegistryRoot::CurrentUser).deleteSubtree("outer\\middle"), S_OK);

    RegistryValue value = RegistryValue::Dword(0);
    // Handles opened before the deletion now fail with `REGISTRY_E_KEYDELETED`, both for reads and
    // for writes.
    EXPECT_EQ(inner.queryValue("v", &value), REGISTRY_E_KEYDELETED);
    EXPECT_EQ(error_info::Take(), "The key HKEY_CURRENT_USER\\Outer\\Middle\\Inner was deleted");
    EXPECT_EQ(middle.setValue("w", RegistryValue::Dword(2)), REGISTRY_E_KEYDELETED);
    RegistryKey reopened;
    EXPECT_EQ(registry.root(RegistryRoot::CurrentUser).open("Outer\\Middle", &reopened), REGISTRY_E_NOTFOUND);
    Registry reloaded(temporary.file());
    // The dump lists all three roots even when they hold no keys, and after the reload only
    // `Outer` and `Sibling` remain under the current-user root.
    EXPECT_EQ(RegistryDump(reloaded),
              "HKEY_LOCAL_MACHINE\nHKEY_CURRENT_USER\nHKEY_CURRENT_USER\\Outer\n"
              "HKEY_CURRENT_USER\\Outer\\Sibling\nHKEY_CLASSES_ROOT\n");
}

// Each case must return `E_INVALIDARG` with a non-empty description. The cases are control
// characters (newline, tab) in key names, a subtree path made only of separators, and reads or
// writes through a default-constructed key.
TEST(RegistryKeys, RefuseWhatAKeyCannotBe)
{
    TemporaryRegistry temporary;
    Registry registry(temporary.file());
    RegistryKey root = registry.root(RegistryRoot::CurrentUser);
    RegistryKey created;
    RegistryKey closed;
    RegistryValue value = RegistryValue::Dword(0);
    const struct {
        const char* what;
        std::function<HRESULT()> action;
    } cases[]{
        {"a control character in a key name", [&] { return root.create("Good\\Bad\nName", &created); }},
        {"a tab in a key name", [&] { return root.create("Tab\there", &created); }},
        {"deleting no subkey", [&] { return root.deleteSubtree("\\\\"); }},
        {"a key that is not open", [&] { return closed.queryValue("", &value); }},
        {"setting through a key that is not open", [&] { return closed.setValue("", value); }},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(test.action(), E_INVALIDARG) << test.what;
        EXPECT_NE(error_info::Take(), "") << test.what;
    }
    EXPECT_FALSE(created.isOpen());
    // The temporary location must hold no entries, so rejected calls write nothing.
    EXPECT_EQ(temporary.entries(), std::vector<std::string>{});
}

// Full and short root names are accepted in any case; `HKEY_USERS`, the empty string and a root
// followed by a path all give no root.
TEST(RegistryRoots, AreNamedInFullOrShortInAnyCase)
{
    const struct {
        const char* name;
        std::optional<RegistryRoot> root;
    } cases[]{
        {"HKEY_LOCAL_MACHINE", RegistryRoot::LocalMachine},
        {"HKLM", RegistryRoot::LocalMachine},
        {"hkey_current_user", RegistryRoot::CurrentUser},
        {"hkcu", RegistryRoot::CurrentUser},
        {"HKEY_CLASSES_ROOT", RegistryRoot::ClassesRoot},
        {"HkCr", RegistryRoot::ClassesRoot},
        {"HKEY_USERS", std::nullopt},
        {"", std::nullopt},
        {"HKCR\\CLSID", std::nullopt},
    };
    for (const auto& test : cases) EXPECT_EQ(ParseRegistryRoot(test.name), test.root) << test.name;
}

}  // namespace
