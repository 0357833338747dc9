#pragma once
// The styled text control as the text view and the other document windows
// use it: the toolkit's control with the program's JSON lexer as its
// container lexer. When the component's lexer is the JSON lexer (set up by
// SetupEditorLexer), the control answers the component's styling requests by
// running LexJSON over its text with the word lists kept here.

#include <wx/stc/stc.h>

#include <cstdint>

#include "editor/views/EditorStyles.h"

class LQuorriStyledTextCtrl : public wxStyledTextCtrl {
public:
  LQuorriStyledTextCtrl(wxWindow* parent, wxWindowID id,
                        const wxPoint& position = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = 0);

  LSciDirectFunction DirectFunction() const { return function_; }
  std::intptr_t DirectPointer() const { return pointer_; }
  // Sends one message through the component's direct-call function.
  std::intptr_t Call(unsigned int message, std::uintptr_t w = 0, std::intptr_t l = 0) const {
    return function_(pointer_, message, w, l);
  }

  // The JSON lexer's word lists, filled by SetupEditorLexer.
  LJSONLexerWordLists& WordLists() { return wordLists_; }

  // Styles the text up to `end` (clamped to the text) when the JSON lexer runs.
  void StyleJSONTo(std::int64_t end);

private:
  void OnStyleNeeded(wxStyledTextEvent& event);
  void StyleSlice();
  std::int64_t VisibleEnd() const;

  LSciDirectFunction function_ = nullptr;
  std::intptr_t pointer_ = 0;
  LJSONLexerWordLists wordLists_;
  bool styling_ = false;
  bool continuationQueued_ = false;
  std::int64_t requestedEnd_ = 0;
};
