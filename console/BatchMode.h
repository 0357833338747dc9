#pragma once
// The batch mode: runs the batch a settings XML file describes and writes
// its log as result-log XML, JUnit XML or Markdown. The log is the result of
// the run; files that fail their checks are told there, and the exit code
// says only whether the run and the log happened:
//   0 ran and the log was written, 4 no DOM implementation or log output,
//   5 no log path, 6 settings not parsed, 7 settings not found, 8 the batch
//   run returned a general error, 9 the log could not be written,
//   10 invalid batch arguments or log format.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMImplementation.hpp>

class LBatchSettings;
class LValidatorOutputBase;
class LXMLCatalog;

inline constexpr int kExitBatchNoDOM = 4;
inline constexpr int kExitBatchNoLogPath = 5;
inline constexpr int kExitBatchSettingsNotParsed = 6;
inline constexpr int kExitBatchSettingsNotFound = 7;
inline constexpr int kExitBatchRunFailed = 8;
inline constexpr int kExitBatchLogNotWritten = 9;
inline constexpr int kExitBatchArguments = 10;

// Runs the batch of argv[1] (argc 2, or 4 with "-logformat" and a format).
int RunBatchMode(int argc, const char16_t* const* argv, LXMLCatalog& catalog);

// argc 2: true, `format` unchanged. argc 4 with argv[2] "-logformat": argv[3]
// in any case, "xml" 0, "junit"/"junitxml" 1, "markdown"/"md" 2. Anything
// else false with the reason in `errorText`.
bool ParseBatchLogArguments(int argc, const char16_t* const* argv, std::int32_t& format,
                            std::u16string& errorText);

// The log output of the settings' format with the settings' options. For
// the XML format it fills a new document of `implementation` (handed out in
// `document`, the caller's to release) under a "log" root; null when that
// cannot be made.
std::unique_ptr<LValidatorOutputBase> CreateValidatorOutput(
    const LBatchSettings& settings, xercesc::DOMImplementation* implementation,
    xercesc::DOMDocument*& document);

// Removes every leading character of `text` that is in `characters`.
void TrimLeadingChars(std::u16string& text, std::u16string_view characters);

// Where a path of a settings file in `settingsFolder` (its log, a unit's
// folder or output folder) leads: a path starting with '/' is kept; '\' is a
// separator of settings written on Windows, and any other path, with its
// leading separators removed, is taken from the settings folder.
std::u16string ResolveBatchSettingsPath(std::u16string path, const std::u16string& settingsFolder);

// Makes the relative paths of the units absolute with ResolveBatchSettingsPath
// (folders, output folders, Schematron schemas, the stylesheets of XML to
// JSON units) and gives the tasks of the units the settings folder as their
// base: the settings file's paths have one base. An external schema is left
// as it is: the validator takes it from each file's folder.
void ResolveBatchUnitPaths(LBatchSettings& settings, const std::u16string& settingsFolder);

// The batch runs a stylesheet: a transformation or schema documentation
// task, a Schematron validation unit, or an XML to JSON unit with a stylesheet.
bool BatchNeedsXSLEngine(const LBatchSettings& settings);
