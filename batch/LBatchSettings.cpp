/*
 * Carries batch settings from their XML file into memory and back. Loading checks and parses the
 * file, then fills the log, task and option fields from each batch_units element and has the
 * factory make a unit for each batch_unit inside. Saving builds a new document from the fields,
 * serializes it and then replaces the file. The names looked up on reading and those set on
 * writing have to agree, since nothing else ties the two directions together. Xerces must be
 * initialized before either is used.
 */
#include "batch/LBatchSettings.h"

#include <array>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include "batch/BatchUnitKinds.h"
#include "batch/LTaskFactory.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"
#include "foundation/TextFormat.h"
#include "platform/ReplacementFile.h"
#include "xml/parsers/LDOMLSSerializerImpl.h"
#include "xml/parsers/SafeDOMFileParse.h"
#include "xml/parsers/XMLInputFiles.h"
#include "xml/parsers/XMLParseSafety.h"

using namespace xercesc;

namespace {

// A signed decimal number from the start of `text` (leading blanks
// skipped); 0 when it does not start with one. Values beyond 32 bits stop
// at the bound.
std::int32_t LeadingNumber(std::u16string_view text) {
  // " 12px" gives 12, "-5" gives -5 and "abc" gives 0.
  std::size_t at = 0;
  while (at < text.size() &&
         (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\n' || text[at] == u'\r'))
    ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  std::int64_t value = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    value = value * 10 + (text[at] - u'0');
    // Capped after every digit, so the 64-bit value cannot overflow however long the text is. The
    // cap is 2147483648, one above the largest positive result, because the negative bound needs
    // it; a positive value is cut to 2147483647 further down.
    if (value > 0x80000000LL) value = 0x80000000LL;
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
  return static_cast<std::int32_t>(value);
}

// Xerces documents are given back with release(), not with delete, so a plain unique_ptr would not
// do.
struct DocumentReleaser {
  void operator()(DOMDocument* document) const {
    if (document) document->release();
  }
};

}  // namespace

std::int32_t LogFormatFromName(const char16_t* name) {
  if (!name) return kLogFormatXML;
  const std::u16string_view text(name);
  if (EqualsNoCase(text, u"junit") || EqualsNoCase(text, u"junitxml")) return kLogFormatJUnit;
  if (EqualsNoCase(text, u"markdown") || EqualsNoCase(text, u"md")) return kLogFormatMarkdown;
  return kLogFormatXML;
}

// Gives one fixed name per format, so a file that said "md" or "junitxml" is saved with "markdown"
// or "junit". An unknown number is written as "xml".
std::u16string LogFormatToName(std::int32_t format) {
  if (format == kLogFormatJUnit) return u"junit";
  if (format == kLogFormatMarkdown) return u"markdown";
  return u"xml";
}

void LBatchSettings::AddBatchUnit(std::unique_ptr<LBatchUnit> unit) {
  if (unit) units_.push_back(std::move(unit));
}

bool LBatchSettings::ReadXML(const DOMDocument* document) {
  // Reset before anything can fail, so a file without `error_limit` does not inherit the limit of
  // one read earlier. A negative value means that no limit is written.
  errorLimit_ = -1;
  if (!document) return false;
  const DOMElement* root = document->getDocumentElement();
  if (!root) return false;
  const DOMNodeList* found = root->getElementsByTagName(u"batch_units");
  if (!found || found->getLength() == 0) return false;
  // Cleared only once a batch_units element is found, so a document without one leaves the present
  // units alone. With several such elements the units add up, while a later log or option value
  // replaces the earlier one.
  units_.clear();
  for (XMLSize_t i = 0; i < found->getLength(); ++i) {
    const DOMNode* node = found->item(i);
    if (node->getNodeType() == DOMNode::ELEMENT_NODE)
      ReadBatchUnits(static_cast<const DOMElement*>(node));
  }
  return true;
}

void LBatchSettings::ReadBatchUnits(const DOMElement* batchUnits) {
  if (const DOMElement* log = FindDescendantElement(batchUnits, u"log_document")) {
    logPath_ = GetAttributeText(log, u"path");
    logFormat_ = LogFormatFromName(GetAttributeText(log, u"format").c_str());
    if (const DOMElement* taskElement = FindDescendantElement(log, u"task")) {
      task_ = CreateTaskElement(taskElement);
      // A task the program does not know must not vanish unnoticed: the run
      // reports it instead of running the batch as if it had none.
      hasUnknownTask_ = !task_;
      unknownTaskType_ = task_ ? std::u16string() : GetAttributeText(taskElement, u"type");
      if (task_) task_->Load(taskElement);
    }
  }
  if (const DOMElement* options = FindDescendantElement(batchUnits, u"options")) {
    // Pairs each attribute name with the address of its field, so that one loop can read them all
    // straight into the object.
    const std::array<std::pair<const char16_t*, bool*>, 11> flags{{
        {u"close_logdoc", &closeLogDocument_},
        {u"save_logdoc", &saveLogDocument_},
        {u"log_valid", &logValid_},
        {u"omit_time", &omitTime_},
        {u"use_xmldate_format", &useXMLDateFormat_},
        {u"omit_results", &omitResults_},
        {u"log_use_xinclude", &logUseXInclude_},
        {u"run_as_test", &runAsTest_},
        {u"cache_grammars", &cacheGrammars_},
        {u"notify_finish", &notifyFinish_},
        {u"close_xmlspy", &closeXMLSpy_},
    }};
    for (const auto& [name, flag] : flags) LTaskElement::ReadBoolParameter(options, name, *flag);
    const std::u16string timeout = GetAttributeText(options, u"timeout");
    // A missing attribute keeps the present timeout, but one that is there without a leading
    // number sets it to 0.
    if (!timeout.empty()) timeout_ = LeadingNumber(timeout);
    const std::u16string errorLimit = GetAttributeText(options, u"error_limit");
    if (!errorLimit.empty()) errorLimit_ = LeadingNumber(errorLimit);
  }
  const DOMNodeList* unitElements = batchUnits->getElementsByTagName(u"batch_unit");
  for (XMLSize_t i = 0; unitElements && i < unitElements->getLength(); ++i) {
    const auto* element = static_cast<const DOMElement*>(unitElements->item(i));
    // The factory returns null only for a null element, and the list yields elements for every
    // index in range, so the unit can be used unchecked.
    std::unique_ptr<LBatchUnit> unit = CreateBatchUnit(element);
    unit->ReadXML(element);
    units_.push_back(std::move(unit));
  }
}

namespace {

// Ends the parse at the first fatal error, as LStopAtFatalErrorHandler does,
// and keeps its place and text.
class LFirstFatalError : public LStopAtFatalErrorHandler {
public:
  void fatalError(const SAXParseException& exception) override {
    if (text.empty()) {
      text = FormatText(u"Line %d, Col %d: %s", static_cast<int>(exception.getLineNumber()),
                        static_cast<int>(exception.getColumnNumber()),
                        exception.getMessage() ? exception.getMessage() : u"");
    }
    // This override replaces the base handler, so it has to throw by itself for the parse to stop.
    throw exception;
  }
  std::u16string text;
};

}  // namespace

// On failure `reason`, if given, receives a text for the user; on success it is not touched.
bool LBatchSettings::LoadFromFile(std::u16string_view path, std::u16string* reason) {
  std::u16string why;
  const auto fail = [&](std::u16string text) {
    if (reason) *reason = std::move(text);
    return false;
  };
  if (!DOMImplementationRegistry::getDOMImplementation(u"LS"))
    return fail(u"The XML library is not available.");
  if (!IsReadableAsXMLFile(path, why)) return fail(why);
  XercesDOMParser parser;
  LFirstFatalError errors;
  parser.setErrorHandler(&errors);
  const std::u16string shown(path);
  // A document the parser gave up on is only the part before its error.
  if (!ParseXMLFileSafely(parser, path) || parser.getErrorCount() != 0)
    return fail(
        shown + u": " +
        (errors.text.empty() ? std::u16string(u"The file could not be parsed.") : errors.text));
  // The parser owns the document and frees it on return, so whatever ReadXML keeps has to be
  // copied out of it.
  if (!ReadXML(parser.getDocument())) return fail(shown + u": It holds no batch_units element.");
  return true;
}

// The caller owns the result and must release it; null means that the XML library could not supply
// a document.
DOMDocument* LBatchSettings::BuildDocument() const {
  DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
  if (!implementation) return nullptr;
  DOMDocument* document = implementation->createDocument(nullptr, u"batch_settings", nullptr);
  if (!document) return nullptr;
  DOMElement* batchUnits = document->createElement(u"batch_units");
  document->getDocumentElement()->appendChild(batchUnits);

  DOMElement* log = document->createElement(u"log_document");
  log->setAttribute(u"path", logPath_.c_str());
  log->setAttribute(u"format", LogFormatToName(logFormat_).c_str());
  // The task makes its element from this same document, because Xerces refuses to append a node
  // that belongs to another one.
  if (task_) log->appendChild(task_->CreateXML(document));
  batchUnits->appendChild(log);

  DOMElement* options = document->createElement(u"options");
  const std::array<std::pair<const char16_t*, bool>, 10> flags{{
      {u"close_logdoc", closeLogDocument_},
      {u"save_logdoc", saveLogDocument_},
      {u"log_valid", logValid_},
      {u"omit_time", omitTime_},
      {u"use_xmldate_format", useXMLDateFormat_},
      {u"omit_results", omitResults_},
      {u"log_use_xinclude", logUseXInclude_},
      {u"run_as_test", runAsTest_},
      {u"cache_grammars", cacheGrammars_},
      {u"notify_finish", notifyFinish_},
  }};
  for (const auto& [name, flag] : flags) SetBoolAttribute(options, name, flag);
  options->setAttribute(u"timeout", FormatText(u"%d", timeout_).c_str());
  // Left out when negative, which ReadXML turns back into -1; a limit of 0 is written and survives
  // the round trip.
  if (errorLimit_ >= 0)
    options->setAttribute(u"error_limit", FormatText(u"%d", errorLimit_).c_str());
  batchUnits->appendChild(options);

  for (const auto& unit : units_) {
    if (!unit) continue;
    // A unit that returns no element is simply left out of the file.
    if (DOMElement* element = unit->WriteXML(document)) batchUnits->appendChild(element);
  }
  return document;
}

bool LBatchSettings::SaveToFile(std::u16string_view path, std::u16string& errorText) const {
  const std::unique_ptr<DOMDocument, DocumentReleaser> document(BuildDocument());
  if (!document) return false;
  std::string text;
  std::string reason;
  // Serialization comes first and the condition stops at its failure, so the existing file is
  // replaced only once the whole text is ready.
  if (!SerializeDOMNodeToUTF8(document.get(), text) ||
      !platform::ReplaceFileContent(Utf16ToUtf8(path), text, reason)) {
    errorText = FormatText(u"Error: Unable to write settings XML file to %s\n", path);
    return false;
  }
  return true;
}
