#pragma once
// Signatures in the windowed program: the signing dialog, made at its first
// use with the main frame as parent and kept, so its values carry over; its
// values as a signing task; and the export of a verification's findings as
// an expert report (command 33143 of the Results pane and the report
// dialog). The application owns one; it reaches the application only
// through LSignCommandsHost.

class LDSIGSignDlg;
class LDSIGSignTask;
class LSignCommandsHost;

class LSignCommands {
public:
  explicit LSignCommands(LSignCommandsHost& host) : host_(host) {}

  // The signing dialog; null without a main frame.
  LDSIGSignDlg* SignDialog();
  // The main frame went, and the signing dialog, its child, with it.
  void OnMainFrameGone() { signDialog_ = nullptr; }
  // The closed signing dialog's values as the task's settings; false, with
  // the reason shown, when the dialog holds an id the task cannot use.
  bool FillSignTaskFromDialog(const LDSIGSignDlg& dialog, LDSIGSignTask& task);
  // The verification findings the Results pane shows, written as an HTML,
  // JSON or XML expert report under the name the user picks.
  void ExportDiagnostics();

private:
  LSignCommandsHost& host_;
  // A child of the main frame: it goes with the frame.
  LDSIGSignDlg* signDialog_ = nullptr;
};
