/*
 * Writes the tree as the text RegistryTextReader reads: a '#' header, then, root by root in
 * kRegistryRoots order, the root's own section when it has values, then each key below it depth
 * first, with each key before its subkeys. Paths join names with backslashes, and each section
 * opens with a blank line.
 */
#include "platform/os/registry/RegistryTextWriter.h"

#include "platform/os/registry/RegistryTextFormat.h"

std::string RegistryTextWriter::Write(const RegistryTree& tree)
{
    std::string text = "# vqforms registry: one [key] line for each key, then its values.\n";
    for (RegistryRoot root : kRegistryRoots) {
        const RegistryNode& rootKey = *tree.root(root);
        if (!rootKey.values().empty()) WriteSection(rootKey.name(), rootKey, text);
        // Every key under a root gets a section even when it has no values, so empty keys are read
        // back.
        for (const auto& key : rootKey.subkeys()) WriteKey(*key, rootKey.name() + "\\" + key->name(), text);
    }
    return text;
}

void RegistryTextWriter::WriteKey(const RegistryNode& key, const std::string& path, std::string& text)
{
    WriteSection(path, key, text);
    for (const auto& subkey : key.subkeys()) WriteKey(*subkey, path + "\\" + subkey->name(), text);
}

void RegistryTextWriter::WriteSection(const std::string& path, const RegistryNode& key, std::string& text)
{
    text += "\n[" + path + "]\n";
    for (const RegistryNamedValue& value : key.values()) WriteValue(value, text);
}

void RegistryTextWriter::WriteValue(const RegistryNamedValue& value, std::string& text)
{
    text += value.name.empty() ? "@" : RegistryTextFormat::Quote(value.name);
    text += " = ";
    text += RegistryTextFormat::TypeName(value.value.type());
    text += ' ';
    text += value.value.isText() ? RegistryTextFormat::Quote(value.value.text())
                                 : std::to_string(value.value.dword());
    text += '\n';
}
