/*
 * Runs a stylesheet over JSON by way of XML, and turns the engine's messages into findings. The
 * text is first converted to an XML string, which the engine then transforms with the stylesheet.
 * The run record keeps text that failed to convert apart from a transformation that failed, and
 * the messages of the latter are what the findings are built from.
 */
#include "convert/JSONStylesheet.h"

#include "foundation/LMemChunkBuffer.h"
#include "foundation/MarkupEscape.h"
#include "foundation/PathUtils.h"
#include "json/JSONFormatCommands.h"

bool ApplyStylesheetToJSONText(LXSLEngine& engine, std::u16string_view jsonText,
                               const std::u16string& jsonPath, const std::u16string& stylesheetPath,
                               const std::u16string* stylesheetText, LJSONStylesheetRun& run) {
  // A reused record must not carry over output, messages or the error flag from an earlier run.
  run = LJSONStylesheetRun();
  std::u16string xml;
  {
    // An empty text would make the converter read the file: the document's
    // text is what counts, so nothing is read from disk.
    LMemChunkBuffer buffer;
    if (jsonText.empty() || !ConvertJSONToXML(jsonText, {}, &buffer)) {
      run.jsonError = true;
      return false;
    }
    buffer.ToString(xml, true);
  }
  const char16_t* input = jsonPath.empty() ? nullptr : jsonPath.c_str();
  const char16_t* stylesheet = stylesheetPath.empty() ? nullptr : stylesheetPath.c_str();
  // Given text wins over the file, but the path still goes along with it.
  if (stylesheetText)
    return engine.TransformTextToTextWithXSLText(*stylesheetText, stylesheet, xml, input,
                                                 run.output, run.messages);
  return engine.TransformTextToText(stylesheet, xml, input, run.output, run.messages);
}

std::unique_ptr<LValidateResults> StylesheetFailureFindings(const LXSLMessageList& messages,
                                                            const std::u16string& jsonPath,
                                                            const std::u16string& stylesheetPath,
                                                            bool stylesheetOpen,
                                                            bool& stylesheetConcerned) {
  stylesheetConcerned = false;
  auto results = std::make_unique<LValidateResults>();
  for (const LXSLMessage& message : messages) {
    if (!message.IsError()) continue;
    auto finding = std::make_unique<LValidateResult>();
    finding->kind = kValidateResultError;
    // The engine quotes the documents: the text is shown as text.
    finding->SetDescription(EscapeHTMLText(message.text));
    // Negative values are replaced before the cast: a line of -1 would otherwise become
    // 4294967295.
    finding->line = message.line > 0 ? static_cast<std::uint32_t>(message.line) : 0;
    finding->column = message.column > 0 ? static_cast<std::uint32_t>(message.column) : 0;
    if (!message.stylesheet) {
      finding->file = jsonPath;
    } else {
      stylesheetConcerned = true;
      // The flag above is set even when no file is named here, so the caller can still tell that
      // the stylesheet is involved.
      if (stylesheetOpen) finding->file = stylesheetPath;
    }
    results->Add(std::move(finding));
  }
  return results;
}

std::u16string StylesheetOutputTitle(std::u16string_view displayName) {
  std::u16string extension;
  // For example, data.json becomes data.html.
  return SplitFileExtension(displayName, extension) + u".html";
}
