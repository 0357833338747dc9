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

}  // namespace

std::u16string ResultLogPartPath(std::u16string_view logPath, int partNumber) {
  const std::u16string suffix = u"_files" + Utf8ToUtf16(std::to_string(partNumber));
  const std::size_t slash = logPath.find_last_of(u"/\\");
  const std::size_t nameStart = slash == std::u16string_view::npos ? 0 : slash + 1;
  const std::size_t dot = logPath.rfind(u'.');
  std::u16string path(logPath);
  if (dot == std::u16string_view::npos || dot <= nameStart) return path + suffix;
  return path.insert(dot, suffix);
}

DOMElement* LXercesValidatorOutput::BuildFileElement(const LValidateResults& results) {
  LResultLogFileStyle style;
  style.includeTime = !omitTime;
  style.isoTime = isoTime;
  style.includeFindings = !omitFindings;
  style.findingsLimit = findingsLimit_;
  return BuildResultLogFileElement(document_, results, style);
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
      include->setAttribute(u"href", ReplaceNonXMLCharacters(FileNameOf(partPath_)).c_str());
      include->setAttribute(u"encoding", u"UTF-8");
      element->appendChild(include);
    }
    root_->appendChild(element);
    currentUnit_ = element;
    return element;
  } catch (const DOMException&) {
    return nullptr;
  }
}

bool LXercesValidatorOutput::FlushElement(DOMElement* element) {
  if (!element) return false;
  if (!streaming_) {
    if (!currentUnit_) return false;
    currentUnit_->appendChild(element);
    return true;
  }
  if (!partPath_.empty()) AppendToPartFile(element);
  element->release();
  return true;
}

bool LXercesValidatorOutput::AppendToPartFile(const DOMElement* element) {
  std::string text;
  SerializeDOMNodeToUTF8(element, text);
  const std::string path = Utf16ToUtf8(partPath_);
  const bool first = partFilesStarted_.insert(partPath_).second;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), first ? "wb" : "ab"));
  if (!file) {
    writeError_ = Utf8ToUtf16(path + ": " + std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  const bool closed = std::fclose(file.release()) == 0;
  if (!written || !closed) {
    writeError_ = Utf8ToUtf16(path + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

bool LXercesValidatorOutput::OutputResults(const LValidateResults& results) {
  if (!currentUnit_) return false;
  return FlushElement(BuildFileElement(results));
}

bool LXercesValidatorOutput::OutputMessage(const std::u16string& text) {
  if (!currentUnit_ || !document_) return false;
  try {
    DOMElement* error = document_->createElement(u"error");
    error->appendChild(document_->createTextNode(ReplaceNonXMLCharacters(text).c_str()));
    return FlushElement(error);
  } catch (const DOMException&) {
    return false;
  }
}

bool LXercesValidatorOutput::BeginBatchUnit(const LBatchUnit& unit) {
  BuildBatchUnitElement(unit);
  return true;
}

void LXercesValidatorOutput::Finish(const std::u16string& logPath) {
  if (!document_ || !currentUnit_) return;
  DOMElement* marker = nullptr;
  try {
    marker = document_->createElement(u"file");
    currentUnit_->appendChild(marker);
  } catch (const DOMException&) {
    return;
  }
  std::string text;
  if (SerializeDOMNodeToUTF8(document_, text)) {
    std::string reason;
    if (!platform::ReplaceFileContent(Utf16ToUtf8(logPath), text, reason))
      writeError_ = Utf8ToUtf16(reason);
  } else {
    writeError_ = u"The log could not be serialized.";
  }
  currentUnit_->removeChild(marker)->release();
}
