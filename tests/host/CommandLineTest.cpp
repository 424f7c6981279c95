/*
 * Tests the vqforms commands two ways: in this process, by calling each command's run function
 * with its output and errors captured as text, and as the built program run through the shell from
 * a folder of its own. kCommands maps each command name to its entry point, and RunCommandLine
 * looks a name up there and returns the exit code with both streams. ExpectError holds the one
 * rule all error reports share, and tables of ErrorCase rows feed it. The fixture copies the
 * program and links its shared libraries beside it, so the tests can see which registry it picks
 * when no registry is named.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "host/cli/CommandLine.h"
#include "host/cli/EvalCommand.h"
#include "host/cli/MdgCommand.h"
#include "host/cli/RegisterCommand.h"
#include "host/cli/RunCommand.h"
#include "host/cli/TranscodeCommand.h"
#include "tests/platform/os/registry/TemporaryRegistry.h"

namespace {

// Input files come from folders given to the build as VQ_TEST_DATA and VQ_EXAMPLES; kCatalog and
// kInstance are test data, kCounter and kOrderForm come from the examples folder.
const std::string kCatalog = std::string(VQ_TEST_DATA) + "/catalog.xml";
const std::string kInstance = std::string(VQ_TEST_DATA) + "/mdg/order.xml";
const std::string kCounter = std::string(VQ_EXAMPLES) + "/counter.html";
const std::string kOrderForm = std::string(VQ_EXAMPLES) + "/order-form.xhtml";

using CommandRun = std::function<int(const std::vector<std::string>&, std::ostream&, std::ostream&)>;

// Pairs a command name, as typed after vqforms, with the function that runs it.
struct Command {
    std::string name;
    CommandRun run;
};

// Every command the tests loop over; the help test runs each entry with --help and -h, and the
// program's top-level help must mention each name, so an entry added here must meet both.
const std::vector<Command> kCommands{
    {"eval", &EvalCommand::Run},
    {"mdg", &MdgCommand::Run},
    {"run", &RunCommand::Run},
    {"transcode", &TranscodeCommand::Run},
    {"register", &RegisterCommand::Register},
    {"unregister", &RegisterCommand::Unregister},
};

// Linear search by name; an unknown name throws std::invalid_argument carrying the name, which
// fails the calling test instead of running some other command.
const Command& CommandNamed(const std::string& name)
{
    for (const Command& command : kCommands)
        if (command.name == name) return command;
    throw std::invalid_argument(name);
}

struct Outcome {
    int exitCode;
    std::string out;
    std::string errors;
};

// Runs the named command in this process with fresh string streams, so each call sees only its own
// output and no shell is involved.
Outcome RunCommandLine(const std::string& name, const std::vector<std::string>& arguments)
{
    std::ostringstream out, errors;
    const int exitCode = CommandNamed(name).run(arguments, out, errors);
    return {exitCode, out.str(), errors.str()};
}

// Rebuilds the command line only for failure messages; arguments are joined with single spaces and
// not quoted, so Describe("eval", {"1", "x.xml"}) gives "vqforms eval 1 x.xml".
std::string Describe(const std::string& name, const std::vector<std::string>& arguments)
{
    std::string text = "vqforms " + name;
    for (const std::string& argument : arguments) text += " " + argument;
    return text;
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty string, not an
// error.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(CommandLine, EveryCommandPrintsItsHelpAndExitsWithZero)
{
    for (const Command& command : kCommands) {
        // Each literal is copied into a std::string, so the one command is checked with both
        // spellings of the help flag.
        for (const std::string flag : {"--help", "-h"}) {
            const Outcome outcome = RunCommandLine(command.name, {flag});
            EXPECT_EQ(outcome.exitCode, 0) << command.name;
            EXPECT_TRUE(outcome.errors.empty()) << outcome.errors;
            // Only the start of the usage line is fixed: "Usage: vqforms " followed by the
            // command's own name, anywhere in standard output.
            EXPECT_NE(outcome.out.find("Usage: vqforms " + command.name), std::string::npos) << outcome.out;
        }
    }
    // Each option the command takes is in its help.
    const Outcome eval = RunCommandLine("eval", {"--help"});
    // Each option name listed must appear somewhere in the help text, not necessarily on a line of
    // its own.
    for (const std::string option : {"--type", "--context", "--position", "--size", "--ns", "--analyze"})
        EXPECT_NE(eval.out.find(option), std::string::npos) << option;
    const Outcome run = RunCommandLine("run", {"--help"});
    for (const std::string option : {"--do", "--dump", "--script-timeout", "--registry"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

// One row of an error table: the command, its arguments, the exit code expected and the text the
// last error line must start with.
struct ErrorCase {
    std::string command;
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;  // the whole first line after "vqforms COMMAND: ", or its beginning
};

// Every error is a line on standard error named by the command, the last
// one, with nothing on standard output. A usage error is the only line: the
// command did nothing else.
void ExpectError(const ErrorCase& test)
{
    const Outcome outcome = RunCommandLine(test.command, test.arguments);
    const std::string described = Describe(test.command, test.arguments);
    EXPECT_EQ(outcome.exitCode, test.exitCode) << described << "\n" << outcome.errors;
    EXPECT_TRUE(outcome.out.empty()) << described << "\n" << outcome.out;
    // Error output with no closing newline ends the check here, before the lines are split.
    ASSERT_TRUE(outcome.errors.ends_with("\n")) << described << "\n" << outcome.errors;
    // With the final newline dropped, the last line is the text after the last remaining newline;
    // with a single line, find_last_of gives npos, npos + 1 wraps to 0, and last is the whole
    // text.
    const std::string lines = outcome.errors.substr(0, outcome.errors.size() - 1);
    const std::string last = lines.substr(lines.find_last_of('\n') + 1);
    const std::string prefix = "vqforms " + test.command + ": ";
    EXPECT_TRUE(last.starts_with(prefix + test.message)) << described << "\n" << outcome.errors;
    // Exit code 2 marks a usage error, which must be the only line; failures with exit code 1 may
    // print other lines before the one checked.
    if (test.exitCode == 2) {
        EXPECT_EQ(last, lines) << described << "\n" << outcome.errors;
    }
}

TEST(CommandLine, UsageErrorsAreOneLineInOneStyleAndExitWithTwo)
{
    // Arguments are checked before anything runs: a missing option value, an unknown option, a
    // missing positional or one too many; eval with nothing reports the expression missing, and
    // with only an expression, the file.
    const std::vector<ErrorCase> cases{
        {"eval", {"1", kCatalog, "--bogus"}, 2, "unknown option --bogus"},
        {"eval", {"1", kCatalog, "--type"}, 2, "--type needs a value"},
        {"eval", {"1"}, 2, "no file given"},
        {"eval", {}, 2, "no expr given"},
        {"eval", {"1", kCatalog, "extra"}, 2, "unexpected argument \"extra\""},
        {"mdg", {kInstance, "--calculate"}, 2, "--calculate needs a value"},
        {"mdg", {kInstance, "-q"}, 2, "unknown option -q"},
        {"mdg", {}, 2, "no instance given"},
        {"run", {kCounter, "--dump"}, 2, "--dump needs a value"},
        {"run", {kCounter, "--bogus", "x"}, 2, "unknown option --bogus"},
        {"run", {kCounter, kCounter}, 2, "unexpected argument"},
        {"run", {}, 2, "no page given"},
        {"transcode", {kOrderForm, "--registry"}, 2, "--registry needs a value"},
        {"transcode", {"--bogus", kOrderForm}, 2, "unknown option --bogus"},
        {"transcode", {}, 2, "no document given"},
        {"register", {"--all"}, 2, "unknown option --all"},
        {"unregister", {"-x"}, 2, "unknown option -x"},
    };
    for (const ErrorCase& test : cases) ExpectError(test);
}

TEST(CommandLine, FailuresExitWithOne)
{
    // Exit code 1 is for a command line that parses but fails when run; the register row gives an
    // empty message, so only the "vqforms register: " prefix is checked.
    const std::vector<ErrorCase> cases{
        {"eval", {"1 +", kCatalog}, 1, "cannot compile: "},
        {"eval", {"count(1)", kCatalog}, 1, "Evaluating \"count(1)\" failed"},
        {"mdg", {kInstance, "--calculate", "/order/grand=1 +"}, 1, "cannot compile the calculate"},
        {"run", {kCounter, "--do", "click #nothing"}, 1, "click #nothing: no element matches #nothing"},
        {"register", {"/nonexistent/libnothing.so"}, 1, ""},
    };
    // The register case runs while a TemporaryRegistry exists for this test.
    TemporaryRegistry registry;
    for (const ErrorCase& test : cases) ExpectError(test);
}

TEST(CommandLine, ArgumentsAfterDoubleDashAreNeverOptions)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
    };
    // After "--" every word is positional, even one that looks like an option: "-count(//book)"
    // evaluates to -3 on the catalog, and "-2 + 5" as a string gives "3".
    const std::vector<Case> cases{
        {{"--", "-1", kCatalog}, "-1"},
        {{"--", "-count(//book)", kCatalog}, "-3"},
        {{"--type", "string", "--", "-2 + 5", kCatalog}, "3"},
        {{"--", "--position", kCatalog}, "NaN"},  // minus minus the number of "position" children
    };
    for (const Case& test : cases) {
        const Outcome outcome = RunCommandLine("eval", test.arguments);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
        // Trailing newlines are cut and only the last line is compared, so output printed before
        // the result does not matter: "x\n-1\n" becomes "x\n-1", then "-1".
        const std::string lastLine = outcome.out.substr(0, outcome.out.find_last_not_of('\n') + 1);
        EXPECT_EQ(lastLine.substr(lastLine.find_last_of('\n') + 1), test.expected)
            << Describe("eval", test.arguments);
    }
    // Without "--", an expression that begins with "-" and a letter is taken
    // for an option.
    ExpectError({"eval", {"-count(//book)", kCatalog}, 2, "unknown option -count(//book)"});
    // The expression is refused wherever it stands, after the file as well as before it.
    ExpectError({"eval", {kCatalog, "-count(//book)"}, 2, "unknown option -count(//book)"});
}

TEST(CommandLine, PositionIsOneBasedAndBothStayInsideTheContext)
{
    struct Case {
        std::vector<std::string> options;
        std::string expression;
        std::string expected;
    };
    // With no options, position and size are both 1; size reaches 2147483647, the largest 32-bit
    // signed int, and position may equal it.
    const std::vector<Case> valid{
        {{}, "concat(position(), '/', last())", "1/1"},
        {{"--position", "1", "--size", "3"}, "concat(position(), '/', last())", "1/3"},
        {{"--position", "2", "--size", "3"}, "concat(position(), '/', last())", "2/3"},
        {{"--position", "3", "--size", "3"}, "position() = last()", "true"},
        {{"--size", "2147483647"}, "last()", "2147483647"},
        {{"--size", "2147483647", "--position", "2147483647"}, "position()", "2147483647"},
    };
    for (const Case& test : valid) {
        // Options go after the expression and the file, so options following positionals are
        // covered as well.
        std::vector<std::string> arguments{test.expression, kCatalog};
        arguments.insert(arguments.end(), test.options.begin(), test.options.end());
        const Outcome outcome = RunCommandLine("eval", arguments);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
        EXPECT_EQ(outcome.out, test.expected + "\n") << Describe("eval", arguments);
    }
    // Out-of-range messages name the allowed range: position from 1 to the size, which defaults to
    // 1, and size from 1 to 2147483647; a number past that, even one too large for 64 bits, is out
    // of range, while text that is not a whole number gets its own message.
    const std::vector<ErrorCase> refused{
        {"eval",
         {"1", kCatalog, "--position", "0", "--size", "3"},
         2,
         "--position 0 is out of range (1 to 3)"},
        {"eval",
         {"1", kCatalog, "--position", "4", "--size", "3"},
         2,
         "--position 4 is out of range (1 to 3)"},
        {"eval", {"1", kCatalog, "--position", "2"}, 2, "--position 2 is out of range (1 to 1)"},
        {"eval", {"1", kCatalog, "--position", "-1", "--size", "3"}, 2, "--position -1 is out of range"},
        {"eval", {"1", kCatalog, "--size", "0"}, 2, "--size 0 is out of range (1 to 2147483647)"},
        {"eval", {"1", kCatalog, "--size", "2147483648"}, 2, "--size 2147483648 is out of range"},
        {"eval",
         {"1", kCatalog, "--size", "99999999999999999999"},
         2,
         "--size 99999999999999999999 is out of range"},
        {"eval", {"1", kCatalog, "--size", "3.5"}, 2, "--size needs a whole number"},
        {"eval", {"1", kCatalog, "--position", "two"}, 2, "--position needs a whole number"},
    };
    for (const ErrorCase& test : refused) ExpectError(test);
}

TEST(CommandLine, DurationsAreRangeChecked)
{
    struct Case {
        std::string text;
        std::int64_t expected;  // -1: refused
    };
    // Accepted: whole numbers from 0 to 2147483647; negative, fractional, empty and unit-suffixed
    // text is refused like any number past the bound.
    const std::vector<Case> cases{
        {"0", 0},
        {"200", 200},
        {"2147483647", 2147483647},
        {"2147483648", -1},
        {"10000000000000", -1},
        {"99999999999999999999999", -1},
        {"-1", -1},
        {"1.5", -1},
        {"", -1},
        {"5s", -1},
    };
    // Accepted text must parse to its own value; refused text must throw
    // command_line::CommandError with exit code 2, a message starting with the option name, and
    // the upper bound 2147483647 in it.
    for (const Case& test : cases) {
        if (test.expected >= 0) {
            EXPECT_EQ(command_line::ParseMilliseconds("--script-timeout", test.text), test.expected)
                << test.text;
            continue;
        }
        try {
            command_line::ParseMilliseconds("--script-timeout", test.text);
            // Reached only when ParseMilliseconds returned for text it should refuse.
            ADD_FAILURE() << "accepted " << test.text;
        } catch (const command_line::CommandError& error) {
            EXPECT_EQ(error.exitCode, 2) << test.text;
            EXPECT_TRUE(error.message.starts_with("--script-timeout")) << error.message;
            EXPECT_NE(error.message.find("2147483647"), std::string::npos) << error.message;
        }
    }
    ExpectError({"run",
                 {kCounter, "--script-timeout", "10000000000000"},
                 2,
                 "--script-timeout 10000000000000 is out of range (0 to 2147483647 milliseconds)"});
    // The same bound applies to wait inside --do, but there it fails the run with exit code 1 and
    // the message starts with the action's own text.
    ExpectError({"run",
                 {kCounter, "--do", "wait 10000000000000"},
                 1,
                 "wait 10000000000000: wait 10000000000000 is out of range"});

    // The longest budget lets the page's scripts run: the counter counts.
    const Outcome longest = RunCommandLine(
        "run", {kCounter, "--script-timeout", "2147483647", "--do", "click #more", "--dump", "text"});
    EXPECT_EQ(longest.exitCode, 0) << longest.errors;
    EXPECT_EQ(longest.errors.find("stopped"), std::string::npos) << longest.errors;
    const Outcome usual = RunCommandLine("run", {kCounter, "--do", "click #more", "--dump", "text"});
    // Output with the longest budget must match a run with the default budget.
    EXPECT_EQ(longest.out, usual.out);
}

TEST(CommandLine, ARegistryFileThatDoesNotExistIsAnError)
{
    TemporaryRegistry registry;
    // The path lies in the temporary folder and is never created.
    const std::string missing = registry.folder() + "/no-such-registry";
    ExpectError({"run", {kCounter, "--registry", missing}, 2, "--registry " + missing + ": no such file"});
    ExpectError(
        {"transcode", {kOrderForm, "--registry", missing}, 2, "--registry " + missing + ": no such file"});
    // The refused runs must not create the file they were pointed at.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// The program itself, run from a folder of its own: FOLDER/bin/vqforms
// (a copy, so that it finds its folder there) beside the libraries it
// loads, with no registry named and a home folder of its own.
class ProgramInItsOwnFolder : public ::testing::Test {
protected:
    // The program is copied, while every .so in its build folder is linked, each link pointing at
    // the built file.
    ProgramInItsOwnFolder()
    {
        namespace fs = std::filesystem;
        const fs::path built = VQ_PROGRAM;
        fs::create_directories(bin_);
        fs::create_directories(home_);
        fs::copy_file(built, bin_ + "/vqforms");
        for (const fs::directory_entry& entry : fs::directory_iterator(built.parent_path()))
            if (entry.path().extension() == ".so")
                fs::create_symlink(entry.path(), bin_ + "/" + entry.path().filename().string());
    }

    // Runs FOLDER/bin/vqforms with `arguments` (shell words, quoted by the
    // caller) and `environment` ("NAME=VALUE ..."), VQFORMS_REGISTRY and
    // XDG_CONFIG_HOME unset unless it sets them.
    Outcome runProgram(const std::string& arguments, const std::string& environment = "") const
    {
        const std::string out = folder_.folder() + "/out", errors = folder_.folder() + "/errors";
        // env -u clears VQFORMS_REGISTRY and XDG_CONFIG_HOME and HOME points at the fixture's
        // home, so the user registry is userRegistry(); the caller's environment text comes after
        // these and can set them again.
        const std::string command = "env -u VQFORMS_REGISTRY -u XDG_CONFIG_HOME HOME='" + home_ + "' " +
                                    environment + " '" + bin_ + "/vqforms' " + arguments + " >'" + out +
                                    "' 2>'" + errors + "'";
        // Output and errors go to files in the temporary folder, overwritten on each call and read
        // back below.
        const int status = std::system(command.c_str());
        // A program that did not exit normally, such as one killed by a signal, gives exit code
        // -1.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(errors)};
    }

    // The user registry under the fixture's HOME, and the registry beside the installation: in
    // FOLDER, the parent of bin.
    std::string userRegistry() const { return home_ + "/.config/vqforms/registry"; }
    std::string installationRegistry() const { return folder_.folder() + "/registry"; }

    TemporaryRegistry folder_;  // the folder; the test process's own registry is in it too
    // Declared after folder_, so folder_ exists when bin_ and home_ are initialized from it.
    std::string bin_ = folder_.folder() + "/bin";
    std::string home_ = folder_.folder() + "/home";
};

TEST_F(ProgramInItsOwnFolder, HelpAndUnknownCommands)
{
    const Outcome help = runProgram("--help");
    EXPECT_EQ(help.exitCode, 0) << help.errors;
    for (const Command& command : kCommands)
        EXPECT_NE(help.out.find(command.name), std::string::npos) << help.out;
    const Outcome commandHelp = runProgram("transcode --help");
    EXPECT_EQ(commandHelp.exitCode, 0) << commandHelp.errors;
    EXPECT_NE(commandHelp.out.find("Usage: vqforms transcode"), std::string::npos) << commandHelp.out;
    const Outcome unknown = runProgram("transmogrify");
    EXPECT_EQ(unknown.exitCode, 2);
    // Unknown and missing commands are reported by the program itself, with no command name in the
    // prefix, and exit with 2.
    EXPECT_EQ(unknown.errors, "vqforms: unknown command transmogrify (see vqforms --help)\n");
    const Outcome nothing = runProgram("");
    EXPECT_EQ(nothing.exitCode, 2);
    EXPECT_EQ(nothing.errors, "vqforms: no command given (see vqforms --help)\n");
}

TEST_F(ProgramInItsOwnFolder, WithoutARegistryBesideItUsesTheUsersAndSaysWhatIsNotRegistered)
{
    const Outcome outcome = runProgram("transcode '" + kOrderForm + "'");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    // With the filter not registered, transcode prints the document unchanged and still exits with
    // 0; the warning names the registry it looked in.
    EXPECT_EQ(outcome.out, ReadFile(kOrderForm));
    EXPECT_NE(
        outcome.errors.find("vqforms transcode: the page filter (libformhook.so) is not registered in " +
                            userRegistry()),
        std::string::npos)
        << outcome.errors;

    const Outcome run = runProgram("run '" + kCounter + "'");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // run reports both the filter and the engine as not registered and still exits with 0.
    EXPECT_NE(run.errors.find("vqforms run: the page filter (libformhook.so) is not registered"),
              std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("vqforms run: the engine (libformcore.so) is not registered"),
              std::string::npos)
        << run.errors;
}

TEST_F(ProgramInItsOwnFolder, UsesTheRegistryBesideItUnlessTold)
{
    // An empty file named registry in FOLDER is enough for the program to take it as the
    // installation registry.
    std::ofstream(installationRegistry()).close();
    // register with no arguments writes into that registry, and the user registry must not be
    // created.
    const Outcome registered = runProgram("register");
    ASSERT_EQ(registered.exitCode, 0) << registered.errors;
    EXPECT_NE(registered.out.find("libformhook.so in " + installationRegistry()), std::string::npos)
        << registered.out;
    EXPECT_FALSE(std::filesystem::exists(userRegistry()));

    // The README's example as typed: the page comes out transcoded, and
    // nothing is said about registration.
    const Outcome transcoded = runProgram("transcode '" + kOrderForm + "'");
    EXPECT_EQ(transcoded.exitCode, 0) << transcoded.errors;
    // "<xforms:" in the output shows the page was transcoded.
    EXPECT_NE(transcoded.out.find("<xforms:"), std::string::npos) << transcoded.out;
    EXPECT_EQ(transcoded.errors.find("not registered"), std::string::npos) << transcoded.errors;
    const Outcome run = runProgram("run '" + kCounter + "'");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("not registered"), std::string::npos) << run.errors;

    // VQFORMS_REGISTRY and --registry still name another.
    const std::string other = folder_.folder() + "/other-registry";
    std::ofstream(other).close();
    // The environment variable and --registry each override the registry beside the program; the
    // other registry is empty, so the page comes out untranscoded.
    const Outcome named = runProgram("transcode '" + kOrderForm + "'", "VQFORMS_REGISTRY='" + other + "'");
    EXPECT_EQ(named.out, ReadFile(kOrderForm));
    EXPECT_NE(named.errors.find("not registered in " + other), std::string::npos) << named.errors;
    const Outcome given = runProgram("transcode '" + kOrderForm + "' --registry '" + other + "'");
    EXPECT_EQ(given.out, ReadFile(kOrderForm));
    EXPECT_NE(given.errors.find("not registered in " + other), std::string::npos) << given.errors;
}

}  // namespace
