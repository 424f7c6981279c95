/*
 * Serves as the extension object that a configuration stylesheet calls: AddMapping,
 * AddStylesheetList and AddJavaScriptList pass what the configuration declares into the model's
 * rendering registry. AddMapping first checks the render string with IsAllowedPageRender and drops
 * any mapping that fails the check. Each method sets the optional result to 0 and returns S_OK, so
 * a dropped mapping never stops the transformation.
 */
#include "engine/model/CConfigurationReader.h"

#include <algorithm>

#include "engine/controls/RendererClassIds.h"
#include "engine/model/RenderingRegistry.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/DebugOutput.h"
#include "platform/text/CharacterClasses.h"

namespace {

constexpr std::string_view kScriptClassPrefix = "js:";

using Self = CConfigurationReader;

}  // namespace

const DispatchTable<CConfigurationReader>& CConfigurationReader::Members()
{
    using dispatch::Method;
    // Built once, on first use, and shared by every reader; it binds each dispatch id to the
    // method a script reaches by that name.
    static const DispatchTable<Self> table{
        {0x60020000, "AddMapping", Method(&Self::AddMapping)},
        {0x60020001, "AddStylesheetList", Method(&Self::AddStylesheetList)},
        {0x60020002, "AddJavaScriptList", Method(&Self::AddJavaScriptList)},
    };
    return table;
}

bool CConfigurationReader::IsAllowedPageRender(std::string_view render)
{
    // A string shorter than the prefix fails here, because substr returns the whole string; "js"
    // is not "js:".
    if (render.substr(0, kScriptClassPrefix.size()) == kScriptClassPrefix) return true;
    std::optional<CLSID> named = Guid::parse(render);
    if (!named) {
        CLSID byProgramId;
        // Text that is neither a class id nor a program id counts as a component URL. Take
        // discards the error info left by the failed lookup so that it does not reach the caller.
        if (FAILED(class_table::ClsidFromProgId(render, &byProgramId))) {
            error_info::Take();
            return true;  // a component file's URL
        }
        named = byProgramId;
    }
    // Any class id or program id that resolves is allowed only if it is in the engine's renderer
    // list.
    return std::find(kEngineRendererClassIds.begin(), kEngineRendererClassIds.end(), *named) !=
           kEngineRendererClassIds.end();
}

HRESULT CConfigurationReader::AddMapping(const BStr& tagName, const BStr& dataType, const BStr& render,
                                         std::int32_t* result)
{
    if (result) *result = 0;
    if (!IsAllowedPageRender(render.str())) {
        debug_output::Write("Custom control configuration: the renderer " + render.str() + " of " +
                            tagName.str() +
                            " is not one of the engine's renderers; the mapping is left out\n");
        return S_OK;
    }
    registry_.Insert(tagName.str(), dataType.str(), render.str(), false);
    return S_OK;
}

HRESULT CConfigurationReader::AddStylesheetList(const BStr& uriList, std::int32_t* result)
{
    if (result) *result = 0;
    // The string is held in a local so that the string_views Split yields stay valid while the
    // loop runs.
    const std::string list = uriList.str();
    for (std::string_view uri : character_class::Split(list, character_class::IsXmlWhitespace))
        registry_.AddStylesheet(std::string(uri));
    return S_OK;
}

HRESULT CConfigurationReader::AddJavaScriptList(const BStr& uriList, std::int32_t* result)
{
    if (result) *result = 0;
    const std::string list = uriList.str();
    for (std::string_view uri : character_class::Split(list, character_class::IsXmlWhitespace))
        registry_.AddScriptLibrary(std::string(uri));
    return S_OK;
}
