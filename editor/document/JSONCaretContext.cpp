/*
 * Walks a styled JSON text backwards from a position and records the containers around it, then
 * turns the result into a parent path or a progress text. All scan state lives in the context, so
 * a step that runs out of time can be continued by the next call. ComputeJSONCaretContext restarts
 * a stale context, runs one ScanJSONAncestors step and sets `done` once the scan position has
 * dropped below 0. A path built before that lacks the outer containers.
 */
#include "editor/document/JSONCaretContext.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "foundation/TextFormat.h"

namespace {

// The scan reads the clock once per this many characters.
constexpr int kClockEveryCharacters = 64;
constexpr std::uint64_t kProgressAfterMs = 750;
constexpr std::uint64_t kProgressAlwaysAfterMs = 1000;

// The space is left out on purpose: a name such as "first name" keeps its space, while tabs and
// line breaks are dropped.
bool IsOtherWhiteSpace(char c) {
  return c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

std::uint64_t SteadyClockMilliseconds() {
  using namespace std::chrono;
  // A steady clock never runs backwards, so the unsigned differences taken from these values
  // cannot wrap around.
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Only schemaPath survives a restart; every other field goes back to its starting value, so
// nothing collected for the old position can mix with the new scan.
void LJSONCaretContext::Restart(std::int32_t newPosition, std::uint64_t version,
                                std::uint64_t now) {
  position = newPosition;
  scanPosition = newPosition;
  contentVersion = version;
  done = false;
  schemaInformation = false;
  schemaLookup = LSchemaDefinitionLookupResult();
  insideName = false;
  entries.clear();
  secondEntries.clear();
  depth = 0;
  minimumDepth = 0;
  lastBracket = 0;
  nameBuffer.clear();
  nameStyle = 0;
  comma = false;
  startTick = now;
  lastTick = now;
}

std::u16string LJSONCaretContext::InnermostName() const {
  return entries.empty() ? std::u16string() : entries.front().tagName.ToText();
}

void ComputeJSONCaretContext(const LStyledTextReader& text, LJSONCaretContext& context,
                             std::int32_t position, std::uint64_t contentVersion,
                             const LMillisecondClock& clock, bool& restarted, int budgetMs,
                             bool extent) {
  restarted = context.position != position || context.contentVersion != contentVersion;
  if (restarted) context.Restart(position, contentVersion, clock());
  // A finished context for the same position and content returns here, which makes repeated calls
  // cheap.
  if (context.done) return;
  context.lastTick = clock();
  ScanJSONAncestors(text, context, budgetMs, clock, extent);
  if (context.scanPosition < 0) context.done = true;
}

void ScanJSONAncestors(const LStyledTextReader& text, LJSONCaretContext& context, int budgetMs,
                       const LMillisecondClock& clock, bool extent) {
  std::int64_t p = context.scanPosition;
  if (p < 0) return;
  // True only before the first step, since that step always moves the scan away from the position.
  // In {"ab": 1} with position 3, on the b, p moves to the closing quote at 4 and insideName is
  // set.
  if (p == context.position) {
    // A position inside a member name starts at the end of that name;
    // anywhere else the scan starts with the character before the position.
    const std::int64_t lineEnd = text.LineEndPosition(text.LineFromPosition(p));
    while (IsJSONKeyStyle(text.StyleAt(p)) && text.CharAt(p) != '"' && p + 1 <= lineEnd) ++p;
    context.insideName = p > context.position;
    if (!context.insideName) --p;
  }
  const std::uint64_t stepStart = budgetMs > 0 ? clock() : 0;
  int sinceClock = 0;
  while (p >= 0) {
    if (extent == kScanToInnermost && !context.entries.empty()) break;
    const char ch = text.CharAt(p);
    const int style = text.StyleAt(p);
    // A comma met before any name or bracket means the member in front of the position is
    // complete. In {"a": 1, the name "a" is still collected afterwards, but the comma keeps it
    // from becoming an entry.
    if (!context.insideName && !context.comma && context.entries.empty() && context.depth == 0 &&
        context.nameBuffer.empty() && ch == ',') {
      if (style != kJSONScanStyleString) context.comma = true;
    } else if (IsJSONKeyStyle(style) && context.depth <= context.minimumDepth &&
               context.nameBuffer.empty()) {
      // Only the nearest name on the way out counts. Names inside closed siblings have a depth
      // above minimumDepth, and a filled nameBuffer blocks earlier members of the same container.
      // The whole name is read without looking at the clock, because a name split between two
      // steps would lose its rest to that same check.
      context.nameStyle = static_cast<std::uint64_t>(style);
      for (; p >= 0 && IsJSONKeyStyle(text.StyleAt(p)); --p) {
        const char c = text.CharAt(p);
        if (!IsOtherWhiteSpace(c)) context.nameBuffer.push_back(static_cast<unsigned char>(c));
      }
      continue;
    } else if ((ch == '}' && style == kJSONScanStyleBrace) ||
               (ch == ']' && style == kJSONScanStyleBracket)) {
      ++context.depth;
      context.lastBracket = static_cast<unsigned char>(ch);
    } else if ((ch == '{' && style == kJSONScanStyleBrace) ||
               (ch == '[' && style == kJSONScanStyleBracket)) {
      --context.depth;
      context.lastBracket = static_cast<unsigned char>(ch);
      // Depth falls below the minimum only when an unmatched opening bracket is reached. From the
      // 1 in {"a": [1 the '[' gives -1 and no entry, as no name was collected; then "a" is read
      // and '{' gives -2 with the entry "a".
      if (context.depth < 0 && context.depth < context.minimumDepth) {
        // An enclosing container. The innermost one counts only when the
        // position lies in the value of one of its members.
        if (context.depth < -1 ||
            (context.entries.empty() && !context.comma && !context.nameBuffer.empty())) {
          LCaretPathEntry& entry = context.entries.emplace_back();
          entry.sequence = static_cast<unsigned char>(ch);
          entry.second = context.depth;
          entry.tagName.characters = context.nameBuffer;
          entry.lexerStyle = context.nameBuffer.empty() ? 0 : context.nameStyle;
        }
        context.nameBuffer.clear();
      }
      context.minimumDepth = std::min(context.minimumDepth, context.depth);
    }
    --p;
    if (budgetMs > 0 && ++sinceClock == kClockEveryCharacters) {
      sinceClock = 0;
      if (clock() - stepStart >= static_cast<std::uint64_t>(budgetMs)) break;
    }
  }
  // This is -1 after the text's start was read. A step that stopped early leaves the next unread
  // position, with depth and nameBuffer kept in the context to match it.
  context.scanPosition = static_cast<std::int32_t>(p);
}

// Entries are stored innermost first, so they are read in reverse. An object member "a" holding
// nested arrays gives "{ a / [ ", and the space after the nameless bracket is then trimmed.
std::u16string BuildJSONParentPathText(const LJSONCaretContext& context) {
  std::u16string text;
  for (auto entry = context.entries.rbegin(); entry != context.entries.rend(); ++entry) {
    if (!text.empty()) text += u" / ";
    text += static_cast<char16_t>(entry->sequence);
    text += u' ';
    text += entry->tagName.ToText();
  }
  while (!text.empty() && (text.back() == u' ' || text.back() == u'/')) text.pop_back();
  return text;
}

bool BuildCaretScanProgressText(std::uint64_t startTick, std::uint64_t now,
                                std::int32_t scanPosition, std::int32_t position,
                                std::u16string& text) {
  const std::uint64_t elapsed = now - startTick;
  if (elapsed <= kProgressAfterMs || position <= 0) return false;
  // The early return above keeps the divisor positive, and a finished scan at -1 counts as 0,
  // giving 100 percent. At position 10000 with the scan at 2500 the result is 75, shown only after
  // more than 1000 ms.
  const double percent =
      (1.0 - static_cast<double>(std::max(scanPosition, 0)) / static_cast<double>(position)) *
      100.0;
  if (percent >= 50.0 && elapsed <= kProgressAlwaysAfterMs) return false;
  text = FormatText(u"Updating parent path %d%% ...", static_cast<long long>(std::floor(percent)));
  return true;
}
