#pragma once
// The file dialogs a dialog of its own asks for a path with ("..."
// buttons). The program answers with the toolkit's file dialogs; tests put
// answers of their own in their place, so that no run waits for a click.

#include <string>
#include <string_view>
#include <vector>

// One entry of a file dialog's type list: its text and its patterns
// ("*.xsl;*.xslt"; "*.*" means every file).
struct LFileFilter {
  std::u16string text;
  std::u16string patterns;
};

class LFileChooser {
public:
  virtual ~LFileChooser() = default;
  // The open dialog of an existing file, offering `filters` in order (none:
  // every file). False when cancelled.
  virtual bool AskOpenPath(std::u16string& path, std::u16string_view title,
                           const std::vector<LFileFilter>& filters) = 0;
  // The save dialog of a file in an existing folder, titled `title`,
  // offering `filters`, adding no extension; `path` in: the proposed path.
  // False when cancelled.
  virtual bool AskSaveFilePath(std::u16string& path, std::u16string_view title,
                               const std::vector<LFileFilter>& filters) = 0;
};
