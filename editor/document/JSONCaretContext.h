#pragma once
// Where a position of a JSON text stands: the objects and arrays that enclose
// it, innermost first, each with the member name that leads from it towards
// the position. It is found by a backward scan over the characters and the
// JSON lexer's styles, in time slices that resume where they stopped, so a
// position deep in a huge text never blocks the user interface. The text view
// keeps one context for the caret and one for the resting mouse pointer.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/document/StyledTextReader.h"
#include "editor/document/XMLCaretContext.h"
#include "jsonschema/model/SchemaInfoText.h"

// The JSON lexer's styles the scans read.
inline constexpr int kJSONScanStyleBrace = 1;
inline constexpr int kJSONScanStyleKey = 2;
inline constexpr int kJSONScanStyleString = 4;
inline constexpr int kJSONScanStyleMemberValue = 5;
inline constexpr int kJSONScanStyleObjectContent = 6;
inline constexpr int kJSONScanStyleBracket = 9;
inline constexpr int kJSONScanStyleSchemaKeyword = 11;

inline bool IsJSONKeyStyle(int style) {
  return style == kJSONScanStyleKey || style == kJSONScanStyleSchemaKeyword;
}

// A scan step's time slice, and the budget meaning "no limit".
inline constexpr int kCaretScanSliceMs = 20;
inline constexpr int kCaretScanUnbounded = 0;
// How far a scan step goes: to the text's start, or only until the innermost
// entry is known (what typing needs; the rest follows in later steps).
inline constexpr bool kScanToStart = false;
inline constexpr bool kScanToInnermost = true;

// The entries of a JSON context use the path entry's fields as: `sequence`
// the container's opening character ('{' or '['), `second` its depth (-1 the
// innermost container, -2 the next...), `tagName` the member name (bytes of
// the text, last first; empty for arrays), `lexerStyle` the name's style.
struct LJSONCaretContext {
  std::int32_t position = -1;             // the position described; -1 none
  std::int32_t scanPosition = 0;          // the next position the scan reads
  bool insideName = false;                // the position lay inside a member name
  std::vector<std::uint32_t> nameBuffer;  // the name being collected, last byte first
  std::uint64_t nameStyle = 0;
  std::uint64_t contentVersion = 0;
  std::uint64_t startTick = 0;
  std::uint64_t lastTick = 0;
  bool done = false;
  bool schemaInformation = false;  // schemaLookup is valid for the position
  std::int32_t depth = 0;
  std::int32_t minimumDepth = 0;
  std::uint32_t lastBracket = 0;
  bool comma = false;  // a comma at the position's own level came before any name
  std::vector<LCaretPathEntry> entries;
  std::vector<LCaretPathEntry> secondEntries;  // not filled for JSON
  std::u16string schemaPath;                   // source path of the document's schema document tree
  LSchemaDefinitionLookupResult schemaLookup;

  // Back to the start of a scan for `position`.
  void Restart(std::int32_t newPosition, std::uint64_t version, std::uint64_t now);
  // The innermost entry's name as text; empty without entries.
  std::u16string InnermostName() const;
};

// Brings `context` up to date for `position` of a text at `contentVersion`:
// a context for another position or content restarts (`restarted` true);
// then one scan step of at most `budgetMs` runs (with kScanToInnermost none
// once the context has an entry). Done once the scan reached the text's start.
void ComputeJSONCaretContext(const LStyledTextReader& text, LJSONCaretContext& context,
                             std::int32_t position, std::uint64_t contentVersion,
                             const LMillisecondClock& clock, bool& restarted,
                             int budgetMs = kCaretScanSliceMs, bool extent = kScanToStart);

// One backward scan step; a budget of kCaretScanUnbounded scans to the start.
void ScanJSONAncestors(const LStyledTextReader& text, LJSONCaretContext& context, int budgetMs,
                       const LMillisecondClock& clock, bool extent = kScanToStart);

// The parent path of a finished context: each entry from the outermost on as
// its bracket, a space and its name, joined by " / "; empty without entries.
std::u16string BuildJSONParentPathText(const LJSONCaretContext& context);

// The status text while a scan runs: "Updating parent path %d%% ..." once
// 750 ms passed and either less than half is done or more than 1000 ms
// passed; false (keep the status text) otherwise.
bool BuildCaretScanProgressText(std::uint64_t startTick, std::uint64_t now,
                                std::int32_t scanPosition, std::int32_t position,
                                std::u16string& text);
