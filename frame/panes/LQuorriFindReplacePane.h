#pragma once
// The docking pane "Find and Replace": the search text, the replacement, the
// options "Match case", "Match whole word" and "Use Regular Expression", and
// the buttons that raise the search commands. The pane searches nothing
// itself: its buttons and Enter in the search box raise commands that the
// command target (the main frame) hands to the application, which reads the
// fields and asks the active view. Searched texts are kept in a history
// popup under the search box.

#include <string>

#include "dialogs/controls/model/LSuggestionsList.h"
#include "frame/LQuorriDockPane.h"

class LSuggestionsBox;
class wxButton;
class wxCheckBox;
class wxStaticText;
class wxScrolledWindow;
class wxTextCtrl;
struct LSharedFonts;

// What the pane's fields ask for, read at each command.
struct LSearchOptions {
  std::u16string findText;
  std::u16string replaceText;
  bool matchCase = false;
  bool wholeWord = false;
  bool regularExpression = false;
};

class LQuorriFindReplacePane : public LQuorriDockPane, private LSuggestionsBoxCallback {
public:
  static constexpr int kFindEditId = 261;
  static constexpr int kReplaceEditId = 263;
  static constexpr int kMatchCaseId = 265;
  static constexpr int kWholeWordId = 266;
  static constexpr int kRegularExpressionId = 295;
  static constexpr int kMaxTextLength = 300;

  LQuorriFindReplacePane(wxWindow* parent, int windowId, const std::u16string& caption,
                         const LSharedFonts& fonts);
  ~LQuorriFindReplacePane() override;

  // Where the buttons' commands and their state queries go (the main frame).
  void SetCommandTarget(wxEvtHandler* target) { commandTarget_ = target; }

  void GetSearchOptions(LSearchOptions& options) const;
  void SetFindText(const std::u16string& text);
  // Gives the search box the focus with its whole text selected.
  void FocusFindText();
  // Keeps a searched text (longer than one character, once) in the history.
  void AddToHistory(const std::u16string& text);
  void HideHistory();
  bool IsHistoryShown() const;
  const LSuggestionsList& History() const;

  // The edit boxes, check boxes and all buttons but "Find next".
  void EnableControls(bool enable);
  // A large-file search runs: "Find next" reads "Stop find" and the rest is
  // disabled until it ends; "Find next" meanwhile asks it to stop.
  void BeginLargeFileSearch();
  void EndLargeFileSearch();
  bool IsLargeFileSearchRunning() const { return searchRunning_; }
  void RequestStop() { stopRequested_ = true; }
  bool IsStopRequested() const { return stopRequested_; }

  wxTextCtrl* FindEdit() const { return findEdit_; }
  wxTextCtrl* ReplaceEdit() const { return replaceEdit_; }
  wxCheckBox* MatchCaseBox() const { return matchCase_; }
  wxCheckBox* WholeWordBox() const { return wholeWord_; }
  wxCheckBox* RegularExpressionBox() const { return regularExpression_; }
  // The button of a command (260, 262, 264, 302), or null.
  wxButton* CommandButton(int command) const;

private:
  void OnSuggestionChosen(const LSuggestionEntry& entry) override;
  void Relayout();
  void ShowHistory();
  void RaiseCommand(int command);
  void OnFindKey(wxKeyEvent& event);
  void OnFindText(wxCommandEvent& event);

  wxEvtHandler* commandTarget_ = nullptr;
  wxScrolledWindow* content_ = nullptr;
  wxStaticText* findLabel_ = nullptr;
  wxTextCtrl* findEdit_ = nullptr;
  wxButton* findButton_ = nullptr;
  wxButton* findNextButton_ = nullptr;
  wxStaticText* replaceLabel_ = nullptr;
  wxTextCtrl* replaceEdit_ = nullptr;
  wxButton* replaceButton_ = nullptr;
  wxButton* replaceAllButton_ = nullptr;
  wxCheckBox* matchCase_ = nullptr;
  wxCheckBox* wholeWord_ = nullptr;
  wxCheckBox* regularExpression_ = nullptr;
  LSuggestionsBox* history_ = nullptr;
  bool searchRunning_ = false;
  bool stopRequested_ = false;
};
