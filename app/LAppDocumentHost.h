#pragma once
// The application's services for its documents: settings and tables, the job
// mailbox of the main frame, the open-document lookups of the editor window,
// the history database's file associations, reading files and URLs, and the
// user's answers (through replaceable dialogs).

#include <memory>

#include "app/LUserDialogs.h"
#include "editor/document/LQuorriDocumentHost.h"

class QuorriAppApp;
class LQuorriDB;

class LAppDocumentHost : public LQuorriDocumentHost {
public:
  explicit LAppDocumentHost(QuorriAppApp& app);
  ~LAppDocumentHost() override;

  // Replaces the dialogs (tests answer questions themselves); null restores
  // the toolkit's dialogs.
  void SetDialogs(std::unique_ptr<LUserDialogs> dialogs);
  LUserDialogs& Dialogs() { return *dialogs_; }

  LAppOptions& Options() override;
  const LFileExtensionTable& FileExtensions() const override;
  LDocumentLoader* DocumentLoader() override;
  std::shared_ptr<LJobMailbox> JobMailbox() override;
  bool IsDocumentOpen(const LQuorriDocument* document) const override;
  LQuorriDocument* ActiveDocument() const override;
  bool GetFileAssociation(std::u16string_view path, LDocumentAssociations& associations,
                          std::u16string& jsonEntry) override;
  void SetFileAssociation(std::u16string_view path, const LDocumentAssociations& associations,
                          std::u16string_view jsonEntry) override;
  bool LoadDocumentText(std::u16string_view path, LLoadedText& loaded, int sizeLimitMB) override;
  bool AskSavePath(std::u16string& path, std::u16string_view folder,
                   std::u16string_view defaultExtension) override;
  LAnswer Ask(std::u16string_view text, LQuestion buttons, LMessageIcon icon) override;
  void RefreshPoolsFromEditedSchema(LQuorriDocument& document) override;
  void OnDocumentFileWritten(LQuorriDocument& document) override;
  std::uint32_t TickCount() const override;
  LDocumentValidationServices* ValidationServices() override;
  LDocumentContextPanes* ContextPanes() override;
  LDocumentPreviewPane* PreviewPane() override;
  LXSLEngine* XSLEngine() override;
  const LFontSetting* ViewFont() const override;

  // The history database, opened at its first use; null when it cannot be.
  LQuorriDB* HistoryDatabase();

private:
  QuorriAppApp& app_;
  std::unique_ptr<LUserDialogs> dialogs_;
  std::unique_ptr<LQuorriDB> database_;
  // Set when the history database failed to open for a reason that lasts.
  bool databaseRefused_ = false;
};

// Reads a file or URL for the text view as the application does: the
// declared encoding of an XML file, the default encoding of other text kinds,
// the size limit in megabytes (below 1: the setting "LargeFileViewSize").
bool LoadDocumentTextFor(std::u16string_view path, const LAppOptions& options,
                         const LFileExtensionTable& extensions, LLoadedText& loaded,
                         int sizeLimitMB);
