/*
 * Replaces some XPath core functions on a libxml2 context so that numbers and strings convert
 * through number_text. Install registers LookupWithoutURI, which answers only unprefixed names and
 * returns whatever Find gives. Find returns a handler of this file's own for number,
 * string-length, round and sum, and ConvertThenDelegate for any name in kSignatures.
 * ConvertThenDelegate finds the signature again from the context's current function name. It
 * checks the arity and the stack, rewrites the arguments on the value stack in place and then
 * calls libxml2's implementation.
 */
#include "platform/xml/dom/XPathCoreFunctions.h"

#include <libxml/xpathInternals.h>

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/text/NumberText.h"

namespace xpath_core_functions {

namespace {

// What a core function expects of each argument.
enum class Expects { String, Number, Anything };

// One row for each delegated function: the arity, and the kind wanted for the first argument and
// for every later one.
struct Signature {
    const char* name;
    xmlXPathFunction implementation;  // libxml2's, run after the conversions
    int minimumArguments;
    int maximumArguments;  // -1: any number
    Expects first;
    Expects rest;  // the second and later arguments
};

std::string TextOf(xmlXPathObjectPtr value)
{
    // The returned string is newly allocated and freed here; a null result becomes "".
    xmlChar* text = xmlXPathCastToString(value);
    std::string result = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return result;
}

std::string StringValueOfNode(xmlNodePtr node)
{
    xmlChar* text = xmlXPathCastNodeToString(node);
    std::string result = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return result;
}

xmlXPathObjectPtr NewString(const std::string& text)
{
    return xmlXPathNewString(reinterpret_cast<const xmlChar*>(text.c_str()));
}

// XPath's string() of any value, numbers in the product's notation.
std::string StringOf(xmlXPathObjectPtr value)
{
    // Numbers bypass libxml2's formatting; everything else goes through libxml2's cast.
    if (value->type == XPATH_NUMBER) return number_text::FormatNumber(value->floatval);
    return TextOf(value);
}

// XPath's number() of any value.
double NumberOf(xmlXPathObjectPtr value)
{
    switch (value->type) {
        case XPATH_NUMBER:
            return value->floatval;
        case XPATH_BOOLEAN:
            return value->boolval ? 1.0 : 0.0;
        default:
            // Strings, node sets and other values are first cast to a string and then parsed with
            // number_text, never by libxml2.
            return number_text::ParseXPathNumber(TextOf(value));
    }
}

// Replaces an argument by its string or number where the function expects
// one, so that libxml2 never converts it itself.
xmlXPathObjectPtr Converted(xmlXPathObjectPtr argument, Expects expects)
{
    // Frees the original and returns a new object, so the caller must store the result back into
    // the stack slot.
    if (expects == Expects::String && argument->type == XPATH_NUMBER) {
        xmlXPathObjectPtr text = NewString(number_text::FormatNumber(argument->floatval));
        xmlXPathFreeObject(argument);
        return text;
    }
    // Booleans become 1 or 0, and all other values are parsed from their string value.
    if (expects == Expects::Number && argument->type != XPATH_NUMBER) {
        xmlXPathObjectPtr number = xmlXPathNewFloat(NumberOf(argument));
        xmlXPathFreeObject(argument);
        return number;
    }
    return argument;
}

// Declared here because ConvertThenDelegate uses it before the table exists.
const Signature* SignatureOf(xmlXPathParserContextPtr parser);

// Converts the arguments on the stack in place, as the signature says.
bool ConvertArguments(xmlXPathParserContextPtr parser, int argumentCount, const Signature& signature)
{
    // A maximum of -1 means no upper bound, so concat accepts two or more arguments.
    if (argumentCount < signature.minimumArguments ||
        (signature.maximumArguments >= 0 && argumentCount > signature.maximumArguments)) {
        xmlXPathErr(parser, XPATH_INVALID_ARITY);
        return false;
    }
    // valueFrame marks the bottom of the current call's values; fewer than argumentCount values
    // above it is a stack error.
    if (parser->valueNr < parser->valueFrame + argumentCount) {
        xmlXPathErr(parser, XPATH_STACK_ERROR);
        return false;
    }
    if (argumentCount == 0) return true;
    // The arguments are the top argumentCount slots, with the first argument deepest. In
    // substring('abc', 2, 1) slot 0 is converted as a string, and slots 1 and 2 as numbers.
    xmlXPathObjectPtr* first = parser->valueTab + (parser->valueNr - argumentCount);
    for (int i = 0; i < argumentCount; ++i)
        first[i] = Converted(first[i], i == 0 ? signature.first : signature.rest);
    // parser->value caches the top of the stack and may point to an object Converted has just
    // freed.
    parser->value = parser->valueTab[parser->valueNr - 1];  // the top may have been replaced
    return true;
}

// string(), concat(), substring() and the others that only need their
// arguments converted.
void ConvertThenDelegate(xmlXPathParserContextPtr parser, int argumentCount)
{
    // The name is looked up again because the function pointer alone does not say which row
    // applies. An unknown name has already raised an error.
    const Signature* signature = SignatureOf(parser);
    if (!signature || !ConvertArguments(parser, argumentCount, *signature)) return;
    signature->implementation(parser, argumentCount);
}

// The single argument, or the context node as a node set when there is none.
xmlXPathObjectPtr PopArgumentOrContextNode(xmlXPathParserContextPtr parser, int argumentCount)
{
    // With no argument the function applies to the context node, so number() is number(.).
    if (argumentCount == 0) return xmlXPathNewNodeSet(parser->context->node);
    if (argumentCount != 1) {
        xmlXPathErr(parser, XPATH_INVALID_ARITY);
        return nullptr;
    }
    if (parser->valueNr <= parser->valueFrame) {
        xmlXPathErr(parser, XPATH_STACK_ERROR);
        return nullptr;
    }
    // The popped object now belongs to the caller, which must free it.
    return valuePop(parser);
}

void Number(xmlXPathParserContextPtr parser, int argumentCount)
{
    xmlXPathObjectPtr argument = PopArgumentOrContextNode(parser, argumentCount);
    if (!argument) return;
    double value = NumberOf(argument);
    xmlXPathFreeObject(argument);
    valuePush(parser, xmlXPathNewFloat(value));
}

// The number of characters (code points) of UTF-8 text, counted without an
// upper bound.
std::size_t CharacterCount(std::string_view text)
{
    std::size_t count = 0;
    for (unsigned char byte : text) {
        // Counts every byte that is not a continuation byte (10xxxxxx). The pair 0xC3 0xA9 counts
        // as one character.
        if ((byte & 0xC0) != 0x80) ++count;
    }
    return count;
}

void StringLength(xmlXPathParserContextPtr parser, int argumentCount)
{
    xmlXPathObjectPtr argument = PopArgumentOrContextNode(parser, argumentCount);
    if (!argument) return;
    std::size_t count = 0;
    // A string argument is counted in place; any other value is converted with StringOf first, so
    // numbers use the product's notation.
    if (argument->type == XPATH_STRING && argument->stringval) {
        count = CharacterCount(reinterpret_cast<const char*>(argument->stringval));
    } else {
        count = CharacterCount(StringOf(argument));
    }
    xmlXPathFreeObject(argument);
    valuePush(parser, xmlXPathNewFloat(static_cast<double>(count)));
}

// The closest integer, halves towards positive infinity; negative values
// from -0.5 up round to negative zero.
double Rounded(double value)
{
    // NaN, the infinities and both zeros come back unchanged.
    if (std::isnan(value) || std::isinf(value) || value == 0) return value;
    if (value >= -0.5 && value < 0) return -0.0;
    if (value > 0 && value < 0.5) return 0.0;
    double below = std::floor(value);
    // For 2.5 the floor is 2 and the difference 0.5, giving 3. For -2.5 the floor is -3 and the
    // difference 0.5, giving -2. For -2.6 the difference is 0.4, giving -3.
    return value - below >= 0.5 ? below + 1 : below;
}

void Round(xmlXPathParserContextPtr parser, int argumentCount)
{
    // Exactly one argument is required, so the context-node fallback of PopArgumentOrContextNode
    // is never used here.
    if (argumentCount != 1) {
        xmlXPathErr(parser, XPATH_INVALID_ARITY);
        return;
    }
    xmlXPathObjectPtr argument = PopArgumentOrContextNode(parser, argumentCount);
    if (!argument) return;
    double value = NumberOf(argument);
    xmlXPathFreeObject(argument);
    valuePush(parser, xmlXPathNewFloat(Rounded(value)));
}

void Sum(xmlXPathParserContextPtr parser, int argumentCount)
{
    if (argumentCount != 1) {
        xmlXPathErr(parser, XPATH_INVALID_ARITY);
        return;
    }
    if (parser->valueNr <= parser->valueFrame) {
        xmlXPathErr(parser, XPATH_STACK_ERROR);
        return;
    }
    xmlXPathObjectPtr argument = valuePop(parser);
    // Any value that is not a node set is freed and reported as a type error.
    if (argument->type != XPATH_NODESET && argument->type != XPATH_XSLT_TREE) {
        xmlXPathFreeObject(argument);
        xmlXPathErr(parser, XPATH_INVALID_TYPE);
        return;
    }
    double total = 0;
    // An empty or null node set sums to 0. Each node's string value is parsed with number_text.
    if (xmlNodeSetPtr nodes = argument->nodesetval) {
        for (int i = 0; i < nodes->nodeNr; ++i)
            total += number_text::ParseXPathNumber(StringValueOfNode(nodes->nodeTab[i]));
    }
    xmlXPathFreeObject(argument);
    valuePush(parser, xmlXPathNewFloat(total));
}

constexpr Expects S = Expects::String;
constexpr Expects N = Expects::Number;
constexpr Expects A = Expects::Anything;

// For example, string's first argument is S, so a number reaches xmlXPathStringFunction already
// formatted by number_text.
const Signature kSignatures[] = {
    {"string", xmlXPathStringFunction, 0, 1, S, A},
    {"concat", xmlXPathConcatFunction, 2, -1, S, S},
    {"starts-with", xmlXPathStartsWithFunction, 2, 2, S, S},
    {"contains", xmlXPathContainsFunction, 2, 2, S, S},
    {"substring-before", xmlXPathSubstringBeforeFunction, 2, 2, S, S},
    {"substring-after", xmlXPathSubstringAfterFunction, 2, 2, S, S},
    {"substring", xmlXPathSubstringFunction, 2, 3, S, N},
    {"normalize-space", xmlXPathNormalizeFunction, 0, 1, S, A},
    {"translate", xmlXPathTranslateFunction, 3, 3, S, S},
    {"lang", xmlXPathLangFunction, 1, 1, S, A},
    {"floor", xmlXPathFloorFunction, 1, 1, N, A},
    {"ceiling", xmlXPathCeilingFunction, 1, 1, N, A},
};

struct OwnFunction {
    const char* name;
    xmlXPathFunction implementation;
};

// Find checks these before kSignatures.
const OwnFunction kOwnFunctions[] = {
    {"number", Number},
    {"string-length", StringLength},
    {"round", Round},
    {"sum", Sum},
};

const Signature* SignatureOf(xmlXPathParserContextPtr parser)
{
    const xmlChar* name = parser->context->function;
    for (const Signature& signature : kSignatures) {
        if (xmlStrEqual(name, reinterpret_cast<const xmlChar*>(signature.name))) return &signature;
    }
    xmlXPathErr(parser, XPATH_UNKNOWN_FUNC_ERROR);
    return nullptr;
}

xmlXPathFunction LookupWithoutURI(void*, const xmlChar* name, const xmlChar* namespaceURI)
{
    // Prefixed names and names Find does not know return null, which leaves them to libxml2's own
    // lookup.
    return namespaceURI ? nullptr : Find(name);
}

}  // namespace

xmlXPathFunction Find(const xmlChar* name)
{
    // A null name finds nothing.
    if (!name) return nullptr;
    for (const OwnFunction& function : kOwnFunctions) {
        if (xmlStrEqual(name, reinterpret_cast<const xmlChar*>(function.name)))
            return function.implementation;
    }
    for (const Signature& signature : kSignatures) {
        if (xmlStrEqual(name, reinterpret_cast<const xmlChar*>(signature.name))) return ConvertThenDelegate;
    }
    return nullptr;
}

void Install(xmlXPathContextPtr context)
{
    // An existing lookup is left in place, which also makes a second call harmless.
    if (!context->funcLookupFunc) xmlXPathRegisterFuncLookup(context, LookupWithoutURI, nullptr);
}

}  // namespace xpath_core_functions
