/*
 * Sets up a script engine over the test window and gives tests three ways to run code. run and
 * text expect success and check it with gtest. attempt returns the HRESULT and keeps the taken
 * error text for errorText.
 */
#include "tests/host/script/ScriptEngineFixture.h"

#include "platform/com/ErrorInfo.h"

ScriptEngineFixture::ScriptEngineFixture() : engine(std::make_unique<ScriptEngine>(ComPtr<IDispatch>(window)))
{
    form.relevant = Variant("yes");
    no.innerHTML = "No";
    // Reported errors are appended in order for tests to compare.
    engine->setErrorReporter([this](const std::string& text) { reported.push_back(text); });
}

Variant ScriptEngineFixture::run(std::string_view code)
{
    Variant result;
    const HRESULT hr = engine->execute(code, "test.js", 1, &result);
    EXPECT_EQ(hr, S_OK) << code << ": " << error_info::Take();
    return result;
}

std::string ScriptEngineFixture::text(std::string_view code)
{
    Variant value = run(code);
    Variant converted;
    EXPECT_EQ(value.changeType(VT_BSTR, converted), S_OK) << code;
    // If the conversion fails, the failure is logged and the text is empty.
    return converted.type() == VT_BSTR ? converted.asString().str() : std::string();
}

HRESULT ScriptEngineFixture::attempt(std::string_view code, int firstLine)
{
    Variant ignored;
    const HRESULT hr = engine->execute(code, "page.js", firstLine, &ignored);
    lastError_ = error_info::Take();
    return hr;
}
