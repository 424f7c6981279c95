#pragma once
#include <string_view>

// What the HTML filter looks for in a page's text before it decides what
// to do with it. Each search runs over the whole text, bounded by its
// length; a NUL is an ordinary character.
namespace page_detection {

inline constexpr std::string_view kXFormsNamespace = "http://www.w3.org/2002/xforms";
// Another forms processor, whose pages are left alone: its object's class
// id, its control's GUID, and the script that makes its processor.
inline constexpr std::string_view kOtherProcessorClassId = "9B2C87DF-96A0-4F9F-B439-847075DFB742";
inline constexpr std::string_view kOtherProcessorGuid = "920BE5C4-C5A7-49FE-8AC5-ADEB9B43D18D";
inline constexpr std::string_view kOtherProcessorScript = "new XFormsPageProcessor";

// The page declares the XForms namespace (xmlns or xmlns:p, "=" with no
// blank around it, the namespace in matching quotes); in single-byte
// pages a "<canvas" counts too. Case-sensitive.
bool UsesXFormsNamespace(std::string_view text, bool utf16);
// The page references a forms processor object: a classid naming the
// engine's element factory or the other processor, or the other
// processor's GUID or script. Case-insensitive.
bool ReferencesProcessor(std::string_view text);
// The page carries the engine's own object tag: "<object", later
// classid="clsid:" with the element factory's class id in quotes, then one
// space. Case-insensitive.
bool CarriesEngineObject(std::string_view text);

}  // namespace page_detection
