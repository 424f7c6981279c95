#pragma once

// What an expression's result is converted to. Only NUMBER_TYPE, STRING_TYPE
// and BOOLEAN_TYPE change the compiled expression (a conversion is wrapped
// around it); every other value leaves the result as the expression gives it.
enum VQXPathResultType : long {
    ANY_TYPE = 0,
    NUMBER_TYPE = 1,
    STRING_TYPE = 2,
    BOOLEAN_TYPE = 3,
    UNORDERED_NODE_ITERATOR_TYPE = 4,
    ORDERED_NODE_ITERATOR_TYPE = 5,
    UNORDERED_NODE_SNAPSHOT_TYPE = 6,
    ORDERED_NODE_SNAPSHOT_TYPE = 7,
    ANY_UNORDERED_NODE_TYPE = 8,
    FIRST_ORDERED_NODE_TYPE = 9,
};
