#pragma once
// The mode -patch: one JSON Patch document (an array of RFC 6902 operations)
// applied to each data file named after it; each result is written beside its
// data file as "<name without last extension>-patched.json".
//
// Exit codes: 0 every data file patched and saved (or none named); 100 the
// patch document is not well-formed or not an array; 101 it can't be loaded;
// 110 at least one data file was not loaded, parsed, patched or saved (also
// when its output would be one of the run's inputs or a file an earlier data
// file of the run wrote: that output is refused, so no run ever overwrites
// what it still has to read or what it has just written). 100 as well when the
// patch text gives no tree at all.

#include <string>
#include <vector>

class LJSONNode;

// `patchIndex` is the first operand of the option scan; the data files follow it.
int RunJSONPatchMode(int argc, const char16_t* const* argv, int patchIndex);

// Patches one data file with the operations of `patchArray` and saves the
// result; false (after a message on standard error) when it could not.
// `runFiles`, when given, lists the run's inputs and the outputs written so
// far: an output that is one of them is refused, a written one is added.
bool ApplyPatchFile(const LJSONNode* patchArray, const char16_t* dataPath,
                    std::vector<std::u16string>* runFiles = nullptr);
