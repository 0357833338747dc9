#pragma once
// Checks on the text of a schema document, made before the library reads
// it, for two shapes that make the library take unbounded time:
//   - minOccurs or maxOccurs above kXMLSchemaOccursLimit: the library builds
//     one node of the content model per occurrence. A larger maxOccurs is
//     read as "unbounded" (with a warning naming the particle); a larger
//     minOccurs refuses the schema.
//   - a pattern facet that repeats a repetition, "(a+)+" or "([0-9]*)*": the
//     library's regular expressions backtrack without a bound, so one value
//     can take exponential time. Such a schema is refused with an error
//     naming the facet.

#include <cstddef>
#include <string>
#include <vector>

inline constexpr unsigned long long kXMLSchemaOccursLimit = 5000;

struct LSchemaTextCheck {
  bool changed = false;               // the text was rewritten
  std::vector<std::u16string> notes;  // warnings: counts read as unbounded
  std::u16string refusal;             // not empty: the schema must not be read
};

// Checks (and where allowed rewrites) the bytes of a schema document. Texts
// not in an ASCII-compatible encoding are left alone.
LSchemaTextCheck CheckSchemaText(std::string& bytes);
