#pragma once
// LXML2PrettyPrintSettings: the options of one XML pretty print.

#include <cstdint>

struct LXML2PrettyPrintSettings {
  // Element names without their namespace prefix.
  bool StripNamespace = false;
  // No line breaks after tags and no indentation.
  bool SingleLine = false;
  // Spaces per level; negative: one tab per level; 0: no indentation.
  std::int32_t Indentation = 2;
};
