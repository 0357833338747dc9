#pragma once
// What the signing feature needs of the application: the main frame, the
// active document and the user's answers. The application implements it.

class CMainFrame;
class LCertificateSelectDlg;
class LQuorriDocument;
class LUserQuestions;

class LSignCommandsHost {
public:
  virtual ~LSignCommandsHost() = default;

  // Null without a main frame.
  virtual CMainFrame* MainFrame() const = 0;
  // The active document while the "Editor" tab shows; null otherwise.
  virtual LQuorriDocument* ActiveEditorDocument() const = 0;
  // The questions and the file dialogs.
  virtual LUserQuestions& Questions() = 0;
  // Runs the certificate chooser; true after OK.
  virtual bool RunCertificateSelection(LCertificateSelectDlg& dialog) = 0;
};
