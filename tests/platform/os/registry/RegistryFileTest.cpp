/*
 * Tests of the file behind Registry: reading, writing, damage reports, depth limits, concurrent
 * writers, and the choice of default path. Each test makes its own TemporaryRegistry, then checks
 * RegistryDump output, the files in the folder, returned HRESULTs, and the text from
 * error_info::Take. Several Registry objects on one file act as separate processes: each has its
 * own keys in memory and shares only the file and its lock file.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryResults.h"
#include "platform/os/registry/RegistryTextFormat.h"
#include "tests/platform/os/registry/RegistryDump.h"
#include "tests/platform/os/registry/TemporaryRegistry.h"

namespace {

// RegistryDump of a registry without keys: just the three roots in enumeration order.
const std::string kEmptyDump = "HKEY_LOCAL_MACHINE\nHKEY_CURRENT_USER\nHKEY_CLASSES_ROOT\n";

TEST(RegistryFile, AMissingFileIsAnEmptyRegistryAndReadingCreatesNothing)
{
    TemporaryRegistry temporary;
    Registry registry(temporary.folder() + "/not/yet/registry");
    EXPECT_EQ(registry.damage(), "");
    EXPECT_EQ(RegistryDump(registry), kEmptyDump);
    // entries() lists the temporary folder, so an empty list shows that no folder or file was
    // made.
    EXPECT_EQ(temporary.entries(), std::vector<std::string>{});
}

TEST(RegistryFile, IsWholeAfterEachChangeAndNoTemporaryFileStays)
{
    TemporaryRegistry temporary;
    Registry registry(temporary.folder() + "/vqforms/registry");
    RegistryKey root = registry.root(RegistryRoot::ClassesRoot);
    RegistryKey key;
    // Every step is followed by the checks below, so each single change must leave a complete
    // file. Read back, it must give the same dump, and only registry and registry.lock may be
    // present, with no leftover temporary file.
    const std::vector<std::function<HRESULT()>> changes{
        [&] { return root.create("CLSID\\{0001}\\InprocServer32", &key); },
        [&] { return key.setValue("", RegistryValue::String("/usr/lib/libformcore.so")); },
        [&] { return key.setValue("ThreadingModel", RegistryValue::String("Apartment")); },
        [&] { return key.setValue("Flags", RegistryValue::Dword(3)); },
        [&] { return key.setValue("Flags", RegistryValue::Dword(4)); },
        [&] { return key.deleteValue("ThreadingModel"); },
        [&] { return root.create("vq.Sample\\CLSID", &key); },
        [&] { return root.deleteSubtree("CLSID\\{0001}"); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i](), S_OK) << "change " << i;
        // Only the folder the first change had to create is present.
        EXPECT_EQ(temporary.entries(), std::vector<std::string>{"vqforms"}) << "change " << i;
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(temporary.folder() + "/vqforms"))
            files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"registry", "registry.lock"})) << "change " << i;
        // A fresh Registry reads the file as another process would.
        Registry fromFile(temporary.folder() + "/vqforms/registry");
        EXPECT_EQ(fromFile.damage(), "") << "change " << i;
        EXPECT_EQ(RegistryDump(fromFile), RegistryDump(registry)) << "change " << i;
    }
}

TEST(RegistryFile, IsTextOneKeyALine)
{
    TemporaryRegistry temporary;
    Registry registry(temporary.file());
    RegistryKey key;
    EXPECT_EQ(registry.root(RegistryRoot::ClassesRoot).create("CLSID\\{0001}\\InprocServer32", &key), S_OK);
    EXPECT_EQ(key.setValue("", RegistryValue::String("/lib/libformcore.so")), S_OK);
    EXPECT_EQ(key.setValue("ThreadingModel", RegistryValue::String("Apartment")), S_OK);
    EXPECT_EQ(key.setValue("Path", RegistryValue::ExpandString("%HOME%")), S_OK);
    EXPECT_EQ(key.setValue("Flags", RegistryValue::Dword(3)), S_OK);
    EXPECT_EQ(registry.root(RegistryRoot::LocalMachine).setValue("Top", RegistryValue::Dword(1)), S_OK);
    // The file opens with a comment line, then each key as a bracketed line after a blank line,
    // with its values below it. Intermediate keys get lines even without values, while a root gets
    // one only when it holds a value. The default value is written as @, strings are quoted, and
    // dwords are decimal.
    EXPECT_EQ(temporary.read(),
              "# vqforms registry: one [key] line for each key, then its values.\n"
              "\n[HKEY_LOCAL_MACHINE]\n"
              "\"Top\" = REG_DWORD 1\n"
              "\n[HKEY_CLASSES_ROOT\\CLSID]\n"
              "\n[HKEY_CLASSES_ROOT\\CLSID\\{0001}]\n"
              "\n[HKEY_CLASSES_ROOT\\CLSID\\{0001}\\InprocServer32]\n"
              "@ = REG_SZ \"/lib/libformcore.so\"\n"
              "\"ThreadingModel\" = REG_SZ \"Apartment\"\n"
              "\"Path\" = REG_EXPAND_SZ \"%HOME%\"\n"
              "\"Flags\" = REG_DWORD 3\n");
}

TEST(RegistryFile, DamagedLinesAreNamedAndEverythingElseIsKept)
{
    // HKCU is accepted in the file as a short form of HKEY_CURRENT_USER.
    const std::string good = "[HKCU\\Good]\n\"kept\" = REG_DWORD 1\n";
    const std::string goodDump = "HKEY_CURRENT_USER\\Good\nHKEY_CURRENT_USER\\Good kept = REG_DWORD 1\n";
    const struct {
        std::string text;
        std::string problem;
        std::string dump;  // besides the good key
    } cases[]{
        {"[HKEY_USERS\\x]\n\"lost\" = REG_SZ \"a\"\n" + good,
         "line 1: unknown root \"HKEY_USERS\" (and 1 more unreadable lines)", ""},
        {"\"orphan\" = REG_SZ \"a\"\n" + good, "line 1: value before any [key] line", ""},
        {good + "[HKCU\\Good\n", "line 3: a key line must end with ]", ""},
        {good + "[HKCU\\a\\\\b]\n", "line 3: a key name is empty or holds a control character", ""},
        {good + "\"x\" = REG_BINARY \"00\"\n", "line 3: expected a value", ""},
        {good + "\"x\" = REG_DWORD 4294967296\n", "line 3: unreadable data for REG_DWORD", ""},
        {good + "\"x\" = REG_DWORD -1\n", "line 3: unreadable data for REG_DWORD", ""},
        {good + "\"x\" = REG_SZ \"not closed\n", "line 3: unreadable data for REG_SZ", ""},
        {good + "\"x\" = REG_SZ \"bad \\q escape\"\n", "line 3: unreadable data for REG_SZ", ""},
        {good + "\"x\" = REG_SZ \"a\" trailing\n", "line 3: unexpected text after the value: trailing", ""},
        {good + "\"x\" REG_SZ \"a\"\n", "line 3: expected a value", ""},
        {good + "[HKCU\\Other]\n\xff\xfe\x01garbage\n\"y\" = REG_SZ \"b\"\n", "line 4: expected a value",
         "HKEY_CURRENT_USER\\Other\nHKEY_CURRENT_USER\\Other y = REG_SZ b\n"},
    };
    // Each text breaks one rule. problem is the part expected in damage(), and dump is what must
    // still be read besides the good key. Values under an unreadable key line are lost and counted
    // as further unreadable lines. After a garbage line, reading resumes with the next value line
    // under the same key. 4294967296 and -1 lie outside the 32-bit unsigned range of REG_DWORD.
    for (const auto& test : cases) {
        TemporaryRegistry temporary;
        temporary.write(test.text);
        Registry registry(temporary.file());
        EXPECT_NE(registry.damage().find(test.problem), std::string::npos) << registry.damage();
        // damage() also names the path the damaged file will be kept under, the file name plus
        // ".damaged".
        EXPECT_NE(registry.damage().find(temporary.file() + ".damaged"), std::string::npos)
            << registry.damage();
        EXPECT_EQ(RegistryDump(registry),
                  "HKEY_LOCAL_MACHINE\nHKEY_CURRENT_USER\n" + goodDump + test.dump + "HKEY_CLASSES_ROOT\n")
            << test.text;
        // Reading alone leaves the damaged file as it was.
        EXPECT_EQ(temporary.read(), test.text) << "reading changes nothing";
    }
}

TEST(RegistryFile, ADamagedFileIsKeptBesideBeforeItIsWritten)
{
    TemporaryRegistry temporary;
    const std::string damaged = "[HKCU\\Kept]\n\"v\" = REG_DWORD 1\nnot a line\n";
    // An older registry.damaged is kept, so the new copy takes the name registry.damaged.2.
    temporary.write("an older damaged copy", "registry.damaged");
    temporary.write(damaged);

    Registry registry(temporary.file());
    RegistryKey key;
    EXPECT_EQ(registry.root(RegistryRoot::CurrentUser).create("Added", &key), S_OK);
    EXPECT_EQ(key.setValue("w", RegistryValue::Dword(2)), S_OK);

    EXPECT_EQ(temporary.entries(), (std::vector<std::string>{"registry", "registry.damaged",
                                                             "registry.damaged.2", "registry.lock"}));
    EXPECT_EQ(temporary.read("registry.damaged"), "an older damaged copy");
    EXPECT_EQ(temporary.read("registry.damaged.2"), damaged);
    // The rewritten file is clean and holds both the key read from the damaged file and the one
    // added.
    Registry rewritten(temporary.file());
    EXPECT_EQ(rewritten.damage(), "");
    EXPECT_EQ(RegistryDump(rewritten),
              "HKEY_LOCAL_MACHINE\nHKEY_CURRENT_USER\nHKEY_CURRENT_USER\\Kept\n"
              "HKEY_CURRENT_USER\\Kept v = REG_DWORD 1\nHKEY_CURRENT_USER\\Added\n"
              "HKEY_CURRENT_USER\\Added w = REG_DWORD 2\nHKEY_CLASSES_ROOT\n");
}

TEST(RegistryFile, AFileThatCannotBeReadIsNeverWrittenOver)
{
    TemporaryRegistry temporary;
    temporary.write("a plain file", "file");
    std::filesystem::create_directory(temporary.folder() + "/folder");
    // A directory, and a path under a plain file, both fail to read. The registry then refuses to
    // write there with REGISTRY_E_WRITEFAULT, and the file and folder are left as they were.
    for (const std::string& path : {temporary.folder() + "/folder", temporary.folder() + "/file/registry"}) {
        Registry registry(path);
        EXPECT_NE(registry.damage().find("Cannot read " + path), std::string::npos) << registry.damage();
        EXPECT_EQ(registry.root(RegistryRoot::CurrentUser).setValue("v", RegistryValue::Dword(1)),
                  REGISTRY_E_WRITEFAULT);
        EXPECT_NE(error_info::Take().find("Not writing over the registry " + path), std::string::npos);
    }
    EXPECT_EQ(temporary.read("file"), "a plain file");
    EXPECT_TRUE(std::filesystem::is_directory(temporary.folder() + "/folder"));
    EXPECT_EQ(temporary.entries(), (std::vector<std::string>{"file", "folder"}));
}

TEST(RegistryFile, AFailedWriteIsReportedAndTheChangeStaysInMemory)
{
    TemporaryRegistry temporary;
    Registry registry(temporary.folder() + "/sub/registry");
    // The plain file is put where the folder must go after the Registry was opened, so creating
    // the folder on the first write fails.
    temporary.write("now a file where the folder would go", "sub");
    RegistryKey root = registry.root(RegistryRoot::CurrentUser);
    EXPECT_EQ(root.setValue("v", RegistryValue::Dword(1)), REGISTRY_E_WRITEFAULT);
    EXPECT_NE(error_info::Take().find("Cannot save the registry"), std::string::npos);
    RegistryValue value = RegistryValue::Dword(0);
    // The value stays in memory although saving it failed.
    EXPECT_EQ(root.queryValue("v", &value), S_OK);
    EXPECT_EQ(value, RegistryValue::Dword(1));
    EXPECT_EQ(temporary.entries(), std::vector<std::string>{"sub"});
}

TEST(RegistryFile, ReopeningClosesTheKeysOfTheFileBefore)
{
    TemporaryRegistry temporary;
    Registry registry(temporary.file());
    RegistryKey key;
    EXPECT_EQ(registry.root(RegistryRoot::CurrentUser).create("Before", &key), S_OK);
    EXPECT_EQ(registry.reopen(temporary.folder() + "/other"), S_OK);
    EXPECT_EQ(registry.filePath(), temporary.folder() + "/other");
    // A key opened before the reopen reports REGISTRY_E_KEYDELETED instead of writing into the new
    // file.
    EXPECT_EQ(key.setValue("v", RegistryValue::Dword(1)), REGISTRY_E_KEYDELETED);
    EXPECT_EQ(RegistryDump(registry), kEmptyDump);
    temporary.write("junk\n", "damaged");
    // Reopening a damaged file returns REGISTRY_E_DAMAGED and leaves the damage text in
    // error_info.
    EXPECT_EQ(registry.reopen(temporary.folder() + "/damaged"), REGISTRY_E_DAMAGED);
    EXPECT_NE(error_info::Take().find("line 1"), std::string::npos);
}

// KeyPathOfDepth(3) gives "k\k\k", and 0 gives "".
std::string KeyPathOfDepth(std::size_t depth)
{
    std::string path;
    for (std::size_t level = 0; level < depth; ++level) path += (level ? "\\k" : "k");
    return path;
}

TEST(RegistryFile, KeysNestAtMostTheMostDepthAndDeeperLinesAreDamage)
{
    const std::size_t most = RegistryTextFormat::kMostKeyDepth;
    const struct {
        std::size_t depth;
        bool read;
    } cases[]{{1, true}, {most, true}, {most + 1, false}, {200000, false}};
    for (const auto& test : cases) {
        TemporaryRegistry temporary;
        const std::string text = "[HKCU\\" + KeyPathOfDepth(test.depth) + "]\n\"v\" = REG_DWORD 1\n";
        temporary.write(text);
        Registry registry(temporary.file());
        RegistryKey key;
        HRESULT opened = registry.root(RegistryRoot::CurrentUser).open(KeyPathOfDepth(test.depth), &key);
        if (test.read) {
            EXPECT_EQ(registry.damage(), "") << test.depth;
            EXPECT_EQ(opened, S_OK) << test.depth;
        } else {
            EXPECT_NE(registry.damage().find("line 1: the key lies more than " + std::to_string(most) +
                                             " levels deep"),
                      std::string::npos)
                << registry.damage();
            EXPECT_EQ(opened, REGISTRY_E_NOTFOUND) << test.depth;
            // Takes the error text the failed open left, so it does not carry into the next case.
            error_info::Take();
        }
        // Writing keeps the damaged file beside and writes what was read.
        EXPECT_EQ(registry.root(RegistryRoot::CurrentUser).setValue("w", RegistryValue::Dword(2)), S_OK);
        Registry rewritten(temporary.file());
        EXPECT_EQ(rewritten.damage(), "") << test.depth;
        // When nothing was damaged, no copy is kept beside, and reading the missing file gives "".
        EXPECT_EQ(temporary.read("registry.damaged"), test.read ? "" : text) << test.depth;
    }
}

TEST(RegistryFile, KeysAreNotCreatedDeeperThanTheMostDepth)
{
    const std::size_t most = RegistryTextFormat::kMostKeyDepth;
    TemporaryRegistry temporary;
    Registry registry(temporary.file());
    RegistryKey root = registry.root(RegistryRoot::CurrentUser), half, key;
    // A key halfway down shows that the limit counts from the root, not from the key create is
    // called on. With a limit of 10, for example, half lies 5 deep, so 5 more levels are allowed
    // from it and 6 are not.
    ASSERT_EQ(root.create(KeyPathOfDepth(most / 2), &half), S_OK);
    const struct {
        RegistryKey* from;
        std::size_t depth;
        HRESULT result;
    } cases[]{{&root, most, S_OK},
              {&root, most + 1, E_INVALIDARG},
              {&half, most - most / 2, S_OK},
              {&half, most - most / 2 + 1, E_INVALIDARG},
              {&root, 200000, E_INVALIDARG}};
    for (const auto& test : cases) {
        EXPECT_EQ(test.from->create(KeyPathOfDepth(test.depth), &key), test.result) << test.depth;
        if (test.result == S_OK) continue;
        EXPECT_NE(error_info::Take().find("Keys lie at most " + std::to_string(most) + " levels deep"),
                  std::string::npos);
    }
    // Refused creations leave nothing partial behind: the file reads back the same as memory.
    Registry fromFile(temporary.file());
    EXPECT_EQ(fromFile.damage(), "");
    EXPECT_EQ(RegistryDump(fromFile), RegistryDump(registry));
}

// Each registry object stands for a process of its own: it has its own keys
// in memory and its own lock on the file.
TEST(RegistryFile, ChangesMadeAtOnceKeepEachOther)
{
    constexpr int kWriters = 4, kValuesEach = 25;
    TemporaryRegistry temporary;
    std::vector<std::thread> writers;
    std::vector<HRESULT> outcomes(kWriters, S_OK);
    for (int writer = 0; writer < kWriters; ++writer) {
        // Each thread opens its own Registry on the one file and writes values under its own key.
        // Every value must survive, so each save has to merge with what the other threads saved.
        writers.emplace_back([&, writer] {
            Registry registry(temporary.file());
            RegistryKey key;
            HRESULT hr =
                registry.root(RegistryRoot::ClassesRoot).create("Library" + std::to_string(writer), &key);
            for (int value = 0; value < kValuesEach && SUCCEEDED(hr); ++value)
                hr = key.setValue("v" + std::to_string(value),
                                  RegistryValue::Dword(static_cast<std::uint32_t>(value)));
            outcomes[static_cast<std::size_t>(writer)] = hr;
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(outcomes, std::vector<HRESULT>(kWriters, S_OK));
    // One fresh read must find each writer's key with all of its values.
    Registry all(temporary.file());
    EXPECT_EQ(all.damage(), "");
    for (int writer = 0; writer < kWriters; ++writer) {
        std::vector<RegistryNamedValue> values;
        RegistryKey key;
        ASSERT_EQ(all.root(RegistryRoot::ClassesRoot).open("Library" + std::to_string(writer), &key), S_OK);
        ASSERT_EQ(key.enumerateValues(&values), S_OK);
        EXPECT_EQ(values.size(), static_cast<std::size_t>(kValuesEach)) << "library " << writer;
    }
}

TEST(RegistryFile, AChangeIsMadeToWhatTheFileHoldsNow)
{
    TemporaryRegistry temporary;
    Registry first(temporary.file()), second(temporary.file());
    RegistryKey firstKey, secondKey, gone;
    ASSERT_EQ(first.root(RegistryRoot::CurrentUser).create("Shared", &firstKey), S_OK);
    ASSERT_EQ(first.root(RegistryRoot::CurrentUser).create("Gone", &gone), S_OK);
    ASSERT_EQ(second.root(RegistryRoot::CurrentUser).create("Shared", &secondKey), S_OK);
    // The second registry deletes Gone after the first created it, so the first's handle to Gone
    // is out of date.
    ASSERT_EQ(second.root(RegistryRoot::CurrentUser).deleteSubtree("Gone"), S_OK);
    const struct {
        const char* what;
        std::function<HRESULT()> change;
        HRESULT result;
    } steps[]{
        {"the first writes through a key the second also wrote",
         [&] { return firstKey.setValue("a", RegistryValue::Dword(1)); }, S_OK},
        {"the second keeps the first's value",
         [&] { return secondKey.setValue("b", RegistryValue::Dword(2)); }, S_OK},
        {"a key the other deleted is gone", [&] { return gone.setValue("c", RegistryValue::Dword(3)); },
         REGISTRY_E_KEYDELETED},
    };
    // Each change works on what the file holds now. The first's value a survives the second's
    // write of b, and a key the other registry deleted reports REGISTRY_E_KEYDELETED.
    for (const auto& step : steps) {
        EXPECT_EQ(step.change(), step.result) << step.what;
        // Takes any error text, so it does not carry into the next step.
        error_info::Take();
    }
    Registry fromFile(temporary.file());
    EXPECT_EQ(RegistryDump(fromFile),
              "HKEY_LOCAL_MACHINE\nHKEY_CURRENT_USER\nHKEY_CURRENT_USER\\Shared\n"
              "HKEY_CURRENT_USER\\Shared a = REG_DWORD 1\n"
              "HKEY_CURRENT_USER\\Shared b = REG_DWORD 2\nHKEY_CLASSES_ROOT\n");
}

TEST(RegistryFile, AFileDamagedByAnotherIsKeptBesideBeforeTheNextChange)
{
    TemporaryRegistry temporary;
    Registry registry(temporary.file());
    RegistryKey key;
    ASSERT_EQ(registry.root(RegistryRoot::CurrentUser).create("Mine", &key), S_OK);
    const std::string damaged = "[HKCU\\Theirs]\nnot a line\n";
    // Another writer replaces the file with damaged text after this registry has read it.
    temporary.write(damaged);
    EXPECT_EQ(key.setValue("v", RegistryValue::Dword(1)), REGISTRY_E_KEYDELETED)
        << "the file no longer holds it";
    error_info::Take();
    // The next successful change first keeps the damaged file as registry.damaged. It then writes
    // the readable part, the Theirs key, together with the new value.
    EXPECT_EQ(registry.root(RegistryRoot::CurrentUser).setValue("w", RegistryValue::Dword(2)), S_OK);
    EXPECT_EQ(temporary.read("registry.damaged"), damaged);
    Registry fromFile(temporary.file());
    EXPECT_EQ(RegistryDump(fromFile),
              "HKEY_LOCAL_MACHINE\nHKEY_CURRENT_USER\nHKEY_CURRENT_USER w = REG_DWORD 2\n"
              "HKEY_CURRENT_USER\\Theirs\nHKEY_CLASSES_ROOT\n");
}

// Sets or clears environment variables for the life of the object.
class ScopedEnvironment {
public:
    void set(const char* name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name);
        // getenv's pointer may not stay valid after a later setenv, so the old value is copied
        // into a string at once.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        Apply(name, value);
    }
    ~ScopedEnvironment()
    {
        // Restores in reverse order, so a name set twice ends with the value it had before the
        // first set.
        for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved)
            Apply(saved->first, saved->second);
    }

private:
    static void Apply(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Each name with its earlier value, or std::nullopt when it was unset.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(RegistryFile, TheDefaultFileFollowsTheEnvironment)
{
    const std::optional<std::string> unset;
    const struct {
        std::optional<std::string> registry, configuration, home;
        std::string path;
    } cases[]{
        {"/srv/vq/registry", "/xdg", "/home/u", "/srv/vq/registry"},
        {unset, "/xdg", "/home/u", "/xdg/vqforms/registry"},
        {"", "/xdg", "/home/u", "/xdg/vqforms/registry"},
        {unset, unset, "/home/u", "/home/u/.config/vqforms/registry"},
        {unset, "", "/home/u", "/home/u/.config/vqforms/registry"},
    };
    for (const auto& test : cases) {
        // Scoped to each case, so every case starts from the restored environment and the test
        // leaves no variable changed.
        ScopedEnvironment environment;
        environment.set("VQFORMS_REGISTRY", test.registry);
        environment.set("XDG_CONFIG_HOME", test.configuration);
        environment.set("HOME", test.home);
        EXPECT_EQ(Registry::DefaultFilePath(), test.path);
    }
}

}  // namespace
