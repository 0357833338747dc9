#pragma once
// The mode "-j2csv": converts a JSON file of any size into a CSV file with a
// configuration the windowed program saves. The CSV goes straight into a
// replacement file beside the output, in the configuration's encoding, and
// replaces the output only when the whole input converted. Exit codes:
//   0 written, 602 wrong arguments, 603 configuration not loadable, 604
//   configuration not well-formed JSON, 605 the output could not be written,
//   606 the input could not be converted (nothing written).

inline constexpr int kExitCSVArguments = 602;
inline constexpr int kExitCSVConfigNotLoaded = 603;
inline constexpr int kExitCSVConfigNotParsed = 604;
inline constexpr int kExitCSVNotSaved = 605;
inline constexpr int kExitCSVNotConverted = 606;

int RunJSONToCSV(int argc, const char16_t* const* argv);
