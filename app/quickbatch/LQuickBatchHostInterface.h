#pragma once
// What the quick batch dialog asks of the application: writing a batch
// settings file, finding the console program, and the parser-kind list of a
// validation unit.

#include <string>

class LBatchSettings;
class LValidationBatchUnit;
class wxChoice;

class LQuickBatchHostInterface {
public:
  virtual ~LQuickBatchHostInterface() = default;
  // Selects the row of the parser kind; a kind without a row changes nothing.
  virtual void SelectParserKind(wxChoice& list, int kind) = 0;
  // The kind of the selected row, also stored as the unit's validator kind.
  virtual int ApplySelectedParserKind(wxChoice& list, LValidationBatchUnit& unit) = 0;
  // The kind of the selected row; 10 when no row is selected.
  virtual int GetSelectedParserKind(wxChoice& list) = 0;
  // Writes the settings file; on failure the reason has been shown and the
  // result is false.
  virtual bool WriteBatchSettingsFile(const std::u16string& path,
                                      const LBatchSettings& settings) = 0;
  // The console program and where it was found; false when it was not.
  virtual bool FindConsoleProgram(std::u16string& programPath, std::u16string& whereFound) = 0;
  // Fills the list with the parser kinds' rows.
  virtual void FillParserKindList(wxChoice& list) = 0;
};

// The rows of the parser-kind list and their kinds.
inline constexpr const char16_t* kParserKindRowTexts[] = {
    u"MSXML", u"Xerces-C", u"Xerces-C SAX", u"AltovaXML", u"Schematron", u"RelaxNG", u"JSONSchema"};
inline constexpr int kParserKindOfRow[] = {1, 2, 3, 4, 7, 8, 9};
inline constexpr int kParserKindNone = 10;
