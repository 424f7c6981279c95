#pragma once
#include <string>
#include <string_view>

#include "platform/com/HResult.h"

// Whole-file reads, and writes that replace a file in one step: the text goes
// to a temporary file beside it, reaches the disk, and is renamed over the
// old file. A reader, or the next run after a crash, finds the old file or
// the new one, never half of one; no temporary file stays behind.
class AtomicFile {
public:
    // S_OK with the file's text; S_FALSE when there is no such file; a
    // failure with error information when it exists but cannot be read.
    static HRESULT Read(const std::string& path, std::string* text);
    // Creates the missing folders of the path. Failures leave error information.
    static HRESULT Write(const std::string& path, std::string_view text);
    static bool Exists(const std::string& path);

private:
    static HRESULT CreateFolders(const std::string& path);
    static HRESULT WriteAll(int descriptor, const std::string& path, std::string_view text);
};
