#pragma once
#include <cstdint>
#include <string>

// Reading the file a user chose for an upload, and writing its bytes as the
// text of a binary datatype.
namespace upload_file {

// Files larger than this are refused: their text would have to live in the
// instance, and every copy of the instance would carry it.
inline constexpr std::uint64_t kMaxBytes = 16u * 1024u * 1024u;

enum class ReadResult { Read, Unreadable, TooLarge };

// Reads the whole file into bytes, however many reads that takes; the
// size is taken as 64 bits and the count of bytes read must match it.
ReadResult ReadWhole(const std::string& path, std::string& bytes, std::uint64_t maxBytes = kMaxBytes);

std::string Base64(const std::string& bytes);
// Upper-case hexadecimal digits, two per byte.
std::string Hex(const std::string& bytes);

// The name and extension of a path, without its folders.
std::string FileNameOf(const std::string& path);

}  // namespace upload_file
