/*
 * Loads a document through the headless browser's loader and writes the bytes it gets to `out`
 * unchanged. Transcode opens about:blank first so that a top-level window exists during the load.
 * It then closes all windows before it checks the result, and a failed load becomes a UsageError,
 * exit code 2.
 */
#include "host/cli/TranscodeCommand.h"

#include <algorithm>
#include <ostream>

#include "host/cli/CommandLine.h"
#include "host/cli/CommandLineTools.h"
#include "host/cli/HeadlessBrowser.h"
#include "platform/text/AsciiCase.h"

namespace {

struct TranscodeOptions {
    std::string document;
    std::string contentType;
    std::string registry;
};

void Declare(CLI::App& app, TranscodeOptions& options)
{
    app.add_option("DOCUMENT", options.document, "The document: a file or a URL")
        ->required()
        ->type_name("FILE|URL");
    command_line::AddOption(app, "--type", options.contentType, "MIME", "The content type to download it as");
    command_line::AddOption(app, "--registry", options.registry, "FILE", "The registry to use");
    app.footer(TranscodeCommand::Usage());
}

int Transcode(const TranscodeOptions& options, std::ostream& out, std::ostream& errors)
{
    // Each browser message goes to `errors` on one line.
    HeadlessBrowser headless("vqforms transcode", options.registry, [&errors](const std::string& line) {
        errors << command_line_tools::OneLine(line) << "\n";
    });
    headless.reportMissingComponents(false);
    // A top-level window, so that the helper objects are there as for any page.
    headless.browser().open("about:blank");
    // The content type is lower-cased, so "Text/HTML" becomes "text/html". It stays empty when
    // --type is not given.
    LoadedResource document = headless.loader().load(command_line_tools::PageUrl(options.document), {},
                                                     AsciiCase::lower(options.contentType));
    // The windows are closed before the result is checked, so they close on failure too.
    headless.browser().closeAll();
    if (!document.succeeded()) throw command_line::UsageError(document.error);
    // write() outputs the bytes as they are, NUL bytes included.
    out.write(document.bytes.data(), static_cast<std::streamsize>(document.bytes.size()));
    return 0;
}

}  // namespace

const char* TranscodeCommand::Usage()
{
    return "Downloads the document as the browser would, through the MIME filters the\n"
           "browser's helper objects install, and prints what the browser gets. The\n"
           "content type is MIME, else the one the download names (the server's, the\n"
           "file name's, or the one the bytes show). Says on standard error when the\n"
           "page filter is not registered. Exits with 2 for a command line that cannot\n"
           "be run or a document that cannot be read.\n";
}

int TranscodeCommand::Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors)
{
    TranscodeOptions options;
    return command_line::Run(
        "transcode", "Prints a document as the browser gets it after the page filter.", arguments, out,
        errors, [&](CLI::App& app) { Declare(app, options); },
        [&] {
            // The registry is checked before any browser is made.
            command_line::CheckRegistryFile(options.registry);
            return Transcode(options, out, errors);
        });
}
