/*
 * Reads a local file whole for the upload control and turns bytes into text. ReadWhole opens the
 * path read-only, accepts only regular files no larger than maxBytes, reads exactly the size fstat
 * reported, and fails when more bytes follow. Base64 gives padded standard base64, Hex gives
 * uppercase hex, and FileNameOf gives the last part of a slash-separated path.
 */
#include "engine/controls/UploadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace upload_file {

namespace {

// Closes the descriptor on every return path of ReadWhole; copying is deleted so the descriptor is
// never closed twice, and a negative one from a failed open is not closed.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

}  // namespace

ReadResult ReadWhole(const std::string& path, std::string& bytes, std::uint64_t maxBytes)
{
    // The output is cleared first, so every failure leaves it empty; only a complete read moves
    // the content in.
    bytes.clear();
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return ReadResult::Unreadable;
    struct stat status {};
    // Directories, devices and pipes are refused, since their reported size is not a byte count
    // that can be read.
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0)
        return ReadResult::Unreadable;
    const std::uint64_t size = static_cast<std::uint64_t>(status.st_size);
    // Example: with maxBytes 1000, a file of 1001 bytes answers TooLarge before anything is read.
    if (size > maxBytes) return ReadResult::TooLarge;
    std::string content(static_cast<std::size_t>(size), '\0');
    std::uint64_t total = 0;
    while (total < size) {
        const ssize_t got =
            ::read(file.get(), content.data() + total, static_cast<std::size_t>(size - total));
        // An interrupted read is retried; any other error, or an end of file before the expected
        // size, gives Unreadable.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return ReadResult::Unreadable;
        total += static_cast<std::uint64_t>(got);
    }
    // A file that grew since its size was read is not taken in part.
    char extra = 0;
    if (::read(file.get(), &extra, 1) != 0) return ReadResult::Unreadable;
    bytes = std::move(content);
    return ReadResult::Read;
}

std::string Base64(const std::string& bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t at = 0;
    // Each full group of three bytes gives four characters; with 4 bytes, one group is coded here
    // and 1 byte is left over.
    for (; at + 2 < bytes.size(); at += 3) {
        const std::uint32_t group = static_cast<unsigned char>(bytes[at]) << 16 |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8 |
                                    static_cast<unsigned char>(bytes[at + 2]);
        for (int shift : {18, 12, 6, 0}) text += kDigits[(group >> shift) & 0x3F];
    }
    const std::size_t rest = bytes.size() - at;
    if (rest == 0) return text;
    // One byte left gives two characters and "==", two bytes give three characters and "="; 5
    // bytes therefore come out as 8 characters.
    std::uint32_t group = static_cast<unsigned char>(bytes[at]) << 16;
    if (rest == 2) group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
    text += kDigits[(group >> 18) & 0x3F];
    text += kDigits[(group >> 12) & 0x3F];
    text += rest == 2 ? kDigits[(group >> 6) & 0x3F] : '=';
    text += '=';
    return text;
}

std::string Hex(const std::string& bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        // The high nibble comes first, so the byte 0xA5 becomes "A5".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::string FileNameOf(const std::string& path)
{
    // Only "/" separates parts: a path without one comes back whole, and a trailing slash gives an
    // empty name.
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace upload_file
