#include "console/ConsoleLog.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>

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
#include "xml/parsers/LDOMLSSerializerImpl.h"

using namespace xercesc;

namespace {

bool WriteLogFile(const std::u16string& path, const std::string& bytes) {
  std::string reason;
  if (platform::ReplaceFileContent(Utf16ToUtf8(path), bytes, reason)) return true;
  PrintErr(FormatText(u"Error: Unable to write log file to %s\n", path));
  return false;
}

void WriteXMLLog(const LValidateResults& results, const std::u16string& path) {
  DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
  if (!implementation) return;
  std::unique_ptr<DOMDocument, void (*)(DOMDocument*)> document(
      nullptr, [](DOMDocument* d) { d->release(); });
  try {
    document.reset(implementation->createDocument());
    DOMElement* log = document->createElement(u"log");
    document->appendChild(log);
    LResultLogFileStyle style;
    style.includeTime = true;
    style.isoTime = true;
    style.includeFindings = true;
    style.findingsLimit = -1;
    style.resultPathAttribute = false;
    style.instancePointerName = u"jsonpointerInstance";
    style.schemaPointerName = u"jsonpointerSchema";
    if (DOMElement* file = BuildResultLogFileElement(document.get(), results, style))
      log->appendChild(file);
  } catch (const DOMException&) {
    return;
  }
  std::string text;
  if (SerializeDOMNodeToUTF8(document.get(), text)) {
    WriteLogFile(path, text);
  } else {
    PrintErr(FormatText(u"Error: Unable to write log file to %s\n", path));
  }
  // Printed also when the file could not be written, as the XML log always did.
  PrintOut(u"\nOutput written to: " + path);
}

void WriteJSONLog(const LValidateResults& results, const std::u16string& path) {
  std::unique_ptr<LJSONNode> document = CreateJSONNode(1);
  LJSONNode* holder = CreateJSONNodeWithValue(document.get(), 2, u"", u"", 0);
  std::unique_ptr<LJSONNode> file = ValidateResultsToJSON(results, false, true, false, -1);
  if (!holder || !file) return;
  file->parent = holder;
  holder->AddChild(file.release());
  std::u16string text;
  SerializeJSONNode(document.get(), text, 0, u" ");
  if (text.empty()) return;
  if (WriteLogFile(path, Utf16ToUtf8(text))) PrintOut(u"\nOutput written to: " + path);
}

}  // namespace

void WriteConsoleLog(const LValidateResults& results, const std::u16string& path, bool xmlForm) {
  if (path.empty()) return;
  if (xmlForm) {
    WriteXMLLog(results, path);
  } else {
    WriteJSONLog(results, path);
  }
}
