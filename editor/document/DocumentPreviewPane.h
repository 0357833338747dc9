#pragma once
// The Preview pane as the documents see it: one entry per open document (an
// HTML file to show, or a text such as a schema's sample data), shown,
// hidden and forgotten on request. The application implements it over the
// main frame's pane; tests implement it in memory.

#include <cstdint>
#include <string>

class LEditingComponent;
class LQuorriDocument;

// Display modes of the pane.
inline constexpr int kPreviewModeKeep = 0;  // the document's last mode, else HTML
inline constexpr int kPreviewModeHTML = 1;
inline constexpr int kPreviewModeText = 2;

// Syntax of an entry's text (the editor's lexer numbers); 3 plain text.
inline constexpr int kPreviewSyntaxXML = 0;
inline constexpr int kPreviewSyntaxJSON = 1;
inline constexpr int kPreviewSyntaxNone = 3;

// The indicator that marks the sample value of the schema node at the caret.
inline constexpr int kIndicatorSampleData = 8;

struct LPreviewEntry {
  std::u16string path;  // the HTML file to show; empty: only a text
  std::u16string text;  // a text to show read-only
  int syntax = kPreviewSyntaxNone;
  bool generatedPath = true;  // the pane made the path up: nothing may have written it yet
  int mode = kPreviewModeKeep;
};

class LDocumentPreviewPane {
public:
  virtual ~LDocumentPreviewPane() = default;

  // Records the document's entry: a non-empty `path` is the file to show;
  // an empty one is replaced by a new unique file name in the preview
  // folder (generatedPath set). An entry already kept for the document
  // stays as it is; `entry` receives what the document keeps.
  virtual void RegisterPreview(const LQuorriDocument& document, std::u16string& path,
                               LPreviewEntry& entry) = 0;
  // False when the document has nothing to show (callers then hide the pane).
  virtual bool ShowPreview(const LQuorriDocument& document, int mode) = 0;
  virtual void HidePreview() = 0;
  virtual void ForgetDocument(const LQuorriDocument& document) = 0;

  // The read-only text editor that shows sample data, for its marks; null
  // without one.
  virtual LEditingComponent* PreviewText() = 0;
  // Scrolls the text editor to the line (from 0) and puts the caret there.
  virtual void RevealPreviewLine(std::int64_t line) = 0;
};
