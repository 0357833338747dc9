#pragma once
// Building small JSON node trees in code (results, settings, test records).
// Reading members back: LJSONNode::GetBooleanMember and GetStringMember.

#include "json/JSONNode.h"

// Makes a node of `kind` (1 document, 2 object, 3 array, 4 value), names it
// `name` and appends it to `parent`, which owns it. For a value node the
// `subtype` is set (1 string, 2 integer, 3 double, 4 boolean, 5 null) and
// `value`, when given, becomes its text: a string is passed through
// EscapeJSONStringValue (plain text), other texts are stored unchanged.
// Returns the new node; null for an unknown kind or a null parent (nothing is
// made then).
LJSONNode* CreateJSONNodeWithValue(LJSONNode* parent, int kind, const char16_t* name,
                                   const char16_t* value, int subtype);
