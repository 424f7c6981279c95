#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/script/ScriptEngine.h"
#include "tests/host/script/ScriptTestWindow.h"

// An engine over a test window whose document holds a form "form1" (relevant
// "yes"), in it a group "group", and in that the element "no" (innerHTML
// "No"). Reported errors are collected.
class ScriptEngineFixture : public testing::Test {
protected:
    ScriptEngineFixture();

    // Runs code that must succeed and gives its value.
    Variant run(std::string_view code);
    // The value of code that must succeed, as text.
    std::string text(std::string_view code);
    // Runs code from page.js; the error information is left for errorText.
    HRESULT attempt(std::string_view code, int firstLine = 1);
    std::string errorText() const { return lastError_; }

    ComPtr<ScriptTestWindow> window = MakeObject<ScriptTestWindow>();
    ScriptTestDocument& document = *window->document;
    ScriptTestElement& form = document.add("form1", nullptr);
    ScriptTestElement& group = document.add("group", ComPtr<IDispatch>(&form));
    ScriptTestElement& no = document.add("no", ComPtr<IDispatch>(&group));
    std::vector<std::string> reported;
    std::unique_ptr<ScriptEngine> engine;

private:
    std::string lastError_;
};
