/*
 * Builds keys and values in the tree from registry text. read cuts the text at line feeds, trims
 * each line and numbers it from 1. readLine drops blank and '#' lines, passes '[' lines to
 * readKeyLine and the rest to readValueLine. A key line sets currentKey_, and later value lines
 * are stored under that key until the next key line. When a key line fails, unreadableKeyLine_
 * keeps its number, so the values that follow are skipped with a reason that points back to it.
 */
#include "platform/os/registry/RegistryTextReader.h"

#include "platform/os/registry/RegistryTextFormat.h"
#include "platform/text/CharacterClasses.h"

namespace {

using namespace character_class;

constexpr std::string_view kBlanks = " \t\r";

// Takes `word` from the start of `text` (after blanks); false when it is not there.
bool Take(std::string_view& text, std::string_view word)
{
    text = Trim(text, IsXmlWhitespace);
    if (!text.starts_with(word)) return false;
    text.remove_prefix(word.size());
    return true;
}

// Takes a quoted string from the start of `text` (after blanks).
std::optional<std::string> TakeQuoted(std::string_view& text)
{
    text = Trim(text, IsXmlWhitespace);
    std::size_t length = 0;
    // Only a successful read moves past the string, by the length Unquote reports; on failure
    // `text` still starts where the string would have begun.
    auto unquoted = RegistryTextFormat::Unquote(text, &length);
    if (unquoted) text.remove_prefix(length);
    return unquoted;
}

// Takes the next run of characters up to a blank.
std::string_view TakeWord(std::string_view& text)
{
    text = Trim(text, IsXmlWhitespace);
    // With no blank left, the word runs to the end of the text; on empty text it is empty. For
    // `REG_SZ "a"` the word is REG_SZ.
    std::string_view word = text.substr(0, text.find_first_of(kBlanks));
    text.remove_prefix(word.size());
    return word;
}

// REG_DWORD reads the next word as a number. Any other type reads a quoted string, stored as
// REG_SZ when the type is REG_SZ and as REG_EXPAND_SZ otherwise.
std::optional<RegistryValue> TakeData(std::string_view& text, RegistryValueType type)
{
    if (type == REG_DWORD) {
        auto number = RegistryTextFormat::ParseDword(TakeWord(text));
        if (!number) return std::nullopt;
        return RegistryValue::Dword(*number);
    }
    auto quoted = TakeQuoted(text);
    if (!quoted) return std::nullopt;
    return type == REG_SZ ? RegistryValue::String(std::move(*quoted))
                          : RegistryValue::ExpandString(std::move(*quoted));
}

}  // namespace

void RegistryTextReader::read(std::string_view text)
{
    // Counts every line, blank and comment lines too, so each problem names the line as it stands
    // in the text.
    int number = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        readLine(Trim(text.substr(0, end), IsXmlWhitespace), ++number);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

void RegistryTextReader::readLine(std::string_view line, int number)
{
    if (line.empty() || line.starts_with('#')) return;
    if (line.starts_with('['))
        readKeyLine(line, number);
    else
        readValueLine(line, number);
}

void RegistryTextReader::readKeyLine(std::string_view line, int number)
{
    std::string reason;
    currentKey_ = keyOf(line, &reason);
    // Line numbers start at 1, so 0 means the last key line was read.
    unreadableKeyLine_ = currentKey_ ? 0 : number;
    if (!currentKey_) addProblem(number, reason);
}

void RegistryTextReader::readValueLine(std::string_view line, int number)
{
    // Checked before currentKey_, which a failed key line also leaves empty, so the message names
    // that line.
    if (unreadableKeyLine_) {
        addProblem(number, "value of the unreadable key of line " + std::to_string(unreadableKeyLine_));
        return;
    }
    if (!currentKey_) {
        addProblem(number, "value before any [key] line");
        return;
    }
    // A placeholder, because RegistryValue can only be made through its factories; it is
    // overwritten only when the line parses.
    RegistryNamedValue value{"", RegistryValue::Dword(0)};
    std::string reason = ParseValueLine(line, &value);
    if (!reason.empty()) {
        addProblem(number, reason);
        return;
    }
    currentKey_->setValue(value.name, std::move(value.value));
}

std::shared_ptr<RegistryNode> RegistryTextReader::keyOf(std::string_view line, std::string* reason)
{
    if (!line.ends_with(']')) {
        *reason = "a key line must end with ]";
        return nullptr;
    }
    // readLine passes only lines starting with '[' and the check above adds a closing ']', so the
    // line has at least two characters here.
    std::string_view path = line.substr(1, line.size() - 2);
    std::string_view rootName = path.substr(0, path.find('\\'));
    auto root = ParseRegistryRoot(rootName);
    if (!root) {
        *reason = "unknown root \"" + std::string(rootName) + "\"";
        return nullptr;
    }
    std::vector<std::string_view> names;
    // Each round drops the backslash before a name and takes the name up to the next backslash;
    // the step then removes that name. For [HKEY_CLASSES_ROOT\CLSID\x] the names are CLSID and x.
    for (path.remove_prefix(rootName.size()); !path.empty(); path.remove_prefix(names.back().size())) {
        path.remove_prefix(1);
        names.push_back(path.substr(0, path.find('\\')));
        if (!RegistryTextFormat::IsKeyName(names.back())) {
            *reason = "a key name is empty or holds a control character";
            return nullptr;
        }
        // Checked after the push, so exactly kMostKeyDepth names pass and one more fails the line.
        if (names.size() > RegistryTextFormat::kMostKeyDepth) {
            *reason = "the key lies more than " + std::to_string(RegistryTextFormat::kMostKeyDepth) +
                      " levels deep";
            return nullptr;
        }
    }
    // Keys are looked up or made only once every name has passed, so a rejected line adds no keys.
    std::shared_ptr<RegistryNode> key = tree_.root(*root);
    for (std::string_view name : names) key = key->subkey(name);
    return key;
}

std::string RegistryTextReader::ParseValueLine(std::string_view line, RegistryNamedValue* value)
{
    constexpr const char* kExpected =
        "expected a value: @ or \"NAME\", =, REG_SZ \"TEXT\", "
        "REG_EXPAND_SZ \"TEXT\" or REG_DWORD NUMBER";
    std::optional<std::string> name;
    // @ names the default value, stored as the empty name; any other name must be a quoted string.
    if (Take(line, "@"))
        name = std::string();
    else
        name = TakeQuoted(line);
    if (!name) return kExpected;
    if (!Take(line, "=")) return kExpected;
    auto type = RegistryTextFormat::ParseTypeName(TakeWord(line));
    if (!type) return kExpected;
    auto data = TakeData(line, *type);
    if (!data) return "unreadable data for " + std::string(RegistryTextFormat::TypeName(*type));
    // For `@ = REG_DWORD 3 4` the number is 3, and the leftover 4 fails the line.
    if (!Trim(line, IsXmlWhitespace).empty())
        return "unexpected text after the value: " + std::string(Trim(line, IsXmlWhitespace));
    *value = RegistryNamedValue{std::move(*name), std::move(*data)};
    return {};
}

void RegistryTextReader::addProblem(int number, const std::string& description)
{
    problems_.push_back("line " + std::to_string(number) + ": " + description);
}
