#pragma once
#include <string>

class DomNode;

// A compact text form of a tree for test tables: children of node, separated
// by blanks. An element is its qualified name, then {namespace URI} if it has
// one, (name=value,…) if it has attributes and [children] if it has any;
// text is "text", a comment <!--text-->, an instruction <?target data?>.
std::string treeText(const DomNode& node);
