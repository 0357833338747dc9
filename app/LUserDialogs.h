#pragma once
// The questions and file dialogs the application puts to the user about
// documents. The program shows the toolkit's modal boxes; tests put answers
// of their own in their place, so that no run waits for a click.

#include <string>
#include <string_view>
#include <vector>

#include "editor/document/LQuorriDocumentHost.h"

class LDocumentLoader;
class LXMLCatalog;
class wxWindow;
struct LCreateXMLChoice;

// One entry of a file dialog's type list: its text and its patterns
// ("*.xsl;*.xslt"; "*.*" means every file).
struct LFileFilter {
  std::u16string text;
  std::u16string patterns;
};

class LUserDialogs {
public:
  virtual ~LUserDialogs() = default;
  virtual LAnswer Ask(std::u16string_view text, LQuestion buttons, LMessageIcon icon) = 0;
  // The save dialog; `path` in: the proposed name. False when cancelled.
  virtual bool AskSavePath(std::u16string& path, std::u16string_view folder,
                           std::u16string_view defaultExtension) = 0;
  // The open dialog of an existing file, offering `filters` in order (none:
  // every file). False when cancelled.
  virtual bool AskOpenPath(std::u16string& path, std::u16string_view title,
                           const std::vector<LFileFilter>& filters) = 0;
  // "Create XML from Schema" over `choice.recentSchemas`; false when cancelled.
  virtual bool ChooseXMLSchemaRoot(LCreateXMLChoice& choice, LXMLCatalog* catalog,
                                   LDocumentLoader* loader) = 0;
};

// The toolkit's message box and file dialogs, owned by `parent` (may be null).
class LToolkitDialogs : public LUserDialogs {
public:
  explicit LToolkitDialogs(wxWindow* (*parent)()) : parent_(parent) {}
  LAnswer Ask(std::u16string_view text, LQuestion buttons, LMessageIcon icon) override;
  bool AskSavePath(std::u16string& path, std::u16string_view folder,
                   std::u16string_view defaultExtension) override;
  bool AskOpenPath(std::u16string& path, std::u16string_view title,
                   const std::vector<LFileFilter>& filters) override;
  bool ChooseXMLSchemaRoot(LCreateXMLChoice& choice, LXMLCatalog* catalog,
                           LDocumentLoader* loader) override;

private:
  wxWindow* (*parent_)();
};

// The toolkit's wildcard text of `filters`; "*.*" becomes "*", which matches
// names without a dot as well.
std::u16string FileDialogWildcard(const std::vector<LFileFilter>& filters);
