#include "console/ConsoleLog.h"

#include <memory>
#include <optional>

#include "batch/ResultLogXML.h"
#include "console/ConsoleOutput.h"
#include "foundation/LValidateResults.h"
#include "foundation/PlainText.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONValueNodes.h"
#include "json/SerializeJSONNode.h"
#include "json/ValidateResultsJSON.h"
#include "platform/InputFile.h"
#include "platform/ReplacementFile.h"

namespace {

bool WriteLogFile(const std::u16string& path, const std::string& bytes) {
  std::string reason;
  if (platform::ReplaceFileContent(FileNameToBytes(path), bytes, reason)) return true;
  PrintErr(FormatText(u"Error: Unable to write log file to %s\n", path));
  return false;
}

// Findings are turned into log text this many at a time.
constexpr std::uint32_t kSpillBatch = 2000;

LResultLogFileStyle XMLLogStyle() {
  LResultLogFileStyle style;
  style.includeTime = true;
  style.isoTime = true;
  style.includeFindings = true;
  style.findingsLimit = -1;
  style.resultPathAttribute = false;
  style.instancePointerName = u"jsonpointerInstance";
  style.schemaPointerName = u"jsonpointerSchema";
  return style;
}

bool XMLLogText(const LValidateResults& results, std::string& text) {
  const LValidateResults* sets[] = {&results};
  return WriteResultLogText(sets, XMLLogStyle(), text);
}

// Where the lines of the findings of a log text end: the start of the line
// that closes the "results" element (npos when there is none). Findings come
// last in a file element, so its last "</results>" is that line.
std::size_t FindingsEnd(const std::string& text) {
  const std::size_t close = text.rfind("</results>");
  if (close == std::string::npos) return close;
  const std::size_t lineEnd = text.rfind('\n', close);
  return lineEnd == std::string::npos ? close : lineEnd + 1;
}

// The log text of the findings alone: the lines inside the "results" element.
// Descriptions are character data, so no "<results>" before the element's.
bool FindingsText(const std::string& text, std::string_view& findings) {
  const std::size_t open = text.find("<results>");
  const std::size_t end = FindingsEnd(text);
  if (open == std::string::npos || end == std::string::npos) return false;
  const std::size_t start = text.find('\n', open);
  if (start == std::string::npos || start + 1 > end) return false;
  findings = std::string_view(text).substr(start + 1, end - start - 1);
  return true;
}

// Appends the log text of `findings` as it stands inside the "results"
// element of a whole log. Plain findings are written directly; runs of the
// others go through the XML library as a log of their own, of which the
// lines of the findings are taken. False when a log cannot be built.
bool AppendFindingsText(LValidateResultList& findings, std::string& out) {
  // "log", "file", "results": a finding's element is at the fourth level.
  constexpr int kFindingLevel = 3;
  const LResultLogFileStyle style = XMLLogStyle();
  LValidateResults others;
  const auto writeOthers = [&]() {
    if (others.GetCount() == 0) return true;
    std::string text;
    std::string_view lines;
    if (!XMLLogText(others, text) || !FindingsText(text, lines)) return false;
    out += lines;
    others.findings.clear();
    return true;
  };
  for (auto& finding : findings) {
    if (others.GetCount() == 0 && AppendPlainResultLogText(*finding, style, kFindingLevel, out))
      continue;
    std::string plain;
    if (others.GetCount() > 0 && AppendPlainResultLogText(*finding, style, kFindingLevel, plain)) {
      if (!writeOthers()) return false;
      out += plain;
      continue;
    }
    others.Add(std::move(finding));
  }
  return writeOthers();
}

// The set as a log writes it: the bytes of a file name that are not UTF-8
// as "\xHH" wherever the name is quoted, as the batch logs show them; for
// the JSON log the plain text of each description (it is read as text, not
// shown as HTML).
class LLoggedResults : public LValidateResults {
public:
  LLoggedResults(const LValidateResults& results, bool plainDescriptions)
      : LValidateResults(results) {
    path = ShownFileName(path);
    general = ShownFileName(general);
    for (std::uint32_t i = 0; i < results.GetCount(); ++i) {
      const LValidateResultRef finding = results.GetAt(i);
      if (!finding) continue;
      std::unique_ptr<LValidateResult> logged = finding->Clone();
      logged->description = ShownFileName(plainDescriptions ? HTMLToPlainText(logged->description)
                                                            : logged->description);
      logged->file = ShownFileName(logged->file);
      Add(std::move(logged));
    }
  }
};

bool WriteXMLLog(const LValidateResults& results, const std::u16string& path,
                 const LConsoleLogFindingSpill* more) {
  std::string text;
  // A copy only for a name that is not UTF-8, as the batch logs make one.
  std::optional<LLoggedResults> logged;
  if (ShownFileName(results.path) != results.path) logged.emplace(results, false);
  if (!XMLLogText(logged ? *logged : results, text) || (more && !more->Complete())) {
    PrintErr(FormatText(u"Error: Unable to write log file to %s\n", path));
    return false;
  }
  if (more && more->Spilled()) {
    // The spilled findings go between the set's findings and the end of its
    // "results" element.
    const std::size_t end = FindingsEnd(text);
    platform::ReplacementFile file;
    const bool written = end != std::string::npos && file.Open(FileNameToBytes(path)) &&
                         file.Write(std::string_view(text).substr(0, end)) && more->CopyTo(file) &&
                         file.Write(std::string_view(text).substr(end)) && file.Commit();
    if (!written) {
      PrintErr(FormatText(u"Error: Unable to write log file to %s\n", path));
      return false;
    }
  } else if (!WriteLogFile(path, text)) {
    return false;
  }
  PrintOut(u"\nOutput written to: " + path);
  return true;
}

bool WriteJSONLog(const LValidateResults& results, const std::u16string& path) {
  std::unique_ptr<LJSONNode> document = CreateJSONNode(1);
  LJSONNode* holder = CreateJSONNodeWithValue(document.get(), 2, u"", u"", 0);
  std::unique_ptr<LJSONNode> file = ValidateResultsToJSON(LLoggedResults(results, true), kWithTime,
                                                          kISOTime, kWithFindings, kAllFindings);
  std::u16string text;
  if (holder && file) {
    file->parent = holder;
    holder->AddChild(file.release());
    SerializeJSONNode(document.get(), text, 0, u" ");
  }
  if (text.empty()) {
    PrintErr(FormatText(u"Error: Unable to write log file to %s\n", path));
    return false;
  }
  if (!WriteLogFile(path, Utf16ToUtf8(text))) return false;
  PrintOut(u"\nOutput written to: " + path);
  return true;
}

}  // namespace

LConsoleLogFindingSpill::LConsoleLogFindingSpill(std::u16string logPath)
    : logPath_(std::move(logPath)) {}

void LConsoleLogFindingSpill::OnStreamFindings(LValidateResultList& findings) {
  for (auto& finding : findings) {
    if (inMemory_)
      kept_.push_back(std::move(finding));
    else
      batch_.Add(std::move(finding));
  }
  findings.clear();
  if (batch_.GetCount() >= kSpillBatch) Spill();
}

void LConsoleLogFindingSpill::Spill() {
  if (failed_ || inMemory_ || batch_.GetCount() == 0) return;
  if (!file_.IsOpen()) {
    // A log that is a device or FIFO is written directly: nothing can be put
    // beside it, so its findings stay in memory.
    if (logPath_.empty() || !file_.Open(FileNameToBytes(logPath_)) || file_.WritesDirectly()) {
      file_.Discard();
      inMemory_ = true;
      for (auto& finding : batch_.findings) kept_.push_back(std::move(finding));
      batch_.findings.clear();
      return;
    }
  }
  // A file name that is not UTF-8 is shown as the log shows it elsewhere,
  // its other bytes as "\xHH" (LLoggedResults), never as U+FFFD.
  for (auto& finding : batch_.findings) {
    finding->description = ShownFileName(finding->description);
    finding->file = ShownFileName(finding->file);
  }
  std::string text;
  if (!AppendFindingsText(batch_.findings, text) || !file_.Write(text)) failed_ = true;
  batch_.findings.clear();
}

void LConsoleLogFindingSpill::Finish(LValidateResults& results) {
  if (file_.IsOpen()) Spill();
  for (auto& finding : kept_) results.AddFinding(std::move(finding));
  kept_.clear();
  for (auto& finding : batch_.findings) results.AddFinding(std::move(finding));
  batch_.findings.clear();
}

bool LConsoleLogFindingSpill::CopyTo(platform::ReplacementFile& out) const {
  platform::InputFile spilled;
  if (!spilled.Open(file_.TempPath())) return false;
  std::string piece(1 << 20, '\0');
  std::uint64_t offset = 0;
  for (;;) {
    const long long n = spilled.ReadAt(offset, piece.data(), piece.size());
    if (n < 0) return false;
    if (n == 0) return offset == file_.BytesWritten();
    if (!out.Write(std::string_view(piece).substr(0, static_cast<std::size_t>(n)))) return false;
    offset += static_cast<std::uint64_t>(n);
  }
}

bool WriteConsoleLog(const LValidateResults& results, const std::u16string& path, bool xmlForm,
                     LConsoleLogFindingSpill* more) {
  const bool written = path.empty() ? true
                       : xmlForm    ? WriteXMLLog(results, path, more)
                                    : WriteJSONLog(results, path);
  if (more) more->Discard();
  return written;
}
