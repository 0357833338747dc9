#pragma once
// LTaskElementXSLTransformation: transforms an XML input with a stylesheet
// into an output file through the lent XSLT engine. It is read from and
// written to a `task` element of type "transformxsl":
//
//   <task type="transformxsl">
//     <parameters input="log.xml" stylesheet="report.xsl" output="report.html"
//                 output_fileext="" output_create_folders="false"
//                 output_take_inputname="false"/>
//   </task>
//
// When no output path is given, Run derives one from the output folder and
// the naming rules, so that one task can transform a series of inputs: the
// caller clears the output path and sets the next input and running number
// before each run. Relative paths resolve against the task's base folder (the
// folder of the batch settings file it was read from).
//
// Without a window the task never asks for an output path.

#include <cstdint>
#include <string>

#include "tasks/LTaskElement.h"
#include "xml/java/LXSLEngine.h"

class LTaskElementXSLTransformation : public LTaskElement, public LXSLEngineTaskInterface {
public:
  LTaskElementXSLTransformation() : LTaskElement(kTaskTypeTransformXSL) {}

  // Reads the first `parameters` element below `element`: `input`,
  // `stylesheet`, `output` and `output_fileext` (empty when absent), and the
  // booleans `output_create_folders` and `output_take_inputname` (absent or
  // empty: unchanged). False, with nothing changed, when there is none.
  bool Load(const xercesc::DOMElement* element) override;
  // Sets `type` and appends a `parameters` element with the six attributes;
  // nothing when either argument is missing.
  void Save(xercesc::DOMDocument* document, xercesc::DOMElement* element) const override;
  // Transforms the input into the output (derived when empty, and then kept
  // in `outputPath`). False with the reason in the message text: no engine,
  // no output, input and output the same file, or the engine's first error.
  bool Run() override;

  void SetXSLEngine(LXSLEngine* engine) override { xslEngine = engine; }

  // The output path Run derives when none is given (no folder is created).
  std::u16string DeriveOutputPath() const;

  std::u16string inputPath;       // "input"
  std::u16string stylesheetPath;  // "stylesheet"
  std::u16string outputPath;      // "output"; empty: derived by Run
  // Folder of derived outputs; empty: the input's folder.
  std::u16string outputFolder;
  // File name whose base and extension name numbered outputs ("result.xml"
  // and the number 3 give "result0003.xml").
  std::u16string outputNameTemplate;
  // The number of the current input in a series; the caller raises it.
  std::int32_t runningNumber = 0;
  // Derived outputs go into a subfolder named after the input's base name.
  bool createFolders = false;  // "output_create_folders"
  // Derived outputs are named after the input instead of the template.
  bool takeInputName = false;  // "output_take_inputname"
  // Extension of outputs named after the input ("html" or ".html").
  std::u16string outputFileExtension;  // "output_fileext"
  LXSLEngine* xslEngine = nullptr;     // lent
};

// True when `input` and `output` name the same file: equal after '\' and '/'
// are taken as one and trailing separators dropped (letter case counts), or
// the same existing file through another name (a link, "..").
bool IsSameInputAndOutput(const std::u16string& input, const std::u16string& output);

// The engine's first error text, when it gave one, replaces the task's message.
void TakeXSLErrorMessage(LTaskElement& task, const LXSLMessageList& messages);
