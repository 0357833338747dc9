#pragma once
// The container window of one text view's styled text control. The control's
// notifications arrive here and become the document's modified state, its
// content-change bookkeeping, the status-bar caret text, brace highlighting
// and the typing assistance; the property names the JSON lexer meets go on to
// the text view. The container is a child of the document's views parent; the
// control is its only child.

#include <wx/stc/stc.h>
#include <wx/window.h>

#include "editor/views/LJSONLexer.h"

class LQuorriEditorParentWnd;
class LQuorriStyledTextCtrl;
class LQuorriTextView;
class LQuorriDocument;
class wxMenu;

// The items of the editor's context menu ("EditorContext"), which the text
// view and the large-file window share.
void AppendEditorContextMenu(wxMenu& menu);

class LQuorriEditorScintillaParentWnd : public wxWindow, public LJSONLexerEvents {
public:
  LQuorriEditorScintillaParentWnd(LQuorriEditorParentWnd* editorWindow, LQuorriTextView* view);
  ~LQuorriEditorScintillaParentWnd() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);
  void SetComponent(LQuorriStyledTextCtrl* control);
  LQuorriStyledTextCtrl* Component() const { return control_; }
  // The view is going; notifications are no longer passed on.
  void ForgetTextView() { view_ = nullptr; }
  // The view replaced the whole text with the component's text events off:
  // what those events would have told the document, once.
  void OnTextReplaced();

  void OnPropertyNames(const std::set<std::u16string>& names, const void* document,
                       int lexer) override;

  // The document whose text view this container serves, when it is one of
  // the editor window's open documents; null otherwise.
  LQuorriDocument* OpenDocument() const;

private:
  void OnSize(wxSizeEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnCharAdded(wxStyledTextEvent& event);
  void OnSavePoint(wxStyledTextEvent& event);
  void OnUpdateUI(wxStyledTextEvent& event);
  void OnModified(wxStyledTextEvent& event);
  void OnDwellStart(wxStyledTextEvent& event);
  void OnDwellEnd(wxStyledTextEvent& event);
  void OnIndicatorClick(wxStyledTextEvent& event);
  void OnIndicatorRelease(wxStyledTextEvent& event);
  void OnAutoCompletionSelection(wxStyledTextEvent& event);
  void OnComponentFocus(wxFocusEvent& event);
  void HighlightBraces(bool contentChanged);

  LQuorriEditorParentWnd* editorWindow_;
  LQuorriTextView* view_;
  LQuorriStyledTextCtrl* control_ = nullptr;
  int lastTypedCharacter_ = 0;
  bool controlAtIndicatorClick_ = false;
};
