#pragma once
// Reaching outside the program: running another program with its output
// captured, opening a file with the desktop's program for it, deleting a file
// or folder, and waiting for changes in a folder. Every call blocks its caller
// until it is done.
//
// Programs are started from argument vectors, never through a shell: a command
// line is split into arguments by SplitCommandLine and nothing in it is
// interpreted.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Splits a command line into arguments: blanks and tabs separate them, a pair
// of double quotes groups blanks into one argument ("a b" -> a b), and two
// double quotes inside a quoted run stand for one quote. Nothing else is
// special: '$', backticks, ';', '|', '*' and backslashes are plain characters.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

// Runs the program named by the first argument. Without `capture` it returns
// true as soon as the program started, which runs on by itself. With
// `capture` it waits for the program's end (a time-out below 1 waits without
// limit) and puts everything the program wrote to standard output and error
// into `output` (null when it wrote nothing); when the time runs out the
// program is ended, `output` holds "A timeout occured." and the result is
// false. A program that cannot be started shows "Unable to execute: %s"
// (ShowUserMessage) and gives false.
bool RunProgramWithPipe(const std::vector<std::u16string>& arguments,
                        std::unique_ptr<std::string>& output, bool capture, int timeoutMs);
bool RunProgramWithPipe(std::u16string_view commandLine, std::unique_ptr<std::string>& output,
                        bool capture, int timeoutMs);

// Opens the file or URL with the program the desktop associates with it
// (xdg-open). False when the opener could not be started or reported failure.
bool OpenWithAssociatedProgram(std::u16string_view path);

// Deletes the file, or the folder with everything in it, without asking and
// without the trash. Symbolic links are removed themselves, never followed, so
// nothing outside the tree is touched. False for an empty or relative path,
// for a path that does not exist, and when anything could not be deleted.
bool DeletePathSilently(std::u16string_view path);

// Waits until something in the folder (with `subtree`, also below it) is
// created, deleted, renamed or written; a negative time-out waits without
// limit. True when a change arrived, false on time-out or failure.
bool WaitForFolderChange(std::u16string_view folder, bool subtree, int timeoutMs);
