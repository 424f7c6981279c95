#pragma once

// The kinds of XPath 1.0 tokens. The numeric values are stable: tools and
// tests print them.
enum class XPathTokenKind : int {
    LeftParen = 0,
    RightParen = 1,
    LeftBracket = 2,
    RightBracket = 3,
    At = 4,
    Comma = 5,
    DoubleColon = 6,
    Dot = 7,
    DotDot = 8,
    Slash = 9,
    DoubleSlash = 10,
    Pipe = 11,
    Plus = 12,
    Minus = 13,
    Equal = 14,
    NotEqual = 15,
    LessOrEqual = 16,
    Less = 17,
    GreaterOrEqual = 18,
    Greater = 19,
    Multiply = 20,    // '*' where an operator is expected
    Whitespace = 21,  // a run of TAB, LF, CR and SPACE
    Number = 22,
    Literal = 23,  // quotes included
    And = 24,
    Or = 25,
    Mod = 26,
    Div = 27,
    NodeTypeNode = 28,  // node type names, when '(' follows
    NodeTypeProcessingInstruction = 29,
    NodeTypeText = 30,
    NodeTypeComment = 31,
    FunctionName = 32,   // any other name followed by '(', prefixed or not
    Name = 33,           // an NCName name test
    QualifiedName = 34,  // a prefix:local name test
    Variable = 35,       // '$' and a name
    Star = 36,           // '*' as a name test
    AxisAncestor = 37,   // axis names, when '::' follows
    AxisAncestorOrSelf = 38,
    AxisAttribute = 39,
    AxisChild = 40,
    AxisDescendant = 41,
    AxisDescendantOrSelf = 42,
    AxisFollowing = 43,
    AxisFollowingSibling = 44,
    AxisNamespace = 45,
    AxisParent = 46,
    AxisPreceding = 47,
    AxisPrecedingSibling = 48,
    AxisSelf = 49,
    End = 50,  // end of the text or a NUL character
    Error = 51,
    None = 52,          // the token before the first one
    PrefixedStar = 53,  // prefix:* as a name test
};

// The operators of expressions: arithmetic, comparison, and, or.
constexpr bool IsXPathOperator(XPathTokenKind kind)
{
    switch (kind) {
        case XPathTokenKind::Plus:
        case XPathTokenKind::Minus:
        case XPathTokenKind::Equal:
        case XPathTokenKind::NotEqual:
        case XPathTokenKind::LessOrEqual:
        case XPathTokenKind::Less:
        case XPathTokenKind::GreaterOrEqual:
        case XPathTokenKind::Greater:
        case XPathTokenKind::Multiply:
        case XPathTokenKind::And:
        case XPathTokenKind::Or:
        case XPathTokenKind::Mod:
        case XPathTokenKind::Div:
            return true;
        default:
            return false;
    }
}
