#pragma once
#include <string>
#include <string_view>

#include "platform/com/ComPtr.h"

class RenderingRegistry;
struct IHTMLElement;
struct IXMLDOMDocument;
struct IXSLTemplate;

// The custom-control configurations of a model: the configuration
// stylesheet (XML resource 209) run over each extension document with a
// configuration reader of the model's rendering registry, and then the
// script libraries and style sheets the configurations name brought into
// the page.
namespace custom_control_configuration {

// "res://<path of the engine>/XML/%23209".
std::string StylesheetUrl();

// The configuration stylesheet, compiled; empty (with a line of debug
// output) when it cannot be loaded or compiled.
ComPtr<IXSLTemplate> CompileStylesheet();

// Runs the stylesheet over one configuration document into the registry.
// A transformation that fails leaves a line of debug output; what the
// document added before the failure stays.
void Apply(IXSLTemplate* stylesheet, IXMLDOMDocument* configuration, RenderingRegistry& registry);

// Reads every script library of the registry (resolved against the page of
// `element`; one that cannot be read is skipped) and runs their texts, in
// order, once in the page's window.
void RunScriptLibraries(IHTMLElement* element, const RenderingRegistry& registry);

// Adds each style sheet of the registry to the page, in the registry's
// order, each at index 0.
void AddStylesheets(IHTMLElement* element, const RenderingRegistry& registry);

// A script library's bytes as text: UTF-8 or UTF-16 when a byte order mark
// says so, else UTF-8 when the bytes are valid UTF-8, else one character
// per byte (ISO 8859-1).
std::string DecodeScriptText(std::string_view bytes);

}  // namespace custom_control_configuration
