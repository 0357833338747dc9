// The document's side of the Preview pane: the HTML preview made from the
// document's stylesheet (or the document itself for an HTML file), the
// preview entry registered when the document is loaded, the sample data of
// a schema document shown as text, and the mark on the sample value that
// belongs to the schema node at the caret.

#include <algorithm>

#include "editor/document/DocumentPreviewPane.h"
#include "editor/document/LEditingComponent.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/document/LQuorriView.h"
#include "editor/document/SampleDataMap.h"
#include "foundation/DocumentLoader.h"
#include "foundation/ExternalPrograms.h"
#include "foundation/LAppOptions.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"
#include "foundation/TextFile.h"
#include "foundation/TextFormat.h"
#include "json/JSONFormatCommands.h"
#include "xml/XMLNamespaces.h"
#include "xml/java/LXSLEngine.h"
#include "xml/parsers/LXMLInfo.h"

namespace {

// Looks for "htm" anywhere in the lower-cased extension, so "page.HTM", "page.html" and
// "page.xhtml" all count.
bool ExtensionHoldsHtm(std::u16string_view name) {
  std::u16string extension;
  SplitFileExtension(name, extension);
  return LowerCaseText(extension).find(u"htm") != std::u16string::npos;
}

// The UTF-8 byte offset of the UTF-16 offset `units` in `text`.
std::int64_t Utf8OffsetOf(std::u16string_view text, std::int64_t units) {
  // The clamp turns a negative offset into 0 and one past the end into the text's length. In the
  // text "é1" the offset 1 gives 2, because "é" takes two bytes in UTF-8.
  const std::size_t end = static_cast<std::size_t>(
      std::clamp<std::int64_t>(units, 0, static_cast<std::int64_t>(text.size())));
  return static_cast<std::int64_t>(Utf16ToUtf8(text.substr(0, end)).size());
}

}  // namespace

// Applies a stylesheet to the current text and writes the result to preview.path or, when no
// stylesheet is found, lets an HTML document serve as its own preview. The pane must have
// registered the document's entry first, since an empty preview.path ends the call. A false result
// can leave errorText untouched, as when there is no host or no engine.
bool LQuorriDocument::GeneratePreview(std::u16string& errorText) {
  if (preview.path.empty() || host_ == nullptr) return false;
  LXMLInfo info;
  GetXMLInfo(info, true);
  std::u16string stylesheet = associations_.stylesheetPath;
  // A document that declares the schema namespace and has no stylesheet assigned falls back to the
  // configured one. Declaring the XSLT namespace as well rules this out, because such a document
  // may itself be a stylesheet.
  if (stylesheet.empty() && info.declaresSchemaNamespace &&
      std::find(info.namespaceURIs.begin(), info.namespaceURIs.end(), kXSLTNamespace) ==
          info.namespaceURIs.end())
    stylesheet = settings_.XS3PStylesheetPath;

  if (!stylesheet.empty()) {
    LXSLEngine* engine = host_->XSLEngine();
    if (engine == nullptr) return false;
    std::u16string input;
    GetText(input);
    // The transformation takes XML input, so JSON text is converted first. If the conversion
    // fails, the text is passed on unconverted.
    if (format_ == kFormatJSON) {
      LMemChunkBuffer xml;
      if (ConvertJSONToXML(input, u"", &xml)) xml.ToString(input, true);
    }
    // A relative stylesheet path counts from the document's folder; a document without a path
    // leaves it as written.
    if (IsRelativePath(stylesheet) && !path_.empty()) {
      std::u16string folder;
      SplitPathFileAndFolder(path_, folder);
      stylesheet = ResolveRelativePath(folder, stylesheet);
    }
    std::u16string xslText, loadError;
    if (loader_ == nullptr ||
        !loader_->LoadDocument(stylesheet, xslText, loadError, kAnyDocument, 0)) {
      errorText = loadError;
      return false;
    }
    LXSLMessageList messages;
    if (engine->TransformTextToFileWithXSLText(xslText, stylesheet.c_str(), input,
                                               path_.empty() ? nullptr : path_.c_str(),
                                               preview.path.c_str(), messages))
      return true;
    errorText = FormatText(u"Error on applying the stylesheet %s\n", stylesheet);
    // Only the first message that has a text is added to the error.
    for (const LXSLMessage& message : messages)
      if (!message.text.empty()) {
        errorText += message.text;
        break;
      }
    return false;
  }

  if (ExtensionHoldsHtm(DisplayName())) {
    // Without a generated path the entry names an existing HTML file, which the pane can show
    // directly. With one, the current text has to be written there first.
    if (!preview.generatedPath) return true;
    std::u16string text, writeError;
    GetText(text);
    return WriteTextFileWithEncoding(text, nullptr, kEncodingUtf8, false, preview.path, writeError,
                                     true, false);
  }
  errorText =
      u"Unable to resolve path to stylesheet to generate preview.\nPlease use the Quick "
      u"Association window and set a stylesheet path for the document.";
  // Clears away a result that an earlier call may have left. The test on generatedPath matters:
  // otherwise the path can be the user's own HTML file, which must not be deleted.
  if (preview.generatedPath) DeletePathSilently(preview.path);
  return false;
}

void LQuorriDocument::PreparePreviewOnLoad() {
  LDocumentPreviewPane* pane = host_ ? host_->PreviewPane() : nullptr;
  if (pane == nullptr) return;
  std::u16string path = ExtensionHoldsHtm(path_) ? path_ : std::u16string();
  // An empty path makes the pane choose a unique file name. Registration comes before the settings
  // check so that preview.path is filled even when no preview is generated on opening.
  pane->RegisterPreview(*this, path, preview);
  if (!settings_.GeneratePreviewOnOpen) return;
  std::u16string errorText;
  if (GeneratePreview(errorText))
    pane->ShowPreview(*this, kPreviewModeHTML);
  else
    pane->HidePreview();
}

void LQuorriDocument::OnParseFinished(const std::u16string& sampleText) {
  LDocumentPreviewPane* pane = host_ ? host_->PreviewPane() : nullptr;
  if (pane == nullptr) return;
  // RegisterPreview keeps an entry it already has for the document, so the old one must be
  // forgotten or the new sample text would not be taken up.
  pane->ForgetDocument(*this);
  LPreviewEntry entry;
  entry.text = sampleText;
  entry.syntax = kPreviewSyntaxJSON;
  std::u16string path;
  pane->RegisterPreview(*this, path, entry);
  preview = entry;
  pane->ShowPreview(*this, kPreviewModeText);
}

void LQuorriDocument::HighlightSampleDataForCaret() {
  LDocumentPreviewPane* pane = host_ ? host_->PreviewPane() : nullptr;
  LEditingComponent* text = pane ? pane->PreviewText() : nullptr;
  if (text == nullptr) return;
  text->SetIndicatorCurrent(kIndicatorSampleData);
  // The old mark goes before any of the checks below, so each early return leaves the pane without
  // a mark rather than with one for an earlier caret position.
  text->IndicatorClearRange(0, text->Length());
  if (!jsonState.schemaTree || jsonState.schemaToDataNodes.empty()) return;
  LQuorriView* view = GetActiveView();
  if (view == nullptr) return;
  std::u16string pointer;
  std::unique_ptr<LValidateResults> errors;
  if (!view->GetJSONPointerAtCaret(pointer, errors)) return;
  const LJSONNode* sample = FindSampleNodeForSchemaPointer(jsonState, pointer);
  if (sample == nullptr || sample->OutputStart() < 0 || sample->OutputEnd() < sample->OutputStart())
    return;
  // The positions are those of the text the pane shows: the sample text.
  const std::int64_t start = Utf8OffsetOf(jsonState.text, sample->OutputStart());
  const std::int64_t end = Utf8OffsetOf(jsonState.text, sample->OutputEnd());
  // The pane may hold a shorter text than the one the offsets were computed from; then nothing is
  // marked.
  if (end > text->Length()) return;
  text->SetIndicatorCurrent(kIndicatorSampleData);
  text->IndicatorFillRange(start, end - start);
  pane->RevealPreviewLine(text->LineFromPosition(start));
}
