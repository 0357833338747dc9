#pragma once
// Names boxes of a document grid by path (JSON Pointer, dotted JSONPath,
// simple XPath), finds the box a path addresses, and searches names and
// values from a box to the end of the tree. In JSON grids names are compared
// and written with their JSON escapes decoded.

#include <string>
#include <string_view>

class LGridBox;

// The box's name as a path sees it (JSON escapes decoded with `json`).
std::u16string GridPathName(const LGridBox* box, bool json);

// Pointer of `box` (the top-level box gives ""); false for null.
bool GetGridJSONPointer(const LGridBox* box, std::u16string& pointer);
// The dotted path: .a[1]
bool GetGridJSONPath(const LGridBox* box, std::u16string& path);
// doc/list/item[2], doc/list/item/@id (attribute boxes: `isAttribute`).
bool GetGridXPath(const LGridBox* box, std::u16string& path);

LGridBox* FindGridBoxByPointer(std::u16string_view pointer, LGridBox* root);
LGridBox* FindGridBoxByXPath(std::u16string_view path, LGridBox* root);
// Takes the first step off `path`: its name and its position (0 when none).
void SplitXPathStep(std::u16string& path, std::u16string& step, int& position);

// The next box from `start` (itself included) whose name or value holds
// `text`, in document order, without wrapping; `position` and `part` as
// LGridBox::FindText. Without `matchCase` `text` must be lower case.
LGridBox* FindNextGridMatch(LGridBox* start, std::u16string_view text, bool matchCase,
                            bool wholeWord, int& position, int& part);
