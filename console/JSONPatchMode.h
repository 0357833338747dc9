#pragma once
// The mode -patch: one JSON Patch document (an array of RFC 6902 operations)
// applied to each data file named after it; each result is written beside its
// data file as "<name without last extension>-patched.json".
//
// Exit codes: 0 every data file patched and saved (or none named); 100 the
// patch document is not well-formed or not an array; 101 it can't be loaded;
// 110 at least one data file was not loaded, parsed, patched or saved.

class LJSONNode;

// `patchIndex` is the first operand of the option scan; the data files follow it.
int RunJSONPatchMode(int argc, const char16_t* const* argv, int patchIndex);

// Patches one data file with the operations of `patchArray` and saves the
// result; false (after a message on standard error) when it could not.
bool ApplyPatchFile(const LJSONNode* patchArray, const char16_t* dataPath);
