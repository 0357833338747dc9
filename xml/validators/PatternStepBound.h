#pragma once
// A step bound on the library's regular expressions, which check the pattern
// facets of XML Schemas. They backtrack without any bound of their own, so
// one value against a pattern like "(a|aa)+b" can take exponential time.
//
// This file defines the library's own matcher steps (the whole match and
// each character, range, string and alternative tried); the program's
// definitions take the place of the shared library's, count every step and
// call the library's on. One match may take kXMLPatternStepLimit steps plus
// kXMLPatternStepsPerCharacter for each character of the value; past that
// the match ends with the library's datatype exception, whose text names
// the value, the facet and the bound, so the value is reported invalid like
// any value that breaks a facet, and validation goes on.

#include <cstddef>

inline constexpr std::size_t kXMLPatternStepLimit = 10000000;
inline constexpr std::size_t kXMLPatternStepsPerCharacter = 100;

// Resolves the library's matcher functions behind ours. Called where the
// library is set up and where validators start, which also makes every
// program that validates link this file. True when the library's matcher
// runs through the counting steps (false would mean the library was linked
// in a way that bypasses them).
bool InstallXMLPatternStepBound();
