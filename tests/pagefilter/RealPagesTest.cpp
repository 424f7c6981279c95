/*
 * Runs every XHTML form in the test-data suite through the transcoder and through the HTML filter.
 * The transcoder must succeed on each. The filter must add the import to pages where the namespace
 * check finds the XForms namespace and pass the others unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/ServerObject.h"
#include "pagefilter/filters/CVQHTMLFilter.h"
#include "pagefilter/filters/PageDetection.h"
#include "pagefilter/transcoder/CTranscoder.h"
#include "platform/com/CMemoryStream.h"
#include "tests/pagefilter/FilterSwitches.h"
#include "tests/pagefilter/ScriptedDownload.h"

namespace {

std::vector<std::filesystem::path> TestForms()
{
    std::vector<std::filesystem::path> forms;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(VQ_TEST_DATA "/w3c-xforms11/forms"))
        if (entry.path().extension() == ".xhtml") forms.push_back(entry.path());
    // Directory order is unspecified, so sorting gives the same order on every run.
    std::sort(forms.begin(), forms.end());
    return forms;
}

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the file's bytes unchanged.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Only the transcoder's result is returned; the rewritten stream is dropped.
HRESULT Transcode(const std::string& page)
{
    ComPtr<ITranscoder> transcoder = MakeObject<ServerObject<CTranscoder>>();
    ComPtr<IStream> out;
    return transcoder->Rewrite(MakeObject<CMemoryStream>(page).get(), static_cast<ULONG>(page.size()),
                               out.put());
}

TEST(RealPages, EveryTestFormTranscodesAndGetsTheImport)
{
    FilterSwitches switches;
    const std::vector<std::filesystem::path> forms = TestForms();
    // More than 300 forms must be found, so a missing or empty data directory fails instead of
    // passing with nothing checked.
    ASSERT_GT(forms.size(), 300u);
    for (const std::filesystem::path& form : forms) {
        // Names the form in any failure inside the loop.
        SCOPED_TRACE(form.string());
        const std::string page = ReadFile(form);
        EXPECT_EQ(Transcode(page), S_OK);
        ComPtr<IInternetProtocol> filter;
        ServerObject<CVQHTMLFilter>::Create(IInternetProtocol::iid, filter.putVoid());
        const std::string filtered = RunFilter(*filter, page, "application/xhtml+xml").bytes;
        if (page_detection::UsesXFormsNamespace(page, false))
            EXPECT_NE(filtered.find(CVQHTMLFilter::kImport), std::string::npos);
        else
            EXPECT_EQ(filtered, page);
    }
}

}  // namespace
