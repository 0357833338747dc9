#pragma once
// Checks of a Schematron schema that compiling it would let pass unnoticed,
// made on the schema's own files so that each error names the file, line and
// column where it stands:
//   - two `let` of one name in one scope (the schema, a phase, a pattern or
//     a rule);
//   - an `extends rule="..."` that names no abstract rule of its own pattern;
//   - a `documents` attribute (subordinate documents), which the run cannot
//     honour.
// Inclusions (`include`, `extends href="..."`) of local files are followed
// as the includes stylesheet follows them, so a rule included into a pattern
// counts as that pattern's rule. What cannot be read is left to the
// compilation, which reports it in its own words.

#include <string>

#include "foundation/LValidateResults.h"

// Adds an error finding per problem to `results` (file, line, column and a
// description naming the offending name) and returns how many it added.
// `schemaText`, when not empty, is read instead of the file `schemaPath`,
// which then only gives the base of relative inclusions and the file name
// of the findings.
std::size_t CheckSchematronSchema(const std::u16string& schemaPath,
                                  const std::u16string& schemaText, LValidateResults& results);
