#pragma once
// The docking pane "Preview": for the active document either an HTML page in
// the browser (LQuorriWebViewHost) or a read-only text (a schema's sample
// data, or the page's source). The pane keeps one entry per open document;
// documents register, show and forget them (LDocumentPreviewPane), and its
// toolbar refreshes the preview or switches between HTML and text.

#include <memory>
#include <string>

#include "editor/document/DocumentPreviewPane.h"
#include "editor/views/LScintillaEditingComponent.h"
#include "frame/LQuorriDockPane.h"
#include "frame/panes/PreviewEntries.h"

class LAppOptions;
class LColorScheme;
class LQuorriDocumentHost;
class LQuorriStyledTextCtrl;
class LQuorriWebViewHost;
class wxButton;
class wxPanel;
class wxToggleButton;
struct LFontSetting;

class LQuorriPreviewPane : public LQuorriDockPane, public LDocumentPreviewPane {
public:
  static constexpr int kToolbarId = 59655;
  static constexpr int kTextId = 301;

  // The colours and settings are lent for the pane's life; `documents`
  // (may be null) reads files for the text mode.
  LQuorriPreviewPane(wxWindow* parent, int windowId, const std::u16string& caption,
                     LColorScheme& colors, LAppOptions& settings, LQuorriDocumentHost* documents);
  ~LQuorriPreviewPane() override;

  // The folder of made-up preview files ("<settings folder>/Preview"), made
  // when missing.
  void SetPreviewFolder(const std::u16string& settingsFolder);
  const std::u16string& PreviewFolder() const { return entries_.Folder(); }
  // Where the toolbar's "Refresh" goes, as a menu command.
  void SetCommandTarget(wxEvtHandler* target) { commandTarget_ = target; }
  void SetEditorFont(const LFontSetting& font);

  // LDocumentPreviewPane
  void RegisterPreview(const LQuorriDocument& document, std::u16string& path,
                       LPreviewEntry& entry) override;
  bool ShowPreview(const LQuorriDocument& document, int mode) override;
  void HidePreview() override;
  void ForgetDocument(const LQuorriDocument& document) override;
  LEditingComponent* PreviewText() override;
  void RevealPreviewLine(std::int64_t line) override;

  int CurrentMode() const { return mode_; }
  const LQuorriDocument* CurrentDocument() const { return current_; }
  LQuorriWebViewHost& Browser() const { return *browser_; }
  LQuorriStyledTextCtrl* TextControl() const { return text_; }
  wxPanel* Toolbar() const { return toolbar_; }
  wxButton* RefreshButton() const { return refreshButton_; }
  wxToggleButton* HTMLButton() const { return htmlButton_; }
  wxToggleButton* TextButton() const { return textButton_; }
  const LPreviewEntry* EntryOf(const LQuorriDocument& document) { return entries_.Find(&document); }

private:
  void OnSize(wxSizeEvent& event);
  void OnTool(wxCommandEvent& event);
  void ShowModeButtons();
  void OnBrowserStatus(bool ready, std::int32_t code);
  wxRect ContentRect() const;
  void PlaceText();
  void SetPreviewText(const std::u16string& text, int syntax);
  void ShowMessageText(const std::u16string& text);

  LColorScheme& colors_;
  LAppOptions& settings_;
  LQuorriDocumentHost* documents_;
  wxPanel* toolbar_ = nullptr;
  wxButton* refreshButton_ = nullptr;
  wxToggleButton* htmlButton_ = nullptr;
  wxToggleButton* textButton_ = nullptr;
  LQuorriStyledTextCtrl* text_ = nullptr;
  LScintillaEditingComponent component_;
  std::unique_ptr<LQuorriWebViewHost> browser_;
  LPreviewEntryTable entries_;
  int mode_ = kPreviewModeHTML;
  const LQuorriDocument* current_ = nullptr;
  wxEvtHandler* commandTarget_ = nullptr;
};

// The texts the pane shows while the browser is not there.
inline constexpr std::u16string_view kPreviewInitializingText =
    u"Initializing the HTML preview engine...";
inline constexpr std::u16string_view kPreviewUnavailableText =
    u"Unable to initialize the HTML preview engine. Please install the Linux web view "
    u"(WebKitGTK) and restart the application.";
// Formatted with the status code's 32 bits.
inline constexpr std::u16string_view kPreviewFailedText =
    u"Unable to initialize the HTML preview engine (0x%08X). Please install the Linux web view "
    u"(WebKitGTK) and restart the application.";
