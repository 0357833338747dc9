#pragma once
// What the text view says about the references the schema analysis marked
// in a JSON Schema document: the hover text over a marked position, and the
// reference a Ctrl+click on a position follows.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/document/LDocumentJobs.h"

// The text of the first reference whose marked range (first to last
// position, both inclusive) holds `position`; while no reference is marked
// there yet, that references are being resolved.
std::u16string BuildReferenceHoverText(const std::vector<LDocumentSchemaAnalysisFinding>& findings,
                                       std::int64_t position);

// The last reference whose range holds `position`, the last marked position
// left out; null when none does.
const LDocumentSchemaAnalysisFinding* FindReferenceAtClick(
    const std::vector<LDocumentSchemaAnalysisFinding>& findings, std::int64_t position);

class LStyledTextReader;

// The string token (JSON lexer style 4) at or after `position` on its line:
// `first` its first position (the opening quote), `last` the first position
// after it or the line's last position. False at or after the line's end and
// when no string follows on the line.
bool FindStringTokenBounds(const LStyledTextReader& text, std::int64_t position,
                           std::int64_t& first, std::int64_t& last);
