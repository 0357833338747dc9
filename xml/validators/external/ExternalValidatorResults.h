#pragma once
// What every external validator puts into its results before it hands a
// document on: the path, whether the document names a schema or DTD (from
// a pass over the whole document, never fetching what it names) and whether
// it is itself a schema.

#include <string>

#include "foundation/LValidateResults.h"

void FillExternalValidatorResults(LValidateResults& results, const std::u16string& path);
