#include "console/ConsoleLog.h"

#include <memory>

#include "batch/ResultLogXML.h"
#include "console/ConsoleOutput.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONValueNodes.h"
#include "json/SerializeJSONNode.h"
#include "json/ValidateResultsJSON.h"
#include "platform/ReplacementFile.h"

namespace {

bool WriteLogFile(const std::u16string& path, const std::string& bytes) {
  std::string reason;
  if (platform::ReplaceFileContent(Utf16ToUtf8(path), bytes, reason)) return true;
  PrintErr(FormatText(u"Error: Unable to write log file to %s\n", path));
  return false;
}

bool WriteXMLLog(const LValidateResults& results, const std::u16string& path) {
  LResultLogFileStyle style;
  style.includeTime = true;
  style.isoTime = true;
  style.includeFindings = true;
  style.findingsLimit = -1;
  style.resultPathAttribute = false;
  style.instancePointerName = u"jsonpointerInstance";
  style.schemaPointerName = u"jsonpointerSchema";
  const LValidateResults* sets[] = {&results};
  std::string text;
  if (!WriteResultLogText(sets, style, text)) {
    PrintErr(FormatText(u"Error: Unable to write log file to %s\n", path));
    return false;
  }
  if (!WriteLogFile(path, text)) return false;
  PrintOut(u"\nOutput written to: " + path);
  return true;
}

bool WriteJSONLog(const LValidateResults& results, const std::u16string& path) {
  std::unique_ptr<LJSONNode> document = CreateJSONNode(1);
  LJSONNode* holder = CreateJSONNodeWithValue(document.get(), 2, u"", u"", 0);
  std::unique_ptr<LJSONNode> file = ValidateResultsToJSON(results, kWithTime, kISOTime, kWithFindings, kAllFindings);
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

bool WriteConsoleLog(const LValidateResults& results, const std::u16string& path, bool xmlForm) {
  if (path.empty()) return true;
  return xmlForm ? WriteXMLLog(results, path) : WriteJSONLog(results, path);
}
