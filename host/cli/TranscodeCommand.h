#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// `vqforms transcode FILE|URL [--type MIME] [--registry FILE]`: downloads a
// document as the browser would, through the MIME filters the browser's
// helper objects install in a top-level window, and prints what the
// browser gets: the tool page authors use to see their page after the page
// filter.
class TranscodeCommand {
public:
    // What the command does: the end of its --help.
    static const char* Usage();
    // Returns the process exit code: 0 when the document was printed, 2 for
    // bad arguments or a document that cannot be read.
    static int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors);
};
