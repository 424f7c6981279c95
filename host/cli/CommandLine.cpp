/*
 * Wraps CLI11 for each command. Run builds the app, lets the command declare its options, parses
 * the arguments, then runs the command. Help, parse errors and thrown CommandError each turn into
 * output and an exit code, with every error printed as one prefixed line. The number and registry
 * helpers throw UsageError; when they are called inside the declare or run callbacks, Run catches
 * it and returns kUsageExit.
 */
#include "host/cli/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>

#include "host/cli/CommandLineTools.h"
#include "host/components/ComponentLoader.h"
#include "platform/text/AsciiCase.h"

namespace command_line {

namespace {

// CLI11's words for what is wrong, in the words the commands use.
std::string Describe(const CLI::ParseError& error, const CLI::App& app)
{
    const std::string text = error.what();
    // An option it does not know also leaves a required argument missing:
    // the option is what is wrong.
    const bool unknownOption = !app.remaining().empty() && app.remaining().front().size() > 1 &&
                               app.remaining().front().front() == '-';
    // Example: remaining() of {"--bogus"} gives "unknown option --bogus", and {"extra"} gives
    // "unexpected argument "extra"". With nothing remaining, the error text itself is quoted.
    if (dynamic_cast<const CLI::ExtrasError*>(&error) ||
        (unknownOption && dynamic_cast<const CLI::RequiredError*>(&error))) {
        const std::vector<std::string> extras = app.remaining();
        const std::string first = extras.empty() ? text : extras.front();
        if (first.size() > 1 && first.front() == '-') return "unknown option " + first;
        return "unexpected argument \"" + first + "\"";
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        // A message of the form "--name: … missing" becomes "--name needs a value"; any other
        // mismatch keeps CLI11's text.
        const std::size_t colon = text.find(':');
        if (colon != std::string::npos && text.ends_with(" missing"))
            return text.substr(0, colon) + " needs a value";
    }
    // A missing positional such as "Path is required" becomes "no path given"; a name starting
    // with "-" keeps the original text.
    if (dynamic_cast<const CLI::RequiredError*>(&error) && text.ends_with(" is required")) {
        const std::string name = text.substr(0, text.size() - std::string(" is required").size());
        if (!name.starts_with("-")) return "no " + AsciiCase::lower(name) + " given";
    }
    return text;
}

}  // namespace

CommandError UsageError(std::string message)
{
    return CommandError{std::move(message), kUsageExit};
}

CommandError Failure(std::string message)
{
    return CommandError{std::move(message), kFailureExit};
}

int Run(const std::string& name, const std::string& description, const std::vector<std::string>& arguments,
        std::ostream& out, std::ostream& errors, const std::function<void(CLI::App&)>& declare,
        const std::function<int()>& run)
{
    const std::string prefix = "vqforms " + name + ": ";
    try {
        CLI::App app(description, "vqforms " + name);
        app.set_help_flag("-h,--help", "Prints this help and exits");
        declare(app);
        try {
            // CLI11 takes the arguments last first.
            app.parse(std::vector<std::string>(arguments.rbegin(), arguments.rend()));
        } catch (const CLI::CallForHelp&) {
            out << app.help();
            return 0;
        } catch (const CLI::ParseError& error) {
            errors << prefix << command_line_tools::OneLine(Describe(error, app)) << "\n";
            return kUsageExit;
        }
        return run();
    } catch (const CommandError& error) {
        // Reached by a CommandError thrown from declare or run, which ends the command with that
        // error's own exit code.
        errors << prefix << command_line_tools::OneLine(error.message) << "\n";
        return error.exitCode;
    }
}

// The whole text must parse: "12x" and "" are not numbers, while "99999999999999999999" is a
// number that is out of range. With 0, 100 and "ms", the range reads "(0 to 100 ms)".
std::int64_t ParseWholeNumber(const std::string& option, const std::string& text, std::int64_t minimum,
                              std::int64_t maximum, const std::string& unit)
{
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    const std::string range = "(" + std::to_string(minimum) + " to " + std::to_string(maximum) +
                              (unit.empty() ? "" : " " + unit) + ")";
    const bool number = error == std::errc::result_out_of_range || (error == std::errc() && last == end);
    if (!number)
        throw UsageError(option + " needs a whole number" + (unit.empty() ? "" : " of " + unit) + " " +
                         range + ", not \"" + text + "\"");
    if (error == std::errc::result_out_of_range || value < minimum || value > maximum)
        throw UsageError(option + " " + text + " is out of range " + range);
    return value;
}

std::int64_t ParseMilliseconds(const std::string& option, const std::string& text)
{
    return ParseWholeNumber(option, text, 0, kMaxMilliseconds, "milliseconds");
}

// An empty name means no registry was given. The error_code overload turns an absent path into a
// usage error rather than an exception.
void CheckRegistryFile(const std::string& file)
{
    if (file.empty()) return;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw UsageError("--registry " + file + ": no such file");
}

// For the program folder /a/b/bin this looks for the file /a/b/registry. A relative folder or a
// missing file gives an empty string.
std::string InstallationRegistry()
{
    const std::filesystem::path folder = component_loader::ProgramFolder();
    if (!folder.is_absolute()) return {};
    const std::filesystem::path registry = folder.parent_path() / "registry";
    std::error_code error;
    return std::filesystem::is_regular_file(registry, error) ? registry.string() : std::string();
}

// A non-empty VQFORMS_REGISTRY is left alone; the final 1 lets setenv overwrite an empty one.
void UseInstallationRegistry()
{
    const char* named = std::getenv("VQFORMS_REGISTRY");
    if (named && *named) return;
    const std::string registry = InstallationRegistry();
    if (!registry.empty()) setenv("VQFORMS_REGISTRY", registry.c_str(), 1);
}

// TakeLast keeps only the last occurrence: "--x a --x b" leaves b.
CLI::Option* AddOption(CLI::App& app, const std::string& name, std::string& value,
                       const std::string& valueName, const std::string& description)
{
    return app.add_option(name, value, description)
        ->type_name(valueName)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// Every occurrence adds its value. allow_extra_args(false) stops an occurrence from taking the
// arguments that follow its value.
CLI::Option* AddList(CLI::App& app, const std::string& name, std::vector<std::string>& values,
                     const std::string& valueName, const std::string& description)
{
    return app.add_option(name, values, description)
        ->type_name(valueName)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
}

// parse_order() lists an option once per occurrence, and taken counts the results already used. So
// "--a 1 --b 2 --a 3" gives (a,1), (b,2), (a,3).
std::vector<std::pair<const CLI::Option*, std::string>> ValuesInOrder(const CLI::App& app)
{
    std::vector<std::pair<const CLI::Option*, std::string>> values;
    std::map<const CLI::Option*, std::size_t> taken;
    for (const CLI::Option* option : app.parse_order()) {
        const std::vector<std::string>& results = option->results();
        std::size_t& next = taken[option];
        if (next < results.size()) values.emplace_back(option, results[next++]);
    }
    return values;
}

}  // namespace command_line
