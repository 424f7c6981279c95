#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One step of a scripted form test: its kind (the element's name: "open",
// "click", "assert-control-value" …), its attributes and, for
// assert-messages, the messages it lists.
struct TestStep {
    std::string kind;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::string> messages;

    // The attribute's value; "" when the step has none.
    std::string attribute(const std::string& name) const;
    bool hasAttribute(const std::string& name) const;
    // The step as the script writes it, on one line: `click locator="xf-trigger-1"`.
    std::string describe() const;
};

// A scripted form test: the steps of one test-case document, in order.
struct TestScript {
    std::vector<TestStep> steps;

    // The first placeholder step (`fail`): the script stands for a test
    // nobody has written yet. Null when there is none.
    const TestStep* placeholder() const;
};

// Reads a test-case document (namespace
// http://www.w3c.org/MarkUp/Forms/XForms/Test/Runner) through the XML layer,
// loading nothing it names. Every step must be of a kind the grammar knows,
// with the attributes it requires; nullopt with `error` saying what is wrong
// (and where) otherwise.
std::optional<TestScript> ReadTestScript(const std::string& file, std::string& error);

// The namespace of the test-case grammar.
inline constexpr const char* kTestRunnerNamespace = "http://www.w3c.org/MarkUp/Forms/XForms/Test/Runner";
