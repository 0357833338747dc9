// A batch over many small XML files: a well-formed unit and an XML Schema
// validation unit (cached schemas on), each with an XML log written out as
// the batch runs (run_batch_bench.sh).
//   batch_run_bench generate <folder> <count>        writes count files and "schema.xsd"
//   batch_run_bench run <folder> <log.xml> [wf|xsd]  runs both units, or one, over the folder
// Prints seconds per unit and the peak resident memory.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "batch/BatchUnitKinds.h"
#include "batch/LBatchValidation.h"
#include "batch/LXercesValidatorOutput.h"
#include "bench/BenchSupport.h"
#include "foundation/StringConvert.h"

namespace {

int Generate(const std::string& folder, int count) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/schema.xsd")
      << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
         "<xs:element name='order'><xs:complexType><xs:sequence>"
         "<xs:element name='item' maxOccurs='unbounded'><xs:complexType>"
         "<xs:attribute name='n' type='xs:int'/></xs:complexType></xs:element>"
         "</xs:sequence><xs:attribute name='id' type='xs:string'/></xs:complexType></xs:element>"
         "</xs:schema>\n";
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/f%06d.xml", i);
    std::ofstream out(folder + name);
    out << "<order id='o" << i << "'>";
    // In every seventh file the third item gets n='x', which is well-formed but no xs:int. With 10
    // files these are numbers 0 and 7, so the schema validation has errors to report while the
    // well-formed check has none from this.
    for (int j = 0; j < 5; ++j) out << "<item n='" << (i % 7 == 0 && j == 2 ? "x" : "1") << "'/>";
    out << "</order>\n";
  }
  return 0;
}

// Runs one unit with its own log document, settings and engine, so that no such state passes from
// one measured unit to the next. Returns the elapsed wall-clock seconds.
double RunUnit(std::unique_ptr<LBatchUnit> unit, const std::u16string& logPath) {
  xercesc::DOMImplementation* implementation =
      xercesc::DOMImplementationRegistry::getDOMImplementation(u"LS");
  xercesc::DOMDocument* document = implementation->createDocument();
  xercesc::DOMElement* root = document->createElement(u"log");
  document->appendChild(root);
  LXercesValidatorOutput output(document);
  output.SetRootElement(root);
  LBatchSettings settings;
  settings.SetLogPath(logPath);
  settings.SetCacheGrammars(true);
  settings.AddBatchUnit(std::move(unit));
  LTaskEngine engine;
  LBatchValidation validation(&engine);
  // The clock starts after the document and settings are set up and stops after Finish, so
  // completing the log counts as part of the unit's time.
  const auto start = std::chrono::steady_clock::now();
  RunBatchUnit(validation, settings, &output, LSchematronSettings(), nullptr);
  output.Finish(logPath);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A document made by createDocument belongs to the caller and has to be released by hand.
  document->release();
  return seconds;
}

// Runs the units chosen by `which`: "wf" leaves out the schema unit, "xsd" the well-formed one,
// and an empty or other text runs both. Both are given the same log path.
int Run(const std::string& folder, const std::string& log, const std::string& which) {
  xercesc::XMLPlatformUtils::Initialize();
  const std::u16string logPath = Utf8ToUtf16(log);
  // Makes a new settings object at each call, because each unit is given its own.
  auto folderSettings = [&] {
    auto settings = std::make_unique<LBatchFolderSettings>();
    settings->path = Utf8ToUtf16(folder);
    return settings;
  };
  // A unit that is left out keeps 0 here and is printed as 0.00 s.
  double wf = 0, xsd = 0;
  if (which != "xsd") {
    auto wellFormed = std::make_unique<LWellFormedBatchUnit>();
    wellFormed->folderSettings = folderSettings();
    wellFormed->AddFileExtension(u"xml");
    wf = RunUnit(std::move(wellFormed), logPath);
  }
  if (which != "wf") {
    auto validation = std::make_unique<LValidationBatchUnit>();
    validation->folderSettings = folderSettings();
    validation->AddFileExtension(u"xml");
    validation->SetExternalSchema(Utf8ToUtf16(folder + "/schema.xsd"));
    xsd = RunUnit(std::move(validation), logPath);
  }
  // The peak belongs to the whole process, so after both units it is the larger need of the two;
  // run one unit alone to get its own figure.
  std::printf("well-formed unit: %.2f s, XSD unit: %.2f s, peak RSS %ld MB\n", wf, xsd,
              PeakRssKilobytes() / 1024);
  // The documents were released inside RunUnit, so no DOM of this program is left when the library
  // shuts down.
  xercesc::XMLPlatformUtils::Terminate();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  // argc counts the program name too, so exactly two arguments must follow "generate", and two or
  // three "run".
  if (mode == "generate" && argc == 4) return Generate(argv[2], std::stoi(argv[3]));
  if (mode == "run" && (argc == 4 || argc == 5))
    return Run(argv[2], argv[3], argc == 5 ? argv[4] : "");
  std::fprintf(stderr,
               "usage: batch_run_bench generate <folder> <count> | run <folder> <log> [wf|xsd]\n");
  return 2;
}
