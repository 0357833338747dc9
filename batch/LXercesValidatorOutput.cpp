/*
 * Builds the result log as pieces of text instead of one growing document tree. A unit must be
 * begun before results or messages are accepted; each of those becomes text, either directly or
 * through a temporary element, and goes to the unit's kept text or, when streaming, to its part
 * file. unitState_ carries the pretty printer's state from one kept child to the next. A new unit
 * closes the one before it. LogText joins the kept pieces inside the root's tags, and Finish, also
 * when called by WriteProgress, puts the result in the log file.
 */
#include "batch/LXercesValidatorOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMText.hpp>

#include "batch/LBatchUnit.h"
#include "batch/ResultLogXML.h"
#include "foundation/FormatTime.h"
#include "foundation/LValidateResults.h"
#include "foundation/MarkupEscape.h"
#include "foundation/StringConvert.h"
#include "platform/ReplacementFile.h"
#include "xml/parsers/LDOMLSSerializerImpl.h"

using namespace xercesc;

namespace {

constexpr const char16_t* kXIncludeNamespace = u"http://www.w3.org/2001/XInclude";
// Stands for the children of an element while its start and end tags are
// serialized; no log element has this name.
constexpr const char16_t* kPlaceholderName = u"tesloom-log-placeholder";
// Has to be exactly what the serializer writes for an empty element named kPlaceholderName;
// otherwise SplitAroundPlaceholder does not find it and fails.
constexpr std::string_view kPlaceholderText = "<tesloom-log-placeholder/>";
// A part file is a document of its own, so that the log's "xi:include" can
// take it in: its "file" and "error" elements under one "files" element.
constexpr std::string_view kPartHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<files>";
constexpr std::string_view kPartTail = "\n</files>\n";

const char16_t* TrueFalse(bool value) {
  return value ? u"true" : u"false";
}

std::u16string FileNameOf(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Whether a kept piece of an element's text reads the same in the document:
// namespace declarations of the element would change how its descendants are
// written there.
bool DeclaresNoNamespace(const DOMElement* element) {
  const XMLCh* uri = element->getNamespaceURI();
  if (uri && *uri) return false;
  const DOMNamedNodeMap* attributes = element->getAttributes();
  for (XMLSize_t i = 0; attributes && i < attributes->getLength(); ++i) {
    // Five letters cover the default declaration xmlns as well as prefixed ones such as xmlns:xi.
    const std::u16string_view name = attributes->item(i)->getNodeName();
    if (name.substr(0, 5) == u"xmlns") return false;
  }
  return true;
}

}  // namespace

std::u16string ResultLogPartPath(std::u16string_view logPath, int partNumber) {
  const std::u16string suffix = u"_files" + Utf8ToUtf16(std::to_string(partNumber));
  const std::size_t slash = logPath.find_last_of(u"/\\");
  const std::size_t nameStart = slash == std::u16string_view::npos ? 0 : slash + 1;
  const std::size_t dot = logPath.rfind(u'.');
  std::u16string path(logPath);
  // For part 2, out/log.xml has its name at 4 and its dot at 7 and gives out/log_files2.xml. A dot
  // at or before the name's start belongs to a folder or leads the name, so out.d/log gives
  // out.d/log_files2.
  if (dot == std::u16string_view::npos || dot <= nameStart) return path + suffix;
  return path.insert(dot, suffix);
}

// Drops the kept text of an earlier root and clears pieceFailed_, which nothing else resets. Part
// numbers and part offsets carry on, so later units do not reuse a part file.
void LXercesValidatorOutput::SetRootElement(DOMElement* element) {
  root_ = element;
  currentUnit_ = nullptr;
  keptUnits_.clear();
  unitStart_.clear();
  unitChildren_.clear();
  unitState_ = {};
  pieceFailed_ = false;
}

DOMElement* LXercesValidatorOutput::BuildFileElement(const LValidateResults& results) {
  return BuildResultLogFileElement(document_, results, FileStyle());
}

DOMElement* LXercesValidatorOutput::BuildBatchUnitElement(const LBatchUnit& unit) {
  if (!document_ || !root_) return nullptr;
  try {
    DOMElement* element = document_->createElement(u"batch_unit");
    if (unit.GetKindMask() & kBatchUnitKindValidation) {
      const auto* validation = dynamic_cast<const LValidationBatchUnit*>(&unit);
      element->setAttribute(
          u"validator", ValidatorKindToName(validation ? validation->validatorKind : -1).c_str());
    }
    unit.WriteLogAttributes(element);
    std::u16string time;
    FormatTime(static_cast<std::int64_t>(std::time(nullptr)), time,
               isoTime ? u"%Y-%m-%dT%H:%M:%S" : u"%c");
    element->setAttribute(u"time", time.c_str());

    DOMElement* folder = document_->createElement(u"folder");
    if (const LBatchFolderSettings* settings = unit.GetFolderSettings()) {
      folder->setAttribute(u"path", ReplaceNonXMLCharacters(settings->path).c_str());
      folder->setAttribute(u"subfolders", TrueFalse(settings->includeSubfolders));
    }
    element->appendChild(folder);
    DOMElement* project = document_->createElement(u"xmlspyproject");
    if (const LBatchXMLSpyProjectSettings* settings = unit.GetProjectSettings())
      project->setAttribute(u"subfolders", TrueFalse(settings->includeSubfolders));
    element->appendChild(project);

    if (streaming_) {
      partPath_ = ResultLogPartPath(logPath_, nextPartNumber_++);
      DOMElement* include = document_->createElementNS(kXIncludeNamespace, u"xi:include");
      // Just the file name goes into the link, so the part file has to stay in the log's folder.
      include->setAttribute(u"href", ReplaceNonXMLCharacters(FileNameOf(partPath_)).c_str());
      include->setAttribute(u"encoding", u"UTF-8");
      element->appendChild(include);
    }
    // Has to come before currentUnit_ changes, because CloseUnit takes the end tag's name from it.
    if (currentUnit_) CloseUnit();
    root_->appendChild(element);
    currentUnit_ = element;
    // The unit's start tag and its own children, as the document's text has them.
    std::string end;
    // The end tag split off here is dropped: CloseUnit and LogText write it themselves after the
    // last child.
    if (!SplitAroundPlaceholder(element, 1, unitStart_, end)) pieceFailed_ = true;
    std::string piece;
    for (const DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
      // unitState_ runs on from child to child and into the results added later, because the line
      // start before a node depends on what was printed before it.
      if (!SerializeDOMNodeToUTF8AtLevel(child, 2, piece, unitState_)) pieceFailed_ = true;
      unitChildren_ += piece;
    }
    return element;
  } catch (const DOMException&) {
    return nullptr;
  }
}

// Takes over the element, which must not be attached to a parent. True says that it was taken, not
// that its text was written: a failure is noted in writeError_ when streaming, else in
// pieceFailed_, which makes LogText fail until a new root is set.
bool LXercesValidatorOutput::KeepElement(DOMElement* element) {
  if (!element) return false;
  std::string text;
  if (streaming_) {
    LPrettyPrintState state;
    if (!SerializeDOMNodeToUTF8AtLevel(element, 1, text, state)) {
      writeError_ = u"The log could not be serialized.";
    } else if (!partPath_.empty()) {
      WritePartText(std::move(text));
    }
  } else if (SerializeDOMNodeToUTF8AtLevel(element, 2, text, unitState_)) {
    unitChildren_ += text;
  } else {
    pieceFailed_ = true;
  }
  element->release();
  return true;
}

bool LXercesValidatorOutput::WritePartText(std::string text) {
  text += kPartTail;
  const std::string path = Utf16ToUtf8(partPath_);
  // The first write of a run truncates; later ones write over the closing
  // tag, so the file is a whole document after every element.
  const auto [tail, first] = partTails_.try_emplace(partPath_, 0);
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), first ? "wb" : "r+b"));
  bool written = false;
  if (file) {
    if (first) {
      written = std::fwrite(kPartHead.data(), 1, kPartHead.size(), file.get()) == kPartHead.size();
      tail->second = static_cast<long>(kPartHead.size());
    } else {
      written = std::fseek(file.get(), tail->second, SEEK_SET) == 0;
    }
    written = written && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // Moves to where the closing tag now starts. With a head of 46 bytes and a first element of
    // 200, the offset becomes 246; the next write begins there and, ending in the same tail,
    // covers the old one completely.
    if (written) tail->second += static_cast<long>(text.size() - kPartTail.size());
  }
  // Buffered bytes may leave the program only at the close, so its result counts too; release
  // keeps the deleter from closing the file twice.
  const bool closed = file && std::fclose(file.release()) == 0;
  if (!written || !closed) {
    writeError_ = Utf8ToUtf16(path + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

// Serves both ways of writing a "file" element, the direct text and the built element, so that
// both follow the same settings.
LResultLogFileStyle LXercesValidatorOutput::FileStyle() const {
  LResultLogFileStyle style;
  style.includeTime = !omitTime;
  style.isoTime = isoTime;
  style.includeFindings = !omitFindings;
  style.findingsLimit = findingsLimit_;
  return style;
}

bool LXercesValidatorOutput::OutputResults(const LValidateResults& results) {
  if (!currentUnit_) return false;
  // Most sets are plain text: their element's text is written directly, the
  // same bytes that serializing the element gives after a clean state.
  if (streaming_) {
    std::string text;
    if (AppendPlainResultLogFileText(results, FileStyle(), 1, text)) {
      if (!partPath_.empty()) WritePartText(std::move(text));
      return true;
    }
  } else if (unitState_.Clean() &&
             AppendPlainResultLogFileText(results, FileStyle(), 2, unitChildren_)) {
    return true;
  }
  // Reached when the set is not plain text, or when the kept text does not end in the clean state
  // that the direct text needs.
  return KeepElement(BuildFileElement(results));
}

bool LXercesValidatorOutput::OutputMessage(const std::u16string& text) {
  if (!currentUnit_ || !document_) return false;
  try {
    DOMElement* error = document_->createElement(u"error");
    error->appendChild(document_->createTextNode(ReplaceNonXMLCharacters(text).c_str()));
    return KeepElement(error);
  } catch (const DOMException&) {
    return false;
  }
}

bool LXercesValidatorOutput::BeginBatchUnit(const LBatchUnit& unit) {
  BuildBatchUnitElement(unit);
  return true;
}

bool LXercesValidatorOutput::SplitAroundPlaceholder(DOMElement* element, int level,
                                                    std::string& before, std::string& after) {
  auto* copy = static_cast<DOMElement*>(element->cloneNode(false));
  copy->appendChild(document_->createElement(kPlaceholderName));
  std::string text;
  LPrettyPrintState state;
  bool written = false;
  if (level == 0) {
    // A document can have only one root element, so the copy takes the real root's place for the
    // call and gives it back afterwards; serializing the document also yields what stands outside
    // the root.
    document_->replaceChild(copy, element);
    written = SerializeDOMNodeToUTF8(document_, text);
    document_->replaceChild(element, copy);
  } else {
    written = SerializeDOMNodeToUTF8AtLevel(copy, level, text, state);
  }
  // By now the copy has no parent, which release requires.
  copy->release();
  const std::size_t at = text.find(kPlaceholderText);
  if (!written || at == std::string::npos) return false;
  // The placeholder's line starts with a line feed and its indent.
  const std::size_t lineStart = text.rfind('\n', at);
  if (lineStart == std::string::npos) return false;
  // Cut before the line feed, since the pieces put in this place bring their own line start.
  before.assign(text, 0, lineStart);
  after.assign(text, at + kPlaceholderText.size());
  return true;
}

void LXercesValidatorOutput::CloseUnit() {
  keptUnits_ += unitStart_;
  keptUnits_ += unitChildren_;
  AppendPrettyPrintLineStart(unitState_, 1, keptUnits_);
  keptUnits_ += "</";
  AppendUtf16AsUtf8(currentUnit_->getNodeName(), keptUnits_);
  keptUnits_ += '>';
  unitStart_.clear();
  unitChildren_.clear();
}

bool LXercesValidatorOutput::LogText(std::string& text) {
  text.clear();
  if (pieceFailed_) return false;
  if (!root_ || !currentUnit_) return SerializeDOMNodeToUTF8(document_, text);
  // At level 0 SplitAroundPlaceholder swaps the root inside the document, so it must be the
  // document's own child.
  if (root_->getParentNode() != document_ || !DeclaresNoNamespace(root_)) return false;
  std::string rootBefore, rootAfter;
  try {
    if (!SplitAroundPlaceholder(root_, 0, rootBefore, rootAfter)) return false;
  } catch (const DOMException&) {
    return false;
  }
  // The current unit closed by an empty "file" element: the state after it
  // is clean, so the unit's end tag follows on a line of its own.
  LPrettyPrintState state = unitState_;
  std::string unitEnd;
  // Works on a copy of the state and a separate text: the closing element is not kept, so more
  // results can follow after a progress write.
  AppendPrettyPrintLineStart(state, 2, unitEnd);
  unitEnd += "<file/>";
  AppendPrettyPrintLineStart(state, 1, unitEnd);
  unitEnd += "</";
  AppendUtf16AsUtf8(currentUnit_->getNodeName(), unitEnd);
  unitEnd += '>';
  text.reserve(rootBefore.size() + keptUnits_.size() + unitStart_.size() + unitChildren_.size() +
               unitEnd.size() + rootAfter.size());
  text += rootBefore;
  text += keptUnits_;
  text += unitStart_;
  text += unitChildren_;
  text += unitEnd;
  text += rootAfter;
  return true;
}

bool LXercesValidatorOutput::Finish(const std::u16string& logPath) {
  if (!document_) {
    writeError_ = u"There is no log document.";
    return false;
  }
  writeError_.clear();
  std::string text;
  if (LogText(text)) {
    std::string reason;
    if (!platform::ReplaceFileContent(Utf16ToUtf8(logPath), text, reason))
      writeError_ = Utf8ToUtf16(reason);
  } else {
    writeError_ = u"The log could not be serialized.";
  }
  return writeError_.empty();
}

bool LXercesValidatorOutput::WriteProgress(const std::u16string& logPath) {
  const auto now = std::chrono::steady_clock::now();
  // With the period of 1000 ms, a call 400 ms after the last write answers true without touching
  // the file, and one after exactly 1000 ms writes.
  if (lastProgressWrite_ && now - *lastProgressWrite_ < progressPeriod_) return true;
  // Set before the write, so a write that fails uses up its period as well.
  lastProgressWrite_ = now;
  return Finish(logPath);
}
