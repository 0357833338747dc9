/*
 * Converts one JSON file to XML as a task whose parameters are kept in a settings element. Load
 * and Save move the two paths and the overwrite flag between that element and the members. Run
 * checks the target and the input, converts into a memory buffer, and writes the target only from
 * a conversion that succeeded and is not empty.
 */
#include "convert/LJSON2XMLConvertTask.h"

#include "foundation/MarkupEscape.h"
#include "json/JSONFormatCommands.h"

// Without a parameters element the members keep their values.
bool LJSON2XMLConvertTask::Load(const xercesc::DOMElement* element) {
  const xercesc::DOMElement* parameters = FindDescendantElement(element, u"parameters");
  if (!parameters) return false;
  inputPath = GetAttributeText(parameters, u"json_input");
  outputPath = GetAttributeText(parameters, u"output_path");
  ReadBoolParameter(parameters, u"overwrite", overwrite);
  return true;
}

// The attribute names must match those Load reads, or a saved task loses its paths.
void LJSON2XMLConvertTask::Save(xercesc::DOMDocument* document,
                                xercesc::DOMElement* element) const {
  if (!document || !element) return;
  element->setAttribute(u"type", u"json2xml");
  xercesc::DOMElement* parameters = document->createElement(u"parameters");
  parameters->setAttribute(u"json_input", inputPath.c_str());
  parameters->setAttribute(u"output_path", outputPath.c_str());
  SetBoolAttribute(parameters, u"overwrite", overwrite);
  element->appendChild(parameters);
}

bool LJSON2XMLConvertTask::Run() {
  // A task of a batch settings file names its files from the file's folder.
  const std::u16string input = ResolvePath(inputPath);
  const std::u16string target = ResolvePath(outputPath);
  StampTaskResults(results, input);
  // Checked before converting, so a refused target costs no conversion work.
  if (!overwrite && TaskTargetExists(target)) {
    AddTaskResult(results, kTaskError, u"Already existing " + EscapeHTMLText(target));
    return false;
  }
  if (!CheckTaskInput(input, u"Parser error(s) on converting JSON to XML.", results)) return false;
  LMemChunkBuffer output;
  if (!ConvertJSONToXML(u"", input, &output)) {
    AddTaskResult(results, kTaskError, u"Parser error(s) on converting JSON to XML.");
    return false;
  }
  if (output.GetTotalSize() == 0) {
    AddTaskResult(results, kTaskError, u"The generated XML output is empty.");
    return false;
  }
  results.done = true;
  if (!WriteTaskTarget(output, target, kEncodingUtf8, false, results)) return false;
  AddTaskResult(results, kTaskMessage, u"Target path: " + EscapeHTMLText(target));
  return true;
}
