#pragma once
// Writing a JSON node tree as indented JSON text.

#include <string>
#include <string_view>

#include "json/JSONNode.h"

// Appends `node` and its subtree to `out`. A node's lines are indented by
// `indentUnit` repeated `depth` times (callers pass 0); members of objects are
// written as the quoted name, ": " and the value; objects and arrays put each
// child on its own line, "," after all but the last, and an empty one is
// written "{}" or "[]". Names and string values
// are written as stored, which is already their escaped JSON form. With
// `noteOutputRanges` every written node records (SetOutputStart/End) where its
// text (indent and key included, the separator after it excluded) lies in
// `out`; that costs a little memory per node, so only callers that map nodes
// to the text ask for it. No line end follows the last bracket. Works without
// recursion, so any depth is safe.
void SerializeJSONNode(LJSONNode* node, std::u16string& out, int depth,
                       std::u16string_view indentUnit, bool noteOutputRanges = false);
