#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/registry/RegistryTree.h"

// Reads the text that RegistryTextWriter writes into a tree. A line it cannot
// read is skipped and described ("line 7: …"); the values under a key line it
// cannot read are skipped with it. Everything else is kept.
class RegistryTextReader {
public:
    explicit RegistryTextReader(RegistryTree& tree) : tree_(tree) {}

    void read(std::string_view text);
    // One description for each line that was skipped, in order.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    void readLine(std::string_view line, int number);
    void readKeyLine(std::string_view line, int number);
    void readValueLine(std::string_view line, int number);
    // The key a "[…]" line names, created where missing; empty with a reason when unreadable.
    std::shared_ptr<RegistryNode> keyOf(std::string_view line, std::string* reason);
    // "" when the line is a value, else the reason it is not.
    static std::string ParseValueLine(std::string_view line, RegistryNamedValue* value);
    void addProblem(int number, const std::string& description);

    RegistryTree& tree_;
    std::shared_ptr<RegistryNode> currentKey_;
    int unreadableKeyLine_ = 0;
    std::vector<std::string> problems_;
};
