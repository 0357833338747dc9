#pragma once
// The docking pane "XPath Evaluator" (captioned "JSONPointer Evaluator" for
// JSON documents): an expression editor, the "Evaluate" button with its menu
// ("From document start", "From current selection"), the check box
// "Evaluate on typing" and the list of result entries. The pane evaluates
// nothing: the application does, through LQuorriXPathPaneEvents and the
// command of the button, and puts the entries back here.

#include <string>
#include <vector>

#include "frame/LQuorriDockPane.h"
#include "xml/java/XPathEvaluation.h"

class CReportCtrl;
class LReportNotifyEvent;
class wxButton;
class wxCheckBox;
class wxStyledTextCtrl;
class wxStyledTextEvent;

class LQuorriXPathPaneEvents {
public:
  virtual ~LQuorriXPathPaneEvents() = default;
  // An edit of the expression while "Evaluate on typing" is ticked.
  virtual void OnXPathEvaluate(const std::u16string& expression, bool fromSelection) = 0;
  // A row of the result list was clicked.
  virtual void OnXPathResultSelected(int index) = 0;
  // The names the active document stores under `parentPath`.
  virtual std::vector<std::u16string> XPathNamesUnder(const std::u16string& parentPath) = 0;
};

class LQuorriXPathPane : public LQuorriDockPane {
public:
  static constexpr int kExpressionId = 281;
  static constexpr int kResultsId = 283;
  static constexpr int kOnTypingId = 286;

  LQuorriXPathPane(wxWindow* parent, int windowId, const std::u16string& caption,
                   const wxFont& buttonFont);

  void SetEvents(LQuorriXPathPaneEvents* events) { events_ = events; }
  // Where the button's command goes, as a menu command.
  void SetCommandTarget(wxEvtHandler* target) { commandTarget_ = target; }

  std::u16string GetExpressionText() const;
  void SetExpressionText(std::u16string_view text);
  // The command of the menu item last chosen (282 from the start, 284 from the selection).
  int MenuResult() const { return menuResult_; }
  bool IsEvaluateOnTyping() const;

  // The entries and their rows: all entries are kept, at most kMaxXPathRows
  // rows listed. False when some entries got no row.
  bool SetEntries(std::vector<LXPathEntry> entries);
  void ClearEntries();
  const std::vector<LXPathEntry>& Entries() const { return entries_; }
  // The document of the last evaluation (not owned; set by the application).
  const void* EvaluatedDocument() const { return evaluatedDocument_; }
  void SetEvaluatedDocument(const void* document) { evaluatedDocument_ = document; }

  wxStyledTextCtrl* ExpressionEditor() const { return editor_; }
  wxButton* EvaluateButton() const { return button_; }
  wxCheckBox* OnTypingBox() const { return onTyping_; }
  CReportCtrl* ResultGrid() const { return grid_; }
  // The menu of the button, shown at a click; the test takes its items.
  void ChooseMenuItem(int command);

private:
  void OnSize(wxSizeEvent& event);
  void OnButton(wxCommandEvent& event);
  void OnModified(wxStyledTextEvent& event);
  void OnCharAdded(wxStyledTextEvent& event);
  void OnEditorKey(wxKeyEvent& event);
  void OnGridNotify(LReportNotifyEvent& event);
  void OfferCompletions();

  wxStyledTextCtrl* editor_ = nullptr;
  wxButton* button_ = nullptr;
  wxCheckBox* onTyping_ = nullptr;
  CReportCtrl* grid_ = nullptr;
  std::vector<LXPathEntry> entries_;
  const void* evaluatedDocument_ = nullptr;
  LQuorriXPathPaneEvents* events_ = nullptr;
  wxEvtHandler* commandTarget_ = nullptr;
  int menuResult_ = 282;
};
