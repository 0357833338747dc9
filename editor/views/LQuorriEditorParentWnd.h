#pragma once
// The editor area of the main window: it owns every open document and shows
// one tab per document in one of two tab groups, the left one and, while the
// area is split, the right one. It loads, activates and closes documents,
// moves them between the groups and cycles tabs from the keyboard.

#include <wx/aui/auibook.h>
#include <wx/window.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/document/LQuorriViewFactory.h"
#include "foundation/LFontSetting.h"

class LColorScheme;
class LAppOptions;
class LQuorriDocument;
class LQuorriDocumentHost;
class LValidateResults;
class wxMenu;

// What the application does when the editor window activates a document:
// status bar, panes, the changed-on-disk check.
class LEditorWindowEvents {
public:
  virtual ~LEditorWindowEvents() = default;
  virtual void OnDocumentActivated(LQuorriDocument& document) = 0;
  // Tells the user that a file could not be loaded (the text is complete).
  virtual void ShowLoadError(std::u16string_view text) = 0;
  // Shows a view's context menu at a point of the screen; the chosen command
  // is routed like a menu command.
  virtual void ShowContextMenu(wxMenu& menu, const wxPoint& screenPoint) = 0;
  // Shows the caret's place (line, column, ...) in the status bar.
  virtual void ShowCaretStatus(const std::u16string& text) = 0;
};

// Makes the text view over the styled text control; the other views answer
// neutrally until they are built.
class LEditorViewFactory : public LQuorriViewFactory {
public:
  std::unique_ptr<LQuorriTextViewBase> CreateTextView(LQuorriDocument& document,
                                                      const LColorScheme& colors) override;
};

class LQuorriEditorParentWnd : public wxWindow {
public:
  static constexpr int kLeftGroupId = 257;
  static constexpr int kRightGroupId = 299;

  // `host` and `events` are lent and may be null (then nothing loads).
  // `factory` makes the views of new documents; without one the text view
  // is the only real view.
  LQuorriEditorParentWnd(wxWindow* parent, wxWindowID id, LQuorriDocumentHost* host,
                         LEditorWindowEvents* events, LColorScheme& colors, LAppOptions& settings,
                         std::unique_ptr<LEditorViewFactory> factory = nullptr);
  ~LQuorriEditorParentWnd() override;

  // Loads a file (no text given) or shows a text; kViewNone picks the view.
  // The new document is not activated. Null when nothing could be loaded.
  LQuorriDocument* LoadDocument(std::u16string_view path, std::u16string_view title,
                                const std::u16string* text, int formatHint,
                                std::shared_ptr<const LValidateResults> initialResults,
                                int viewKind);
  // Removes the document's tab and deletes it; false when it has no tab.
  // Asking about unsaved changes is the caller's business.
  bool CloseDocument(LQuorriDocument* document);
  LQuorriDocument* GetActiveDocument();
  void ActivateDocument(LQuorriDocument* document, bool focus);
  bool SwitchActiveDocumentView(int kind, bool focus);

  LQuorriDocument* FindDocumentByPath(std::u16string_view path) const;
  LQuorriDocument* FindDocumentByViewWindow(const wxWindow* viewsParent) const;
  // The tab index and its group, or -1.
  int FindDocumentTab(const LQuorriDocument* document, wxAuiNotebook** group = nullptr) const;
  bool IsDocumentOpen(const LQuorriDocument* document) const;
  const std::vector<std::unique_ptr<LQuorriDocument>>& Documents() const { return documents_; }
  // What the window tells the application; null when nobody listens.
  LEditorWindowEvents* Events() const { return events_; }

  void UpdateTabTitle(LQuorriDocument* document);
  void SelectDocumentTab(LQuorriDocument* document);

  void ToggleSplit();
  bool IsSplit() const { return split_; }
  void MoveDocumentToLeftPane(LQuorriDocument* document);
  void MoveDocumentToRightPane(LQuorriDocument* document);
  bool IsDocumentInLeftPane(const LQuorriDocument* document) const;
  bool IsDocumentInRightPane(const LQuorriDocument* document) const;

  // The font the views of newly loaded documents get.
  void SetEditorFont(const LFontSetting& font) { editorFont_ = font; }

  wxAuiNotebook* LeftGroup() const { return left_; }
  wxAuiNotebook* RightGroup() const { return right_; }

  // Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+Space; true when the key was used.
  bool HandleKey(int keyCode, bool down, bool control, bool shift);

private:
  void RecalcLayout();
  void ReadSystemColors();
  void OnSize(wxSizeEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  void OnTabChanged(wxAuiNotebookEvent& event);
  void MoveDocument(LQuorriDocument* document, wxAuiNotebook* from, wxAuiNotebook* to);
  wxAuiNotebook* MakeGroup(int id);
  int DefaultViewKind(const LQuorriDocument& document) const;

  LQuorriDocumentHost* host_;
  LEditorWindowEvents* events_;
  LColorScheme& colors_;
  LAppOptions& settings_;
  std::unique_ptr<LEditorViewFactory> factory_;
  wxAuiNotebook* left_ = nullptr;
  wxAuiNotebook* right_ = nullptr;
  bool split_ = false;
  std::vector<std::unique_ptr<LQuorriDocument>> documents_;
  LQuorriDocument* active_ = nullptr;
  int untitledCounter_ = 0;
  LFontSetting editorFont_;
  bool activating_ = false;
};
