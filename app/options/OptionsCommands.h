#pragma once
// The settings of the windowed program: "Options..." with its sheet, the
// certificates page on its own command, the customisation dialog and the
// "Performance" switches of the JSON editor's background features. The
// application owns one; it reaches the application only through
// LOptionsCommandsHost.

class LOptionsCommandsHost;

class LOptionsCommands {
public:
  explicit LOptionsCommands(LOptionsCommandsHost& host) : host_(host) {}

  // Registers "Options...", the certificate settings, "Customize..." and
  // the switches.
  void Add();
  // The sheet opened on the page of `pageId` (the first page when no page
  // has it); OK applies every page, Cancel puts the colours and the editor
  // font back.
  void ShowOptionsDialog(int pageId);

private:
  LOptionsCommandsHost& host_;
};
