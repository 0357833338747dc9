/*
 * Starts other programs from argument vectors, hands paths to the desktop opener, deletes paths
 * and waits for folder changes. Both RunProgramWithPipe overloads end in RunArguments, one with a
 * ready vector, the other with the words SplitCommandLine cuts from a command line. Text becomes
 * UTF-8 just before it goes to the platform layer or std::filesystem. The functions share no
 * state.
 */
#include "foundation/ExternalPrograms.h"

#include <filesystem>
#include <system_error>

#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "foundation/UserMessage.h"
#include "platform/ChildProcess.h"
#include "platform/FolderWatch.h"

namespace {

// How long the desktop opener may take to say whether it found a program.
// One that is still running after this (it waits for the program it started)
// counts as success.
constexpr int kOpenerTimeoutMs = 10000;

std::vector<std::string> ToUtf8Arguments(const std::vector<std::u16string>& arguments) {
  std::vector<std::string> args;
  args.reserve(arguments.size());
  for (const std::u16string& argument : arguments) args.push_back(Utf16ToUtf8(argument));
  return args;
}

// Serves only the error message: arguments holding blanks are not quoted, so the result cannot be
// split back into the same arguments.
std::u16string JoinForMessage(const std::vector<std::u16string>& arguments) {
  std::u16string text;
  for (const std::u16string& argument : arguments) {
    if (!text.empty()) text += u' ';
    text += argument;
  }
  return text;
}

// With `capture`, true means the program ran to its end: the exit code is not examined, so a
// program that reports failure still gives true.
bool RunArguments(const std::vector<std::u16string>& arguments, std::u16string_view shownCommand,
                  std::unique_ptr<std::string>& output, bool capture, int timeoutMs) {
  // Cleared first, so that a run that does not start or writes nothing leaves null and not the
  // text of an earlier run.
  output.reset();
  const std::vector<std::string> args = ToUtf8Arguments(arguments);
  if (!capture) {
    if (platform::StartDetachedChildProcess(args)) return true;
    ShowUserMessage(FormatText(u"Unable to execute: %s", shownCommand));
    return false;
  }
  platform::ChildProcessOptions options;
  options.timeoutMs = timeoutMs;
  platform::ChildProcessResult run = platform::RunChildProcess(args, options);
  switch (run.outcome) {
    case platform::ChildProcessOutcome::NotStarted:
      ShowUserMessage(FormatText(u"Unable to execute: %s", shownCommand));
      return false;
    case platform::ChildProcessOutcome::TimedOut:
    case platform::ChildProcessOutcome::Stopped:
      output = std::make_unique<std::string>("A timeout occured.");
      return false;
    case platform::ChildProcessOutcome::Exited:
      break;
  }
  if (!run.output.empty()) output = std::make_unique<std::string>(std::move(run.output));
  return true;
}

}  // namespace

// `inArgument` is kept apart from `current` being empty, so that a bare pair of quotes still
// yields an argument: `a "b c" ""` gives a, then b c, then an empty one. A quote that is never
// closed takes the rest of the line, blanks included.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine) {
  std::vector<std::u16string> arguments;
  std::u16string current;
  bool inArgument = false;
  bool quoted = false;
  for (std::size_t i = 0; i < commandLine.size(); ++i) {
    const char16_t c = commandLine[i];
    if (c == u'"') {
      // Tested before the toggle: in `"x""y"` the second quote is followed by another, so one
      // quote is kept and its partner skipped, giving x"y.
      if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == u'"') {
        current += u'"';
        ++i;
      } else {
        quoted = !quoted;
      }
      inArgument = true;
    } else if (!quoted && (c == u' ' || c == u'\t')) {
      if (inArgument) arguments.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is emptied before the next argument is
      // built.
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inArgument) arguments.push_back(std::move(current));
  return arguments;
}

bool RunProgramWithPipe(const std::vector<std::u16string>& arguments,
                        std::unique_ptr<std::string>& output, bool capture, int timeoutMs) {
  return RunArguments(arguments, JoinForMessage(arguments), output, capture, timeoutMs);
}

bool RunProgramWithPipe(std::u16string_view commandLine, std::unique_ptr<std::string>& output,
                        bool capture, int timeoutMs) {
  return RunArguments(SplitCommandLine(commandLine), commandLine, output, capture, timeoutMs);
}

bool OpenWithAssociatedProgram(std::u16string_view path) {
  if (path.empty()) return false;
  platform::ChildProcessOptions options;
  options.timeoutMs = kOpenerTimeoutMs;
  options.leaveRunningOnTimeout = true;
  const platform::ChildProcessResult run =
      platform::RunChildProcess({"xdg-open", Utf16ToUtf8(path)}, options);
  // The opener was left running by the option above, so it is taken to have found a program.
  if (run.outcome == platform::ChildProcessOutcome::TimedOut) return true;
  return run.outcome == platform::ChildProcessOutcome::Exited && run.signal == 0 &&
         run.exitCode == 0;
}

bool DeletePathSilently(std::u16string_view path) {
  if (path.empty() || (path[0] != u'/' && path[0] != u'\\')) return false;
  const std::filesystem::path target(Utf16ToUtf8(path));
  std::error_code error;
  // symlink_status: a link is looked at itself, not at what it points to.
  if (!std::filesystem::exists(std::filesystem::symlink_status(target, error))) return false;
  // remove_all never follows symbolic links: it removes the links themselves.
  const std::uintmax_t removed = std::filesystem::remove_all(target, error);
  // remove_all gives the largest uintmax_t on an error, and 0 when the path vanished after the
  // check above.
  return !error && removed != static_cast<std::uintmax_t>(-1) && removed > 0;
}

bool WaitForFolderChange(std::u16string_view folder, bool subtree, int timeoutMs) {
  if (folder.empty()) return false;
  return platform::WaitForFolderChangeEvent(Utf16ToUtf8(folder), subtree, timeoutMs);
}
