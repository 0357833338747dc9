#pragma once
// The command line of the windowed program: paths to open, or the switch "v"
// followed by files to validate without opening the main window.

#include <string>
#include <string_view>
#include <vector>

class QuorriCommandLineInfo {
public:
  // Reads the arguments after the program name, one ParseParam call each.
  void ParseArguments(const std::vector<std::u16string>& arguments);

  // One argument; `isFlag` when it started with '-', which `param` no
  // longer holds. The flag "v" (any case) starts the list of files to
  // validate; any other flag ends it. A path goes to that list while it is
  // open, else it becomes the file to open when none was named yet.
  void ParseParam(std::u16string_view param, bool isFlag, bool isLast);

  // The shell command the arguments ask for: open `FileName`, or nothing.
  bool OpensFile() const { return !FileName.empty(); }

  std::vector<std::u16string> FilesToValidate;
  bool ValidationMode = false;
  std::u16string FileName;  // the first path outside the validation list
};
