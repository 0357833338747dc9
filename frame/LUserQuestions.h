#pragma once
// What a feature of the windowed program asks the user itself: a question in
// a message box and the file dialogs. The application answers with the
// toolkit's boxes; tests put answers of their own in their place, so that no
// run waits for a click.

#include <string>
#include <string_view>

#include "dialogs/LFileChooser.h"
#include "editor/document/LQuorriDocumentHost.h"

class LUserQuestions : public LFileChooser {
public:
  virtual LAnswer Ask(std::u16string_view text, LQuestion buttons, LMessageIcon icon) = 0;
  // The folder picker, starting at `folder`; false when cancelled.
  virtual bool AskFolder(std::u16string& /*folder*/) { return false; }
};
