// Writing a document to its file and reading it back.
#include "editor/document/DocumentValidationServices.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "foundation/LStringInputSource.h"
#include "foundation/NamedEncoding.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "platform/ReplacementFile.h"
#include "xml/parsers/LXMLInfo.h"

namespace {

// The encoding name the text's XML declaration gives; empty without one.
std::u16string DeclaredEncodingName(std::u16string_view text) {
  if (text.find(u"<?xml") == std::u16string_view::npos) return {};
  LStringInputSource source(text);
  LXMLInfo info;
  if (!ReadXMLInfo(&source, u"", info, nullptr, true)) return {};
  return info.xmlEncoding;
}

}  // namespace

bool LQuorriDocument::GetXMLInfo(LXMLInfo& info, bool fullRead) const {
  if (format_ != kFormatXML) return false;
  if (viewKind_ == kViewLargeFile) return ReadXMLInfo(nullptr, path_, info, nullptr, !fullRead);
  if (viewKind_ != kViewText && viewKind_ != kViewGrid) return false;
  std::u16string text;
  GetText(text);
  info.Clear();
  LStringInputSource source(text);
  return ReadXMLInfo(&source, path_.empty() ? DisplayName() : path_, info, nullptr, !fullRead);
}

bool LQuorriDocument::SelectByXPath(std::u16string_view xpath) {
  LQuorriView* view = GetActiveView();
  return view && view->SelectByXPath(false, xpath);
}

bool LQuorriDocument::WriteContent(std::u16string_view path, std::u16string_view text,
                                   TextEncoding encoding, bool byteOrderMark,
                                   std::u16string& errorText) const {
  std::string bytes;
  bool lossless = true;
  if (!EncodeText(text, encoding, bytes, &lossless)) {
    errorText = u"Unknown encoding";
    return false;
  }
  // A character the encoding cannot hold would be written as '?' and be lost.
  if (!lossless) {
    errorText = FormatText(u"The text holds characters that the encoding %s cannot represent.",
                           EncodingToName(encoding));
    return false;
  }
  if (byteOrderMark) bytes.insert(0, ByteOrderMarkBytes(encoding));
  std::string error;
  if (!platform::ReplaceFileContent(Utf16ToUtf8(path), bytes, error)) {
    errorText = Utf8ToUtf16(error);
    return false;
  }
  return true;
}

bool LQuorriDocument::Save(bool saveAs) {
  if (viewKind_ == kViewLargeFile) return false;
  LQuorriView* view = GetActiveView();
  if (!view) return true;
  std::u16string text;
  view->GetText(text);

  const std::u16string declared = DeclaredEncodingName(text);
  TextEncoding encoding = declared.empty() ? kEncodingNotSet : EncodingNameToEncoding(declared);
  // A declared encoding outside the table is written as declared when iconv
  // knows it; otherwise the user decides whether the bytes may contradict
  // the declaration.
  std::string declaredBytes;
  bool declaredLossless = true;
  const bool outsideTable = !declared.empty() && encoding == kEncodingNotSet;
  const bool writeDeclared =
      outsideTable && EncodeTextByName(text, declared, declaredBytes, &declaredLossless);
  if (encoding == kEncodingNotSet) encoding = encoding_;
  if (encoding == kEncodingNotSet) encoding = kEncodingUtf8;
  if (outsideTable && !writeDeclared) {
    if (!host_ ||
        host_->Ask(FormatText(u"The encoding \"%s\" declared by the document is not supported."
                              u"\n\nSave the document as %s instead?",
                              declared, EncodingToName(encoding)),
                   LQuestion::YesNo, LMessageIcon::Question) != LAnswer::Yes)
      return false;
  }
  if (writeDeclared && !declaredLossless) {
    if (host_)
      host_->Ask(FormatText(u"Error on writing file: \n%s\n\n%s", path_,
                            FormatText(u"The text holds characters that the encoding %s cannot "
                                       u"represent.",
                                       declared)),
                 LQuestion::Ok, LMessageIcon::Error);
    return false;
  }

  std::u16string path = path_;
  const bool isURL = PathIsURL(path);
  if (path.empty() || saveAs || isURL) {
    if (!host_) return false;
    std::u16string extension;
    SplitFileExtension(DisplayName(), extension);
    std::u16string defaultExtension = extension.empty() ? u"json" : extension;
    while (!defaultExtension.empty() && defaultExtension.front() == u'.')
      defaultExtension.erase(0, 1);
    std::u16string folder;
    std::u16string proposed;
    if (!path.empty()) {
      proposed = SplitPathFileAndFolder(path, folder);
      if (proposed.find(u'.') == std::u16string::npos) {
        defaultExtension.clear();
      } else {
        SplitFileExtension(proposed, defaultExtension);
      }
    } else {
      proposed = SplitPathFileAndFolder(DisplayName(), folder);
    }
    if (isURL) folder.clear();
    if (!host_->AskSavePath(proposed, folder, defaultExtension)) return false;
    path = proposed;
  }

  bool byteOrderMark = byteOrderMark_;
  if (encoding == kEncodingUtf8 && encoding_ != kEncodingUtf8) byteOrderMark = false;
  std::u16string errorText;
  bool written;
  if (writeDeclared) {
    std::string error;
    written = platform::ReplaceFileContent(Utf16ToUtf8(path), declaredBytes, error);
    if (!written) errorText = Utf8ToUtf16(error);
  } else {
    written = WriteContent(path, text, encoding, byteOrderMark, errorText);
  }
  if (!written) {
    if (host_)
      host_->Ask(FormatText(u"Error on writing file: \n%s\n\n%s", path, errorText), LQuestion::Ok,
                 LMessageIcon::Error);
    return false;
  }
  // The file on disk is now in this encoding; a later save starts from it.
  if (!writeDeclared) {
    encoding_ = encoding;
    byteOrderMark_ = byteOrderMark;
  }
  SetPath(path, true);
  // The file holds this view's content now; other views' save points are older.
  savedInView_.fill(false);
  savedInView_[viewKind_] = true;
  view->SetSavePoint();
  if (host_) host_->OnDocumentFileWritten(*this);
  return true;
}

void LQuorriDocument::Reload() {
  if (path_.empty() || !host_) return;
  if (IsModified(true) &&
      host_->Ask(u"The document is modified. On reloading the current changes will be "
                 u"lost.\n\nDo you want to reload?",
                 LQuestion::YesNoCancel, LMessageIcon::Question) != LAnswer::Yes)
    return;
  if (viewKind_ == kViewLargeFile) {
    ++loadVersion_;
    SetText({}, kEmptyUndo, kSetSavePoint);
    return;
  }
  LLoadedText loaded;
  loaded.encoding = encoding_;
  if (!host_->LoadDocumentText(path_, loaded, 0)) {
    host_->Ask(
        FormatText(u"Error on reloading the document from\n%s\n\n%s", path_, loaded.errorText),
        LQuestion::Ok, LMessageIcon::Error);
    return;
  }
  UpdateFileRecordFromShell(fileRecord_);
  encoding_ = loaded.encoding;
  byteOrderMark_ = loaded.byteOrderMark;
  bigEndian_ = loaded.notLittleEndian;
  // Checks still running were started on the text that is replaced now.
  ++loadVersion_;
  if (SetText(loaded.text, kEmptyUndo, kSetSavePoint)) {
    // The findings were about the text that is gone; the next check lists the new one's.
    lastCheckResults.reset();
    fixSuggestions.reset();
    if (LDocumentValidationServices* services = host_->ValidationServices())
      services->RefreshResultsPane(false);
    return;
  }
  // The current view cannot show the file as it is now: the text view does,
  // with the findings that explain why.
  SwitchView(kViewText, true, &loaded.text, format_);
  if (format_ == kFormatXML) {
    ValidateXMLDocument();
  } else {
    ValidateJSONDocument(false);
  }
  if (LDocumentValidationServices* services = host_->ValidationServices())
    services->RefreshResultsPane(true);
}
