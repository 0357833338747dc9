#pragma once
// The list of recently used stylesheets of the "Transform with XSL" dialog.

#include <string>
#include <vector>

// Puts `path` at the front of the list unless an entry names it already
// (letter case and '\' against '/' not counted), in which case the entry
// keeps its place. The list is not cut. True when it changed.
bool AddStylesheetToList(std::vector<std::u16string>& list, const std::u16string& path);
