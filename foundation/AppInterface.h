#pragma once
// What the engines and panes ask of the windowed program's application
// object: the File Explorer's current selection and a new editor document.
// The application object implements it; each selection call reads the
// selection under the explorer store's lock.

#include <string>
#include <vector>

class LAppInterface {
public:
  virtual ~LAppInterface() = default;

  // The file name of GetExplorerSelectionPath(index).
  virtual std::u16string GetExplorerSelectionFileName(int index) = 0;
  // GetExplorerSelectionPath(index) up to, not including, its last separator;
  // the whole path when it has none.
  virtual std::u16string GetExplorerSelectionFolder(int index) = 0;
  // The path of the selected item `index` in selection order; an index below 0
  // names the first selected item; past the selection, an empty text.
  virtual std::u16string GetExplorerSelectionPath(int index) = 0;
  // With at least one selected item, `paths` becomes every selected path in
  // selection order and the answer is true; otherwise `paths` is untouched.
  virtual bool GetExplorerSelectionPaths(std::vector<std::u16string>& paths) = 0;
  // Opens `text` as a new editor document named `name`; the new document's
  // display name, or an empty text when none could be made.
  virtual std::u16string NewDocumentReturningName(const std::u16string& text,
                                                  const std::u16string& name) = 0;
};
