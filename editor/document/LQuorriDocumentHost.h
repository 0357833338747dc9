#pragma once
// What a document needs of the application object: settings and tables, the
// place workers post finished jobs to, the open-document list for the
// receivers of those jobs, the history database's file associations, the
// user's answers, and a millisecond clock. The application implements it;
// tests implement it in memory. A document without a host (null) stores its
// path and title only and starts no background work.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/TextEncoding.h"

class LAppOptions;
class LDocumentContextPanes;
class LDocumentPreviewPane;
class LDocumentLoader;
class LDocumentValidationServices;
class LFileExtensionTable;
class LJobMailbox;
class LQuorriDocument;
class LXMLInfo;
class LXSLEngine;
struct LDocumentAssociations;

// The buttons of a question and the answers.
enum class LQuestion { YesNoCancel, YesNo, Ok };
enum class LAnswer { Yes, No, Cancel, Ok };
enum class LMessageIcon { Information, Warning, Error, Question };

// What LoadDocumentText gives besides the text.
struct LLoadedText {
  std::u16string text;
  std::u16string errorText;
  int failureCode = 0;  // 2 too large for the text view, 3 missing or unreadable, 4 URL failed
  TextEncoding encoding = kEncodingNotSet;  // in: the encoding to start from
  bool byteOrderMark = false;
  bool notLittleEndian = false;
};

struct LFontSetting;

class LQuorriDocumentHost {
public:
  virtual ~LQuorriDocumentHost() = default;

  virtual LAppOptions& Options() = 0;
  virtual const LFileExtensionTable& FileExtensions() const = 0;
  virtual LDocumentLoader* DocumentLoader() = 0;

  // Where workers post their finished task records; null without a main window.
  virtual std::shared_ptr<LJobMailbox> JobMailbox() = 0;
  // Whether the document is still open (the receivers of finished jobs ask).
  virtual bool IsDocumentOpen(const LQuorriDocument* document) const = 0;
  virtual LQuorriDocument* ActiveDocument() const = 0;

  // The history database's file association of a normalised, lower-cased
  // path; false when it has no row.
  virtual bool GetFileAssociation(std::u16string_view path, LDocumentAssociations& associations,
                                  std::u16string& jsonEntry) = 0;
  virtual void SetFileAssociation(std::u16string_view path,
                                  const LDocumentAssociations& associations,
                                  std::u16string_view jsonEntry) = 0;

  // Reads a file or URL for a document (limit in megabytes, 0 the setting).
  virtual bool LoadDocumentText(std::u16string_view path, LLoadedText& loaded, int sizeLimitMB) = 0;
  // The save dialog; false when cancelled. `path` in: the proposed name.
  virtual bool AskSavePath(std::u16string& path, std::u16string_view folder,
                           std::u16string_view defaultExtension) = 0;
  virtual LAnswer Ask(std::u16string_view text, LQuestion buttons, LMessageIcon icon) = 0;

  // Called after every change of a document's content.
  virtual void RefreshPoolsFromEditedSchema(LQuorriDocument& document) = 0;
  // Called after the document has written its file (a save may have moved
  // it to another folder, which the folder watch then follows).
  virtual void OnDocumentFileWritten(LQuorriDocument& /*document*/) {}

  // Milliseconds of a steady clock; wraps like a 32-bit tick count.
  virtual std::uint32_t TickCount() const = 0;

  // Validators, schema stores and result panes; null where there are none.
  virtual LDocumentValidationServices* ValidationServices() { return nullptr; }
  // The panes that show what the schema says at the caret; null without a
  // main window.
  virtual LDocumentContextPanes* ContextPanes() { return nullptr; }
  // The Preview pane; null without a main window.
  virtual LDocumentPreviewPane* PreviewPane() { return nullptr; }
  // The XSLT engine that makes stylesheet previews; null without one.
  virtual LXSLEngine* XSLEngine() { return nullptr; }
  // The font the options give the views now; null where none is set.
  virtual const LFontSetting* ViewFont() const { return nullptr; }
};
