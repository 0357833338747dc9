/*
 * Runs a stylesheet over an input file and stores the result in an output file, with settings read
 * from or written to a parameters element. Run first makes sure there is an output path, calling
 * DeriveOutputPath when none is set, then resolves the three paths, refuses an output that is the
 * input, and only then calls the lent engine. IsSameInputAndOutput and TakeXSLErrorMessage are
 * free functions because the schema documentation task uses them too.
 */
#include "tasks/LTaskElementXSLTransformation.h"

#include "foundation/PathUtils.h"
#include "foundation/TextFormat.h"
#include "xml/java/LXSLEngine.h"

bool IsSameInputAndOutput(const std::u16string& input, const std::u16string& output) {
  std::u16string first = input;
  std::u16string second = output;
  NormalizeFolderPath(first, false);
  NormalizeFolderPath(second, false);
  // The comparison of the texts comes first and needs no file on disk, so equal paths are refused
  // even when nothing exists there yet.
  if (first == second) return true;
  // Another name of the same file (a link to the input, "..", a hard link)
  // would have the transformation overwrite its own input.
  return PathExists(second) && IsSameFile(first, second);
}

void TakeXSLErrorMessage(LTaskElement& task, const LXSLMessageList& messages) {
  std::u16string error = FirstXSLErrorText(messages);
  if (!error.empty()) task.SetMessage(std::move(error));
}

bool LTaskElementXSLTransformation::Load(const xercesc::DOMElement* element) {
  const xercesc::DOMElement* parameters = FindDescendantElement(element, u"parameters");
  if (!parameters) return false;
  inputPath = GetAttributeText(parameters, u"input");
  stylesheetPath = GetAttributeText(parameters, u"stylesheet");
  outputPath = GetAttributeText(parameters, u"output");
  outputFileExtension = GetAttributeText(parameters, u"output_fileext");
  ReadBoolParameter(parameters, u"output_create_folders", createFolders);
  ReadBoolParameter(parameters, u"output_take_inputname", takeInputName);
  return true;
}

void LTaskElementXSLTransformation::Save(xercesc::DOMDocument* document,
                                         xercesc::DOMElement* element) const {
  if (!document || !element) return;
  // The output folder, name template and running number are not stored, so a caller that relies on
  // them must set them again after Load. Save appends without looking for an older parameters
  // child; Load would read the first one.
  element->setAttribute(u"type", u"transformxsl");
  xercesc::DOMElement* parameters = document->createElement(u"parameters");
  parameters->setAttribute(u"input", inputPath.c_str());
  parameters->setAttribute(u"stylesheet", stylesheetPath.c_str());
  parameters->setAttribute(u"output", outputPath.c_str());
  parameters->setAttribute(u"output_fileext", outputFileExtension.c_str());
  SetBoolAttribute(parameters, u"output_create_folders", createFolders);
  SetBoolAttribute(parameters, u"output_take_inputname", takeInputName);
  element->appendChild(parameters);
}

// Builds folder, optional subfolder and name in that order. For the input "in/log.xml" with
// createFolders, takeInputName and the extension "html", the target goes from "in" to "in/log" and
// the result is "in/log/log.html".
std::u16string LTaskElementXSLTransformation::DeriveOutputPath() const {
  std::u16string inputFolder;
  const std::u16string inputName = SplitPathFileAndFolder(inputPath, inputFolder);
  std::u16string target = outputFolder.empty() ? inputFolder : outputFolder;
  // An input without a folder gives a name without one, which resolves
  // against the base folder like the input does; a separator in front of it
  // would put the output into the root folder.
  bool hasFolder = !target.empty();
  while (!target.empty() && (target.back() == u'/' || target.back() == u'\\')) target.pop_back();
  std::u16string inputExtension;
  const std::u16string inputBase = SplitFileExtension(inputName, inputExtension);
  if (createFolders && !inputName.empty()) {
    target = hasFolder ? target + u"/" + inputBase : inputBase;
    hasFolder = true;
  }
  // hasFolder is tested instead of the target because the root folder "/" has been stripped to an
  // empty text by now; it still has to give the prefix "/".
  const std::u16string prefix = hasFolder ? target + u"/" : std::u16string();

  if (!takeInputName || inputName.empty()) {
    std::u16string templateExtension;
    const std::u16string templateBase = SplitFileExtension(outputNameTemplate, templateExtension);
    // The number is padded to at least four digits, so 3 becomes "0003" while 12345 keeps its
    // five. An input without a file name also ends up here, even when names are to be taken from
    // the input.
    return FormatText(u"%s%04d.%s", prefix + templateBase, runningNumber, templateExtension);
  }
  if (!outputFileExtension.empty()) {
    const std::u16string dot = outputFileExtension.front() == u'.' ? u"" : u".";
    return prefix + inputBase + dot + outputFileExtension;
  }
  return prefix + inputName;
}

bool LTaskElementXSLTransformation::Run() {
  if (!xslEngine) {
    SetMessage(u"No XSL engine is available.");
    return false;
  }
  // The unresolved path is kept, so a second run without clearing it would write the next input
  // over the previous result.
  if (outputPath.empty()) outputPath = DeriveOutputPath();
  if (outputPath.empty()) {
    SetMessage(u"No output file specified.");
    return false;
  }
  const std::u16string stylesheet = ResolvePath(stylesheetPath);
  const std::u16string input = ResolvePath(inputPath);
  const std::u16string output = ResolvePath(outputPath);
  // This has to compare the resolved paths: a relative input and an absolute output can name one
  // file although their settings differ.
  if (IsSameInputAndOutput(input, output)) {
    SetMessage(u"Path to input document is equal to output path.");
    return false;
  }
  LXSLMessageList messages;
  if (xslEngine->TransformFileToFile(stylesheet.c_str(), input.c_str(), output.c_str(), messages))
    return true;
  TakeXSLErrorMessage(*this, messages);
  return false;
}
