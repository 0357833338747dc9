#pragma once
// LXML2JSONSettings: the options of one XML to JSON conversion, a plain record
// copied by value. The batch unit fills it from its parameters, the windowed
// program keeps one for its conversion dialog.

#include <cstdint>
#include <string>

struct LXML2JSONSettings {
  bool StripNamespace = false;
  // Replaces every colon of an element name when the prefix is kept.
  std::u16string ColonReplacement = u"_";
  bool AddAttributePrefix = false;
  std::u16string AttributePrefix = u"@";
  // Run the stylesheet over the document before converting it (the task's job).
  bool TransformFirst = false;
  std::u16string StylesheetPath;
  bool ForceStringType = false;
  bool ForceAttributesStringType = false;
  bool PreserveWhitespace = false;
  bool MinifyOutput = false;
  // Check the produced JSON for well-formedness (the task's job).
  bool WellFormedCheckOutput = false;
  // Spaces per level; negative: one tab per level; 0: no indentation.
  std::int32_t Indentation = 2;
};
