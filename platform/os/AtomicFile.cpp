/*
 * Reads whole files and replaces them in one step. Write creates the missing parent folders,
 * writes the text to a mkstemp file named PATH.XXXXXX beside the target, forces it to disk in
 * WriteAll, and renames it over the target. Any failure after the temporary exists removes it.
 * Failures record error information naming the operation, the path and the system's message.
 */
#include "platform/os/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/com/ErrorInfo.h"

namespace {

HRESULT FailWith(const std::string& what, const std::string& path, int error)
{
    return error_info::Fail(E_FAIL, what + " " + path + ": " + std::strerror(error));
}

}  // namespace

HRESULT AtomicFile::Read(const std::string& path, std::string* text)
{
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file is not an error: S_FALSE tells the caller there is nothing to read, and *text
    // is left untouched.
    if (descriptor < 0) return errno == ENOENT ? S_FALSE : FailWith("Cannot read", path, errno);
    std::string content;
    char buffer[65536];
    ssize_t count = 0;
    // read returns 0 at end of file. An interrupted read is retried, and any other error ends the
    // loop with count still negative.
    while ((count = read(descriptor, buffer, sizeof buffer)) != 0) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) break;
        content.append(buffer, static_cast<std::size_t>(count));
    }
    // errno is saved before close, which could overwrite it.
    int error = errno;
    close(descriptor);
    if (count < 0) return FailWith("Cannot read", path, error);
    *text = std::move(content);
    return S_OK;
}

HRESULT AtomicFile::Write(const std::string& path, std::string_view text)
{
    HRESULT hr = CreateFolders(path);
    if (FAILED(hr)) return hr;
    // mkstemp replaces the six X's in place with a unique suffix. The temporary therefore lies in
    // the target's folder, so the rename stays within one file system.
    std::string temporary = path + ".XXXXXX";
    int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) return FailWith("Cannot create a file beside", path, errno);
    hr = WriteAll(descriptor, temporary, text);
    // close is always called, but its failure counts only when writing succeeded, so the first
    // error is the one reported.
    if (close(descriptor) != 0 && SUCCEEDED(hr)) hr = FailWith("Cannot write", temporary, errno);
    if (SUCCEEDED(hr) && rename(temporary.c_str(), path.c_str()) != 0)
        hr = FailWith("Cannot replace", path, errno);
    // Removing the temporary on failure leaves no PATH.XXXXXX behind; after a successful rename
    // that name no longer exists.
    if (FAILED(hr)) unlink(temporary.c_str());
    return hr;
}

bool AtomicFile::Exists(const std::string& path)
{
    struct stat status {};
    // lstat does not follow symbolic links, so a link whose target is missing still counts as
    // existing.
    return lstat(path.c_str(), &status) == 0;
}

HRESULT AtomicFile::CreateFolders(const std::string& path)
{
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent folder, so there is nothing to create.
    if (folder.empty()) return S_OK;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return error_info::Fail(E_FAIL,
                                "Cannot create the folder " + folder.string() + ": " + error.message());
    return S_OK;
}

HRESULT AtomicFile::WriteAll(int descriptor, const std::string& path, std::string_view text)
{
    while (!text.empty()) {
        ssize_t written = write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        // A write that makes no progress ends in failure rather than looping.
        if (written <= 0) return FailWith("Cannot write", path, errno);
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    // fsync puts the data on disk before Write renames the file, so the renamed file is never seen
    // half-written.
    if (fsync(descriptor) != 0) return FailWith("Cannot flush", path, errno);
    return S_OK;
}
