/*
 * Runs a Schematron schema as XSLT: the schema is pre-processed, compiled to a stylesheet, and the
 * stylesheet applied to the instance, whose output is read back as findings. Validate drives these
 * steps in order and stops at the first that fails, leaving the reason in the results' general
 * text. The steps share the schema fields: schema text, once present, wins over the schema path,
 * so each pre-process step picks up the output of the one before. SelectStylesheet has to run
 * before compiling, because it sets both the implementation stylesheet and the format in which the
 * final output is read.
 */
#include "xml/validators/schematron/LSchematron_XSLEngine.h"

#include <filesystem>
#include <memory>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "foundation/LStringInputSource.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "platform/NewFile.h"
#include "xml/parsers/LSAXParser.h"
#include "xml/parsers/LXMLInfo.h"
#include "xml/parsers/XMLParseSafety.h"
#include "xml/validators/schematron/LSVRL_SAXDocumentHandler.h"
#include "xml/validators/schematron/SchematronSchemaChecks.h"

using namespace xercesc;

namespace {

constexpr std::u16string_view kBlanks = u"\n\t ";

std::u16string Trim(std::u16string_view text, std::u16string_view characters) {
  const std::size_t first = text.find_first_not_of(characters);
  if (first == std::u16string_view::npos) return {};
  return std::u16string(text.substr(first, text.find_last_not_of(characters) - first + 1));
}

// Findings a result set was given, kept or handed on to its sink.
std::size_t FindingsMade(const LValidateResults& results) {
  // Taken before and after reading an output, so that findings added by earlier steps do not
  // count. Streamed findings are included, as a result set with a sink would otherwise seem to
  // have gained none.
  return std::size_t{results.GetCount()} + results.streamedFindings;
}

bool DeleteFile(const std::u16string& path) {
  // The error_code overload reports a failed removal as false instead of throwing, which matters
  // because the destructor calls this.
  std::error_code ec;
  return std::filesystem::remove(Utf16ToUtf8(path), ec);
}

}  // namespace

LSchematron_XSLEngine::LSchematron_XSLEngine(LXSLEngine* xslEngine, LSchematronSettings* settings)
    : xslEngine(xslEngine), settings(settings) {}

LSchematron_XSLEngine::~LSchematron_XSLEngine() {
  // The flag is set only when Validate keeps a file for a batch; a file meant for one request is
  // deleted by Validate itself.
  if (deleteAtDestruction && !compiledStylesheetPath.empty()) {
    DeleteFile(compiledStylesheetPath);
    compiledStylesheetPath.clear();
  }
}

void LSchematron_XSLEngine::SetSchemaPath(const std::u16string& value, bool isPath) {
  // Only one field changes: schema text that is already set still takes precedence over a path set
  // here.
  if (isPath)
    schemaPath = value;
  else
    schemaText = value;
}

const std::u16string& LSchematron_XSLEngine::GetSchemaPath() const {
  return schemaText.empty() ? schemaPath : schemaText;
}

void LSchematron_XSLEngine::SelectStylesheet(const LXMLInfo& schemaInfo) {
  if (!settings) return;
  // Schemas outside the ISO namespace get the 1.5 implementation, whose output is read as plain
  // text whatever the SVRL setting says.
  if (!schemaInfo.DeclaresISOSchematron()) {
    implementationStylesheet = settings->Schematron1_5XSLImplText;
    readSVRL = false;
    return;
  }
  readSVRL = settings->SchematronUseSVRL;
  // With SVRL off the configured stylesheet is used as it is. With SVRL on only its folder
  // matters: "/x/impl.xsl" leads to "/x/iso_svrl_for_xslt2.xsl". If none is configured there is no
  // folder to start from, and the field keeps its value.
  if (!readSVRL) {
    implementationStylesheet = settings->SchematronXSLImplText;
  } else if (!settings->SchematronXSLImplText.empty()) {
    implementationStylesheet =
        GetParentFolder(settings->SchematronXSLImplText) + u"/iso_svrl_for_xslt2.xsl";
  }
}

void LSchematron_XSLEngine::ClearSchemaState(bool path, bool text, bool compiledPath) {
  if (path) schemaPath.clear();
  if (text) schemaText.clear();
  if (compiledPath) compiledStylesheetPath.clear();
}

bool LSchematron_XSLEngine::PrepareSchematronForXMLInfo(const std::u16string& instancePath) {
  if (!settings) return false;
  // Without a configured name nothing is requested from the reader, the reference stays empty and
  // the method returns false.
  const char16_t* piName =
      settings->SchematronPIName.empty() ? nullptr : settings->SchematronPIName.c_str();
  LXMLInfo info;
  ReadXMLInfo(nullptr, instancePath, info, piName, false);
  std::u16string reference = piName && info.hasRequestedPI ? info.requestedPIData : u"";
  if (reference.empty()) return false;
  // For the instance "/docs/x.xml" the reference "rules/a.sch" means "/docs/rules/a.sch",
  // independent of the current directory.
  if (IsRelativePath(reference)) {
    std::u16string folder;
    SplitPathFileAndFolder(instancePath, folder);
    reference = ResolveRelativePath(folder, reference);
  }
  SetSchemaPath(reference, true);
  LXMLInfo schemaInfo;
  // The schema itself is read for its namespace, from which SelectStylesheet chooses. Validate
  // comes here only while both schema fields are empty, so GetSchemaPath gives the path just set.
  ReadXMLInfo(nullptr, GetSchemaPath(), schemaInfo, piName, false);
  SelectStylesheet(schemaInfo);
  return true;
}

bool LSchematron_XSLEngine::PreProcessSchema(LValidateResults* results) {
  if (!xslEngine || !settings) return false;
  struct Step {
    bool enabled;
    const std::u16string& stylesheet;
    const char16_t* missing;
    const char16_t* failed;
  };
  // The order matters: includes are resolved first, so that abstract patterns brought in by them
  // are there to be instantiated by the second step.
  const Step steps[] = {
      {settings->SchematronDoPreProcess, settings->SchematronPreProcessXSL,
       u"The XSL includes pre-process stylesheet is not provided!\n",
       u"Error on transforming the Schematron schema with the includes pre-process XSL!\n"},
      {settings->SchematronDoAbstract, settings->SchematronAbstractXSL,
       u"The XSL abstract patterns pre-process stylesheet is not provided!\n",
       u"Error on transforming the Schematron schema with the abstract patterns pre-process "
       u"XSL!\n"},
  };
  for (const Step& step : steps) {
    if (!step.enabled) continue;
    if (step.stylesheet.empty()) {
      if (results) results->general = step.missing;
      return false;
    }
    std::u16string output;
    LXSLMessageList messages;
    // The first enabled step usually reads the schema's file; its output becomes the schema text,
    // which the next step transforms. With both steps disabled the schema is left untouched and
    // the method still succeeds.
    const bool ok = schemaText.empty()
                        ? xslEngine->TransformFileToText(step.stylesheet.c_str(),
                                                         schemaPath.c_str(), output, messages)
                        : xslEngine->TransformTextToText(step.stylesheet.c_str(), schemaText,
                                                         nullptr, output, messages);
    if (!ok) {
      if (results) results->general = step.failed + FirstXSLErrorText(messages);
      return false;
    }
    // If the second step fails, the first step's output remains here; Validate empties it at its
    // end when there was no schema text at its beginning.
    schemaText = std::move(output);
  }
  return true;
}

// Besides testing that the implementation stylesheet exists, this does the compilation. Without an
// XSL engine it returns false and leaves both outputs as they were.
bool LSchematron_XSLEngine::CheckTransformXSLExists(std::u16string& stylesheetText,
                                                    std::u16string& errorText) {
  if (!xslEngine) return false;
  stylesheetText.clear();
  if (!PathExists(implementationStylesheet)) {
    errorText = FormatText(u"The Schematron transformation XSL does not exist at: %s",
                           implementationStylesheet);
    return false;
  }
  LXSLMessageList messages;
  const bool ok = schemaText.empty()
                      ? xslEngine->TransformFileToText(implementationStylesheet.c_str(),
                                                       schemaPath.c_str(), stylesheetText, messages)
                      : xslEngine->TransformTextToText(implementationStylesheet.c_str(), schemaText,
                                                       nullptr, stylesheetText, messages);
  if (!ok) errorText = FirstXSLErrorText(messages);
  return ok;
}

std::u16string LSchematron_XSLEngine::CompiledStylesheetName() const {
  std::u16string folder;
  const std::u16string name = SplitPathFileAndFolder(schemaPath, folder);
  // The folder must come with its trailing separator: "/s/" and "a.sch" give "/s/_xsl_a.sch".
  // Validate also uses this name as the base of a stylesheet applied from memory, so both ways
  // resolve relative references alike.
  return name.empty() ? std::u16string() : folder + u"_xsl_" + name;
}

std::u16string LSchematron_XSLEngine::CompiledStylesheetError(
    const LXSLMessageList& messages) const {
  for (const LXSLMessage& message : messages) {
    // Only the first error is reported; warnings and other messages before it are passed over.
    if (!message.IsError()) continue;
    // Without a stylesheet or a positive line there is no position to add, so the text goes out as
    // the engine wrote it.
    if (!message.stylesheet || message.line <= 0) return message.text;
    // A parser's error names its own document and line (the instance, or a
    // document the schema loads): the compiled stylesheet is always well-formed.
    if (message.text.find(FormatText(u", line %d)", message.line)) != std::u16string::npos)
      return message.text;
    // The engine knows the compiled stylesheet only by the name it was
    // given, and a line of it; say which schema that stylesheet comes from.
    const std::u16string name = CompiledStylesheetName();
    if (name.empty())
      return message.text + FormatText(u" (line %d of the compiled stylesheet)", message.line);
    return message.text + FormatText(u" (line %d of %s, the stylesheet compiled from %s)",
                                     message.line, name, schemaPath);
  }
  return {};
}

// False is no failure of the validation: Validate then applies the same text from memory.
bool LSchematron_XSLEngine::WriteCompiledStylesheet(const std::u16string& stylesheetText) {
  const std::u16string path = CompiledStylesheetName();
  if (path.empty()) return false;
  // The text in the encoding its declaration names; a text that cannot be
  // encoded whole gives no bytes and is applied from memory instead.
  LStringInputSource_Encoded::LStringBinInputStream_Encoded encoded(
      std::make_shared<const std::u16string>(stylesheetText), kEncodedLineEndLF);
  const std::string& bytes = encoded.GetBytes();
  if (bytes.empty()) return false;
  if (!platform::WriteNewFileExclusive(Utf16ToUtf8(path), bytes, nullptr, nullptr)) return false;
  // Set only after this validator has created the file, and nowhere else, so the deletions in
  // Validate and in the destructor cannot hit a file that stood there before.
  compiledStylesheetPath = path;
  return true;
}

std::unique_ptr<LValidateResults> LSchematron_XSLEngine::Validate(const LValidateRequest& request) {
  if (!xslEngine) return nullptr;
  // Schema and instance are read as the validator reads documents: their
  // external entities from local files, never from the network.
  LXSLDocumentEntitiesScope entities(xslEngine, LXSLEngine::LDocumentEntities::kLocalEntities);
  // Records which fields the caller had left empty. Only those are emptied at the end, so a schema
  // found through one instance does not carry over to the next.
  const bool hadNoPath = schemaPath.empty();
  const bool hadNoText = schemaText.empty();
  bool hadNoCompiled = compiledStylesheetPath.empty();

  if (GetSchemaPath().empty() && !PrepareSchematronForXMLInfo(request.path)) return nullptr;
  // Reached with all three empty only when the instance's reference resolved to an empty path.
  if (schemaPath.empty() && schemaText.empty() && compiledStylesheetPath.empty()) {
    ClearSchemaState(hadNoPath, hadNoText, hadNoCompiled);
    return nullptr;
  }

  auto results = std::make_unique<LValidateResults>();
  results->ruleBased = true;
  // Stays false unless the final transformation succeeds. A refused schema or a failed step
  // therefore returns results with a reason, not null.
  results->done = false;
  results->path = request.path;
  results->schemaPath = schemaPath;

  bool wroteFile = false;
  bool keepFile = false;
  std::u16string stylesheetText;
  // A stylesheet kept from an earlier request of the batch skips the checks, the pre-processing
  // and the compilation.
  bool compiled = !compiledStylesheetPath.empty();
  if (!compiled) {
    std::u16string errorText;
    // A schema whose meaning the compiled stylesheet could not keep is not
    // compiled: its findings say where it goes wrong.
    if (const std::size_t errors = CheckSchematronSchema(schemaPath, schemaText, *results)) {
      results->general = u"Unable to transform Schematron schema to XSL!\n" +
                         FormatText(u"The Schematron schema has %u error(s).", errors);
    } else if (!PreProcessSchema(results.get())) {
      // the results carry the reason
    } else if (!CheckTransformXSLExists(stylesheetText, errorText)) {
      results->general = u"Unable to transform Schematron schema to XSL!\n" + errorText;
    } else {
      schemaText.clear();
      // The engine can report success and still produce nothing; an empty stylesheet is not
      // applied.
      if (stylesheetText.empty()) {
        results->general = u"Transformation of Schematron schema to XSL has an empty output!\n";
      } else {
        compiled = true;
        if (transformFromDisk && !schemaPath.empty() && WriteCompiledStylesheet(stylesheetText)) {
          wroteFile = true;
          // Only a schema that was set before this call stays for the next
          // requests of a batch: one found by an instance's processing
          // instruction is forgotten at the end, and its stylesheet with it.
          keepFile = request.keepBatchFile && !hadNoPath;
          if (keepFile) {
            deleteAtDestruction = true;
            // Keeps ClearSchemaState from forgetting the path at the end of this call, so the next
            // request finds the stylesheet and does not compile again.
            hadNoCompiled = false;
          }
        }
      }
    }
  }

  if (compiled) {
    std::u16string output;
    LXSLMessageList messages;
    bool ok = false;
    // The path is set either by an earlier request or by the write just above; in every other case
    // the stylesheet exists only in stylesheetText. Either way, an instance given as text is used
    // in place of its file.
    if (!compiledStylesheetPath.empty()) {
      ok = request.text ? xslEngine->TransformTextToText(compiledStylesheetPath.c_str(),
                                                         *request.text, nullptr, output, messages)
                        : xslEngine->TransformFileToText(compiledStylesheetPath.c_str(),
                                                         request.path.c_str(), output, messages);
    } else {
      // Applied from memory under the name it has on disk: the engine's
      // messages name the compiled stylesheet of this schema, and relative
      // references resolve against the schema's folder as from disk.
      const std::u16string base = CompiledStylesheetName();
      const char16_t* xslBase = base.empty() ? nullptr : base.c_str();
      ok = request.text ? xslEngine->TransformTextToTextWithXSLText(
                              stylesheetText, xslBase, *request.text, nullptr, output, messages)
                        : xslEngine->TransformFileToTextWithXSLText(
                              stylesheetText, xslBase, request.path.c_str(), output, messages);
    }
    if (ok) {
      // Done means that the stylesheet ran; whether the document is valid is decided by the
      // readers below.
      results->done = true;
      if (!schemaPath.empty()) results->general = u"Checked against " + schemaPath;
      if (readSVRL)
        ReadSVRLResults(output, *results);
      else
        ReadPlainResults(output, *results);
    } else {
      results->general = u"Unable to apply final schema XSL!\n" + CompiledStylesheetError(messages);
    }
  }

  // Must come before ClearSchemaState, which may empty the path and with it the only record of the
  // file to delete.
  if (wroteFile && !keepFile) {
    DeleteFile(compiledStylesheetPath);
    compiledStylesheetPath.clear();
  }
  ClearSchemaState(hadNoPath, hadNoText, hadNoCompiled);
  return results;
}

void LSchematron_XSLEngine::ReadPlainResults(const std::u16string& output,
                                             LValidateResults& results) const {
  std::u16string text = Trim(output, kBlanks);
  // An XML declaration at the start of the output is not a finding and is cut off before
  // splitting.
  if (text.rfind(u"<?", 0) == 0) {
    const std::size_t end = text.find(u"?>");
    text = end == std::u16string::npos ? std::u16string() : Trim(text.substr(end + 2), kBlanks);
  }
  const std::u16string separator =
      settings && settings->SchematronErrorSeparator == 1 ? u"\n\n" : u"\n";
  const std::size_t before = FindingsMade(results);
  std::size_t start = 0;
  // Empty output never enters the loop and so counts as valid. With the separator "\n\n", "a\n\nb"
  // is found at 1: the first piece is "a", the next starts at 2 as "\nb" and is trimmed to "b".
  while (start < text.size()) {
    const std::size_t at = text.find(separator, start);
    const std::size_t end = at == std::u16string::npos ? text.size() : at;
    auto finding = std::make_unique<LValidateResult>();
    finding->kind = kValidateResultError;
    finding->description = Trim(std::u16string_view(text).substr(start, end - start), kBlanks);
    results.AddFinding(std::move(finding));
    // No separator follows the last piece, so its end is the end of the text.
    if (at == std::u16string::npos) break;
    // The second line end of a two-character separator starts the next
    // piece and is trimmed there.
    start = at + 1;
  }
  // Every line of the output is a finding: the document is valid only
  // without one.
  results.valid = FindingsMade(results) == before;
}

void LSchematron_XSLEngine::ReadSVRLResults(const std::u16string& output,
                                            LValidateResults& results) {
  LSAXParser parser;
  LSVRL_SAXDocumentHandler handler(results);
  parser.setContentHandler(&handler);
  parser.setDTDHandler(&handler);
  // The handler's fatalError ends the parse; its entity answers are empty.
  parser.setErrorHandler(&handler);
  parser.setEntityResolver(&handler);
  parser.setFeature(XMLUni::fgSAX2CoreValidation, false);
  // The handler compares local names, which the parser supplies only with namespace processing on.
  // The prefixes feature makes it report the qualified attribute names that the handler reads.
  parser.setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
  parser.setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, true);
  parser.setFeature(XMLUni::fgXercesLoadSchema, false);
  parser.setFeature(XMLUni::fgXercesLoadExternalDTD, false);
  parser.setFeature(XMLUni::fgXercesContinueAfterFatalError, true);
  parser.setProperty(XMLUni::fgXercesSecurityManager, GetXMLSecurityManager());
  LStringInputSource source(output);
  const std::size_t before = FindingsMade(results);
  // Any of these exceptions ends the reading, and findings made before it stay and are counted
  // below. OutOfMemoryException needs a handler of its own, as Xerces does not derive it from
  // XMLException.
  try {
    parser.parse(source);
  } catch (const SAXParseException&) {
  } catch (const SAXException&) {
  } catch (const XMLException&) {
  } catch (const OutOfMemoryException&) {
  }
  // A successful report, a warning or a message makes the document invalid
  // as much as a failed assertion; only the error count tells them apart.
  results.valid = FindingsMade(results) == before;
}
