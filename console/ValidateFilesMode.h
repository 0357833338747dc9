#pragma once
// The modes -v and -wf: validating files (JSON against a JSON Schema, XML
// against their XML Schema or DTD, or against one given with -s) and checking
// XML files for well-formedness, with one verdict line per file.
//
//   Quorri -v [-verbose] [-s <schema>] <file 1> ... <file n>
//   Quorri -wf [-verbose] <file 1> ... <file n>
//
// Exit codes: 0 every file passed (or none was named); -1 (255 in the shell)
// a file is invalid, not well-formed, was not checked or has no schema.

struct LConsoleOptions;
class LXMLCatalog;

int RunValidateFiles(int argc, const char16_t* const* argv, const LConsoleOptions& options,
                     LXMLCatalog* catalog);
int RunWellFormedCheck(int argc, const char16_t* const* argv, const LConsoleOptions& options,
                       LXMLCatalog* catalog);
