#pragma once
#include <string_view>

#include "engine/model/IXFormsConfigurationReader.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

class RenderingRegistry;

// The extension object of the configuration stylesheet: what a page's
// custom-control configuration declares goes into the rendering registry
// of the model that reads it. A fresh reader serves each configuration
// document.
class CConfigurationReader
    : public DispatchObject<CConfigurationReader, ComObject<IXFormsConfigurationReader>> {
public:
    // The registry belongs to the model, which holds the processor that
    // holds this reader only while it transforms one document.
    explicit CConfigurationReader(RenderingRegistry& registry) : registry_(registry) {}

    static const DispatchTable<CConfigurationReader>& Members();

    // A mapping whose render string names a class other than the engine's
    // own renderers is left out: a page may choose among the engine's
    // renderers, script classes ("js:") and component files, but may not
    // make the browser create any other class it can name.
    HRESULT AddMapping(const BStr& tagName, const BStr& dataType, const BStr& render,
                       std::int32_t* result) override;
    HRESULT AddStylesheetList(const BStr& uriList, std::int32_t* result) override;
    HRESULT AddJavaScriptList(const BStr& uriList, std::int32_t* result) override;

    // Whether a render string from a page may be used: "js:" script classes
    // and component URLs may; text that names a class (its class id, with or
    // without braces, or a program id) only when it is an engine renderer.
    static bool IsAllowedPageRender(std::string_view render);

private:
    RenderingRegistry& registry_;
};
