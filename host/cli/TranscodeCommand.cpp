#include "host/cli/TranscodeCommand.h"

#include <algorithm>
#include <ostream>

#include "host/cli/CommandLineTools.h"
#include "host/cli/HeadlessBrowser.h"

namespace {

struct TranscodeOptions {
    std::string document;
    std::string contentType;
    std::string registry;
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "" when the arguments are good, else what is wrong with them.
std::string ParseArguments(const std::vector<std::string>& arguments, TranscodeOptions& options)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--type" || argument == "--registry") {
            if (i + 1 == arguments.size()) return argument + " needs a value";
            (argument == "--type" ? options.contentType : options.registry) = arguments[++i];
        } else if (argument.starts_with("--")) {
            return "unknown option " + argument;
        } else if (!options.document.empty()) {
            return "one document at a time";
        } else {
            options.document = argument;
        }
    }
    options.contentType = Lower(options.contentType);
    return options.document.empty() ? "no document given" : "";
}

}  // namespace

const char* TranscodeCommand::Usage()
{
    return "vqforms transcode FILE|URL [--type MIME] [--registry FILE]\n"
           "  Downloads the document as the browser would, through the MIME filters the\n"
           "  browser's helper objects install, and prints what the browser gets. The\n"
           "  content type is MIME, else the one the download names (the server's, the\n"
           "  file name's, or the one the bytes show).\n";
}

int TranscodeCommand::Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors)
{
    TranscodeOptions options;
    if (const std::string problem = ParseArguments(arguments, options); !problem.empty()) {
        errors << "vqforms transcode: " << problem << "\n" << Usage();
        return 2;
    }
    HeadlessBrowser headless("vqforms transcode", options.registry, [&errors](const std::string& line) {
        errors << command_line_tools::OneLine(line) << "\n";
    });
    // A top-level window, so that the helper objects are there as for any page.
    headless.browser().open("about:blank");
    LoadedResource document =
        headless.loader().load(command_line_tools::PageUrl(options.document), {}, options.contentType);
    headless.browser().closeAll();
    if (!document.succeeded()) {
        errors << "vqforms transcode: " << command_line_tools::OneLine(document.error) << "\n";
        return 2;
    }
    out.write(document.bytes.data(), static_cast<std::streamsize>(document.bytes.size()));
    return 0;
}
