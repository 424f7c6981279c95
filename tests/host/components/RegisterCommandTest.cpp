/*
 * Tests the register and unregister commands end to end against a TemporaryRegistry. Each case
 * checks the exit code, the text written to the output and error streams, and the registry entries
 * each library writes and later removes. RunRegistration captures both streams into an Outcome so
 * cases compare them as strings; DefaultText and MachineValue read single values back. The tests
 * check four things. Unregistering restores the dump taken before registering. One library failing
 * does not stop the others. Bad arguments exit with 1 or 2 without writing the registry file. A
 * damaged registry file is kept aside with a warning.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>

#include "host/cli/RegisterCommand.h"
#include "host/components/ComponentLoader.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/Registry.h"
#include "tests/platform/os/registry/RegistryDump.h"
#include "tests/platform/os/registry/TemporaryRegistry.h"

namespace {

// Full paths of the built libraries; tests also pass bare file names, which the command resolves
// to the canonical path.
const std::string kFormcore = component_loader::LibraryPath("libformcore.so");
const std::string kFormhook = component_loader::LibraryPath("libformhook.so");
const std::string kTestServer = component_loader::LibraryPath("libvqtestserver.so");

// Exit code plus everything one command run wrote to its output and error streams.
struct Outcome {
    int exitCode;
    std::string out;
    std::string errors;
};

Outcome RunRegistration(bool registering, const std::vector<std::string>& arguments)
{
    std::ostringstream out, errors;
    // Both commands take the same arguments and streams, so one flag chooses between them.
    int exitCode = registering ? RegisterCommand::Register(arguments, out, errors)
                               : RegisterCommand::Unregister(arguments, out, errors);
    return {exitCode, out.str(), errors.str()};
}

std::string DefaultText(const std::string& keyPath)
{
    RegistryKey key;
    // A placeholder that queryValue overwrites on success.
    RegistryValue value = RegistryValue::Dword(0);
    // A missing key or value yields text starting with "missing:" plus the taken error, so a
    // failed EXPECT_EQ shows why rather than an empty string.
    if (FAILED(Registry::Process().root(RegistryRoot::ClassesRoot).open(keyPath, &key)) ||
        FAILED(key.queryValue("", &value)))
        return "missing: " + error_info::Take();
    return value.text();
}

// Entries of other products, some under the keys the libraries share, and
// the lists of the browser the page filter enters itself in.
void AddOthers()
{
    RegistryKey key;
    // Only the keys are created here, with no values, so unregistering must keep empty keys that
    // existed before.
    for (const char* browserList : {"Explorer\\Browser Helper Objects", "Internet Settings\\User Agent",
                                    "Internet Settings\\AllowedBehaviors"})
        Registry::Process()
            .root(RegistryRoot::LocalMachine)
            .create(std::string("Software\\Microsoft\\Windows\\CurrentVersion\\") + browserList, &key);
    Registry::Process()
        .root(RegistryRoot::LocalMachine)
        .create("Software\\Microsoft\\Internet Explorer\\Default Behaviors", &key);
    // A foreign value under a key the libraries also write to, which must survive unregistration.
    key.setValue("Other", RegistryValue::String("CLSID:0"));
    // A foreign class entry and a current-user value: unregistration has to leave both untouched
    // in the dump.
    Registry::Process().root(RegistryRoot::ClassesRoot).create("CLSID\\{OTHER}\\InprocServer32", &key);
    key.setValue("", RegistryValue::String("/opt/other/libother.so"));
    Registry::Process().root(RegistryRoot::CurrentUser).create("Software\\vqforms tests\\Other", &key);
    key.setValue("Size", RegistryValue::Dword(12));
}

TEST(RegisterCommand, RegisteringThenUnregisteringLeavesTheRegistryAsItWas)
{
    TemporaryRegistry temporary;
    AddOthers();
    // The dump is the whole registry as text, taken after the foreign entries exist, so they must
    // survive the round trip.
    const std::string before = RegistryDump(Registry::Process());

    Outcome registered = RunRegistration(true, {kFormcore, kFormhook, kTestServer});
    EXPECT_EQ(registered.exitCode, 0) << registered.errors;
    EXPECT_EQ(registered.out, "registered " + kFormcore + " in " + temporary.file() + "\nregistered " +
                                  kFormhook + " in " + temporary.file() + "\nregistered " + kTestServer +
                                  " in " + temporary.file() + "\n");
    EXPECT_NE(RegistryDump(Registry::Process()), before);

    // Unregisters in the reverse order of registration.
    Outcome unregistered = RunRegistration(false, {kTestServer, kFormhook, kFormcore});
    EXPECT_EQ(unregistered.exitCode, 0) << unregistered.errors;
    EXPECT_EQ(unregistered.out, "unregistered " + kTestServer + " from " + temporary.file() +
                                    "\nunregistered " + kFormhook + " from " + temporary.file() +
                                    "\nunregistered " + kFormcore + " from " + temporary.file() + "\n");
    EXPECT_EQ(RegistryDump(Registry::Process()), before);
    // Reading the file back shows the restored state was also written to disk, not only held in
    // the process registry.
    Registry fromFile(temporary.file());
    EXPECT_EQ(RegistryDump(fromFile), before);
}

TEST(RegisterCommand, FormcoreEntersEachOfItsClasses)
{
    TemporaryRegistry temporary;
    // A bare file name is accepted; the InprocServer32 value written below is the canonical full
    // path.
    ASSERT_EQ(RunRegistration(true, {"libformcore.so"}).exitCode, 0);
    const std::string library = std::filesystem::canonical(kFormcore).string();
    // Each class writes a name under its CLSID key, the server path, both ProgIDs, and a link from
    // each ProgID back to the CLSID. The versioned ProgID is the independent one plus .1.
    const struct {
        std::string clsid, name, progId;
    } classes[]{
        {"{D4136F24-38BF-47A8-978C-AD5ED427408B}", "VQXPathEvaluator", "vqmdg.VQXPathEvaluator"},
        {"{D647B293-C7D3-4431-933A-1EF3084562E2}", "XFormsSchemaCache", "vqmdg.XFormsSchemaCache"},
        {"{1E9B6D47-83A2-4C5F-B16E-07D49A3C52E8}", "MDGraph", "MDGObject.MDGraph"},
    };
    for (const auto& expected : classes) {
        const std::string key = "CLSID\\" + expected.clsid;
        EXPECT_EQ(DefaultText(key), expected.name);
        EXPECT_EQ(DefaultText(key + "\\InprocServer32"), library);
        EXPECT_EQ(DefaultText(key + "\\ProgID"), expected.progId + ".1");
        EXPECT_EQ(DefaultText(key + "\\VersionIndependentProgID"), expected.progId);
        EXPECT_EQ(DefaultText(expected.progId + ".1\\CLSID"), expected.clsid);
        EXPECT_EQ(DefaultText(expected.progId + "\\CLSID"), expected.clsid);
        RegistryKey server;
        RegistryValue threading = RegistryValue::Dword(0);
        // ThreadingModel is a named value beside the default, so it is read directly instead of
        // through DefaultText.
        Registry::Process().root(RegistryRoot::ClassesRoot).open(key + "\\InprocServer32", &server);
        EXPECT_EQ(server.queryValue("ThreadingModel", &threading), S_OK);
        EXPECT_EQ(threading, RegistryValue::String("Apartment"));
    }
}

std::optional<RegistryValue> MachineValue(const std::string& keyPath, const std::string& name)
{
    RegistryKey key;
    RegistryValue value = RegistryValue::Dword(0);
    if (FAILED(Registry::Process().root(RegistryRoot::LocalMachine).open(keyPath, &key)) ||
        FAILED(key.queryValue(name, &value))) {
        // The error is cleared so a missing value does not show up in a later Take.
        error_info::Clear();
        return std::nullopt;
    }
    return value;
}

TEST(RegisterCommand, FormhookEntersTheBrowserSettingsAndTakesOnlyThemAway)
{
    TemporaryRegistry temporary;
    RegistryKey behaviors;
    const std::string defaultBehaviors = "Software\\Microsoft\\Internet Explorer\\Default Behaviors";
    // A foreign value under the behaviors key that formhook shares, set before registering.
    Registry::Process().root(RegistryRoot::LocalMachine).create(defaultBehaviors, &behaviors);
    behaviors.setValue("Other", RegistryValue::String("CLSID:0"));
    ASSERT_EQ(RunRegistration(true, {kFormhook}).exitCode, 0);

    const std::string settings = "Software\\Tarvik\\DAzere Vuvezi";
    const std::string internet = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    // formhook adds its own values to the shared behaviors, allowed behaviors and user agent keys,
    // and creates its settings and helper-object keys.
    EXPECT_EQ(MachineValue(defaultBehaviors, "VQForms"),
              RegistryValue::String("CLSID:125F90C8-2F61-4467-97DC-600977D86886"));
    EXPECT_EQ(MachineValue(internet + "\\AllowedBehaviors", "#default#VQForms"), RegistryValue::Dword(1));
    // The user agent token is carried by the value name, with an empty string as the value.
    EXPECT_EQ(MachineValue(internet + "\\User Agent\\Post Platform", "vqforms/1.00"),
              RegistryValue::String(""));
    EXPECT_EQ(MachineValue(settings, "RewriteHTML"), RegistryValue::Dword(1));
    EXPECT_EQ(MachineValue(settings, "RewriteCSS"), RegistryValue::Dword(1));
    RegistryKey key;
    EXPECT_EQ(Registry::Process()
                  .root(RegistryRoot::LocalMachine)
                  .open(settings + "\\InstallableProcesses\\vqforms", &key),
              S_OK);
    EXPECT_EQ(Registry::Process()
                  .root(RegistryRoot::LocalMachine)
                  .open("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\"
                        "{131B9EE4-11DB-4DFA-8883-18ADAB308029}",
                        &key),
              S_OK);

    // Unregistering removes formhook's values but leaves the foreign Other value under the shared
    // key.
    ASSERT_EQ(RunRegistration(false, {kFormhook}).exitCode, 0);
    EXPECT_EQ(MachineValue(defaultBehaviors, "VQForms"), std::nullopt);
    EXPECT_EQ(MachineValue(defaultBehaviors, "Other"), RegistryValue::String("CLSID:0"));
    EXPECT_EQ(MachineValue(settings, "RewriteHTML"), std::nullopt);
}

TEST(RegisterCommand, WithoutLibrariesDoesTheProductLibrariesThatWereBuilt)
{
    TemporaryRegistry temporary;
    // An empty argument list means every product library present in the build directory. Each
    // missing one is reported as skipped rather than failing.
    Outcome outcome = RunRegistration(true, {});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    for (const char* library : {"libformcore.so", "libformhook.so", "libformbar.so"}) {
        const std::string path = component_loader::LibraryPath(library);
        // The expected line depends on whether the library was built, so the test holds on partial
        // builds.
        const std::string line = std::filesystem::exists(path)
                                     ? "registered " + path + " in " + temporary.file() + "\n"
                                     : std::string("skipped ") + library + ": not built\n";
        EXPECT_NE(outcome.out.find(line), std::string::npos) << outcome.out;
    }
    EXPECT_EQ(RunRegistration(false, {}).exitCode, 0);
    RegistryKey classes;
    std::vector<std::string> registered;
    EXPECT_EQ(Registry::Process().root(RegistryRoot::ClassesRoot).open("CLSID", &classes), S_OK);
    EXPECT_EQ(classes.enumerateSubkeys(&registered), S_OK);
    // After unregistering them all, the CLSID key has no subkeys left: nothing the libraries
    // entered remains.
    EXPECT_EQ(registered, std::vector<std::string>{});
}

TEST(RegisterCommand, RefusesWhatIsNotAComponentLibrary)
{
    TemporaryRegistry temporary;
    // A text file with a library's name, so it fails at load time rather than at the entry-point
    // lookup.
    temporary.write("not a library", "libtext.so");
    const std::string missing = temporary.folder() + "/libnone.so";
    const std::string text = temporary.folder() + "/libtext.so";
    // Exit code 1 means a library could not be handled and 2 means a bad option. Messages are
    // prefixed with the command's name, and nothing is written to the output stream.
    const struct {
        bool registering;
        std::string argument;
        int exitCode;
        std::string error;
    } cases[]{
        {true, "libvqplatform.so", 1, "has no entry point DllRegisterServer: it is not a component library"},
        {false, "libvqplatform.so", 1,
         "has no entry point DllUnregisterServer: it is not a component library"},
        {true, missing, 1, "vqforms register: Cannot load " + missing},
        {false, missing, 1, "vqforms unregister: Cannot load " + missing},
        {true, text, 1, "Cannot load " + text},
        {true, "--all", 2, "vqforms register: unknown option --all"},
        {false, "-x", 2, "vqforms unregister: unknown option -x"},
    };
    for (const auto& test : cases) {
        Outcome outcome = RunRegistration(test.registering, {test.argument});
        EXPECT_EQ(outcome.exitCode, test.exitCode) << test.argument;
        EXPECT_NE(outcome.errors.find(test.error), std::string::npos) << outcome.errors;
        EXPECT_EQ(outcome.out, "");
    }
    // The folder holds only the text file, so none of the failing runs wrote a registry file.
    EXPECT_EQ(temporary.entries(), std::vector<std::string>{"libtext.so"}) << "the registry was not written";
}

TEST(RegisterCommand, OneLibraryFailingDoesNotStopTheOthers)
{
    TemporaryRegistry temporary;
    // The first library fails but the second is still registered; the exit code is 1 to report the
    // failure.
    Outcome outcome = RunRegistration(true, {"libvqplatform.so", kTestServer});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "registered " + kTestServer + " in " + temporary.file() + "\n");
    // The ProgID link back to the class id shows the test server really was entered.
    EXPECT_EQ(DefaultText("vqtest.ServerObject\\CLSID"), "{7E57E001-0000-4000-8000-000000000002}");
}

TEST(RegisterCommand, WarnsOfADamagedRegistryAndKeepsItBeside)
{
    TemporaryRegistry temporary;
    // The first two lines form a valid key and value; the third is neither, which makes the file
    // damaged.
    const std::string damaged = "[HKCU\\Kept]\n\"v\" = REG_DWORD 1\nnot a line\n";
    temporary.write(damaged);
    Registry::Process().reopen(temporary.file());
    // Drops any error left by reopening, so only the command's own warning is checked.
    error_info::Clear();

    Outcome outcome = RunRegistration(true, {kTestServer});
    // A damaged registry is a warning, not a failure: the command still exits 0.
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_NE(outcome.errors.find("is damaged: line 3: expected a value"), std::string::npos)
        << outcome.errors;
    // The damaged text is kept unchanged beside the new file under registry.damaged.
    EXPECT_EQ(temporary.read("registry.damaged"), damaged);
    EXPECT_EQ(DefaultText("vqtest.ServerObject\\CLSID"), "{7E57E001-0000-4000-8000-000000000002}");
    RegistryKey kept;
    // The Kept key from the valid part was read in and survives the rewrite.
    EXPECT_EQ(Registry::Process().root(RegistryRoot::CurrentUser).open("Kept", &kept), S_OK);
}

}  // namespace
