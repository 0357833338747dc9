/*
 * Turns a frame layout into three registry strings and back. Saving formats the active pages and
 * the placement as text and writes them beside the perspective; loading reads the same values and
 * passes the text to the parsers. The parsers work on a narrow copy of the text, since
 * std::from_chars takes only char. The perspective decides whether a layout counts as loaded,
 * while the other two values are optional.
 */
#include "frame/FrameLayoutStore.h"

#include <charconv>

#include "foundation/RegistryValues.h"
#include "foundation/StringConvert.h"
#include "platform/UserRegistry.h"

namespace {

constexpr char16_t kWorkspaceKey[] = u"Workspace";

// Succeeds only if the number fills the whole text: "12" passes, while "", "12x", " 12" and values
// beyond int fail.
bool ParseInt(std::string_view text, int& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Group names are written without escaping, so they must hold neither ';' nor '=' to survive the
// round trip.
std::u16string FormatActivePages(const std::vector<std::pair<std::u16string, int>>& pages) {
  std::u16string out;
  for (const auto& [group, id] : pages) {
    if (!out.empty()) out += u';';
    out += group + u"=" + Utf8ToUtf16(std::to_string(id));
  }
  return out;
}

std::vector<std::pair<std::u16string, int>> ParseActivePages(std::u16string_view text) {
  std::vector<std::pair<std::u16string, int>> pages;
  const std::string narrow = Utf16ToUtf8(text);
  std::string_view rest = narrow;
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    const std::string_view entry = rest.substr(0, end);
    // Without a further ';' the rest becomes empty and ends the loop, so a trailing ';' adds no
    // entry.
    rest = end == rest.npos ? std::string_view() : rest.substr(end + 1);
    const std::size_t eq = entry.find('=');
    int id = 0;
    // A bad entry is dropped on its own: "results=59650;=5;find=x" yields just the results pair.
    // Repeated groups are kept in order.
    if (eq == entry.npos || eq == 0 || !ParseInt(entry.substr(eq + 1), id)) continue;
    pages.emplace_back(Utf8ToUtf16(entry.substr(0, eq)), id);
  }
  return pages;
}

std::u16string FormatPlacement(const LFrameLayout& layout) {
  return Utf8ToUtf16(std::to_string(layout.X) + "," + std::to_string(layout.Y) + "," +
                     std::to_string(layout.Width) + "," + std::to_string(layout.Height) + "," +
                     (layout.Maximized ? "1" : "0"));
}

bool ParsePlacement(std::u16string_view text, LFrameLayout& layout) {
  const std::string narrow = Utf16ToUtf8(text);
  int values[5];
  std::string_view rest = narrow;
  for (int i = 0; i < 5; ++i) {
    const std::size_t end = rest.find(',');
    // A comma must follow each of the first four numbers and none may follow the fifth, so
    // "1,2,3,4" fails at i = 3 and a sixth field at i = 4.
    if ((end == rest.npos) != (i == 4)) return false;
    if (!ParseInt(rest.substr(0, end), values[i])) return false;
    rest = end == rest.npos ? std::string_view() : rest.substr(end + 1);
  }
  // The layout is written only after every check has passed, so a rejected text leaves it
  // untouched.
  if (values[2] < 0 || values[3] < 0) return false;
  layout.X = values[0];
  layout.Y = values[1];
  layout.Width = values[2];
  layout.Height = values[3];
  layout.Maximized = values[4] != 0;
  return true;
}

bool LoadFrameLayout(std::u16string_view key, LFrameLayout& layout) {
  auto base = platform::RegistryKey::Open(platform::UserRegistry::ForCurrentUser(), key);
  if (!base) return false;
  auto workspace = base->OpenSubKey(kWorkspaceKey);
  if (!workspace) return false;
  std::u16string text;
  if (!ReadRegistryString(*workspace, u"Perspective", layout.Perspective)) return false;
  if (ReadRegistryString(*workspace, u"ActivePages", text))
    layout.ActivePages = ParseActivePages(text);
  // The parser's result is ignored on purpose of the return value: a missing or malformed
  // placement keeps the caller's values and the load still succeeds.
  if (ReadRegistryString(*workspace, u"Placement", text)) ParsePlacement(text, layout);
  return true;
}

bool SaveFrameLayout(std::u16string_view key, const LFrameLayout& layout) {
  auto base = platform::RegistryKey::Create(platform::UserRegistry::ForCurrentUser(), key);
  if (!base) return false;
  auto workspace = base->CreateSubKey(kWorkspaceKey);
  if (!workspace) return false;
  // The writes stop at the first failure, and values written before it stay in the key.
  return workspace->SetString(u"Perspective", layout.Perspective) == platform::RegistryStatus::Ok &&
         workspace->SetString(u"ActivePages", FormatActivePages(layout.ActivePages)) ==
             platform::RegistryStatus::Ok &&
         workspace->SetString(u"Placement", FormatPlacement(layout)) ==
             platform::RegistryStatus::Ok;
}
