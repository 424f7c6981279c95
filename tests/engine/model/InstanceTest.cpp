#include <gtest/gtest.h>

#include <fstream>

#include "engine/model/IXFormsInstance.h"
#include "engine/model/IXFormsModel.h"
#include "tests/TemporaryFolder.h"
#include "tests/engine/framework/FormPage.h"
#include "tests/platform/net/TestHttpServer.h"

namespace {

// The namespaces the test page declares on its html element, as they are
// copied onto the root of inline instance data.
const std::string kPageNamespaces =
    R"( xmlns:xforms="http://www.w3.org/2002/xforms" xmlns:js="http://vqforms.org/xforms/js")";

std::string ModelWith(const std::string& instance)
{
    return R"(<xforms:model id="m">)" + instance + "</xforms:model>";
}

// The event type and message number of each line of the errors report.
std::vector<std::string> ErrorsOf(FormPage& form)
{
    std::vector<std::string> errors;
    for (const std::string& line : form.report("errors"))
        errors.push_back(line.substr(0, line.find('\t', line.find('\t') + 1)));
    return errors;
}

TEST(Instance, Probe)
{
    FormPage form(ModelWith(R"(<xforms:instance id="i"><data><a>1</a></data></xforms:instance>)"));
    for (auto& l : form.report("instance")) std::cout << "[" << l << "]\n";
    for (auto& l : form.report("errors")) std::cout << "[" << l << "]\n";
    std::cout << (form.behavior<IXFormsInstance>("i") ? "inst" : "noinst") << (form.element("i") ? "el":"noel") << "\n";
    std::cout << form.script("document.getElementById('m').outerHTML") << "\n";
}

}  // namespace
