#pragma once

// The engine's own namespaces (and the forms language's), and the fixed prefixes under which the first
// three are declared in every expression's stylesheet. A page's own prefixes
// never appear in a stylesheet: the compiler writes them as generated ones.
namespace engine_namespaces {

// The namespace of the forms language itself.
inline constexpr const char* kXFormsNamespace = "http://www.w3.org/2002/xforms";

inline constexpr const char* kFunctionsNamespace = "http://vqforms.org/xforms/functions";
inline constexpr const char* kContextNamespace = "http://vqforms.org/xforms/context";
inline constexpr const char* kModelNamespace = "http://vqforms.org/xforms/model-interaction";
inline constexpr const char* kScriptNamespace = "http://vqforms.org/xforms/js";
inline constexpr const char* kCustomControlNamespace = "http://vqforms.org/xforms/cc";
inline constexpr const char* kSignNamespace = "http://vqforms.org/xforms/extensions/sign";

inline constexpr const char* kFunctionsPrefix = "UID5E0C2B7A91D44F3C8A6E0B1D2F3A4C5E";
inline constexpr const char* kContextPrefix = "UID7B3F9E21C0A84D6B9E5F1A2C3D4E5F60";
inline constexpr const char* kModelPrefix = "UID0A9C8E7D6B5A4F3E2D1C0B9A8F7E6D5C";

}  // namespace engine_namespaces
