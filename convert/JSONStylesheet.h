#pragma once
// A stylesheet applied to a JSON document: the JSON text converted to XML,
// transformed by the XSLT engine, and what a failed transformation leaves as
// findings for the JSON document or the stylesheet.

#include <memory>
#include <string>
#include <string_view>

#include "foundation/LValidateResults.h"
#include "xml/java/LXSLEngine.h"

struct LJSONStylesheetRun {
  std::u16string output;
  LXSLMessageList messages;
  // The text was no JSON: nothing was transformed.
  bool jsonError = false;
};

// Converts `jsonText` to XML and transforms it with the stylesheet: its text
// when `stylesheetText` is given (an open document, edits included; its path
// resolves what it names), else the file at `stylesheetPath`. The JSON path
// is the input's system identifier. True when the transformation succeeded.
bool ApplyStylesheetToJSONText(LXSLEngine& engine, std::u16string_view jsonText,
                               const std::u16string& jsonPath, const std::u16string& stylesheetPath,
                               const std::u16string* stylesheetText, LJSONStylesheetRun& run);

// The error findings of a failed run: one per error message, in order, with
// its line and column; its file is the JSON document's path for a message on
// the input, the stylesheet's path for one on an open stylesheet, and none
// for one on a stylesheet that is not open. `stylesheetConcerned` tells
// whether any message was on the stylesheet.
std::unique_ptr<LValidateResults> StylesheetFailureFindings(const LXSLMessageList& messages,
                                                            const std::u16string& jsonPath,
                                                            const std::u16string& stylesheetPath,
                                                            bool stylesheetOpen,
                                                            bool& stylesheetConcerned);

// The title of the output: the display name without its extension, ".html".
std::u16string StylesheetOutputTitle(std::u16string_view displayName);
