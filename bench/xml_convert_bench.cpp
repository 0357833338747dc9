// XML to JSON, the SAX pretty print and JSON to XML of a large file, file to
// file (the output written as UTF-8).
//   xml_convert_bench xml2json <in.xml> <out.json>
//   xml_convert_bench pretty <in.xml> <out.xml>
//   xml_convert_bench json2xml <in.json> <out.xml>
//   xml_convert_bench pretty-task <in.xml> <out.xml>   (the pretty-print task,
//                                                      streaming to its file)
// Prints seconds, MB/s of the input and the peak resident memory.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <xercesc/util/PlatformUtils.hpp>

#include "bench/BenchSupport.h"
#include "convert/LXML2PrettyPrintConvertTask.h"
#include "convert/XMLConvertCommands.h"
#include "foundation/StringConvert.h"
#include "json/JSONFormatCommands.h"

namespace {

// Writes the UTF-16 chunks as UTF-8; a chunk holds whole texts.
bool WriteUtf8(const LMemChunkBuffer& buffer, const char* path) {
  std::ofstream out(path, std::ios::binary);
  for (const auto& chunk : buffer.GetChunks()) {
    if (!chunk || !chunk->data || chunk->used == 0) continue;
    const std::u16string_view units(reinterpret_cast<const char16_t*>(chunk->data.get()),
                                    chunk->used / sizeof(char16_t));
    const std::string bytes = Utf16ToUtf8(units);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  return static_cast<bool>(out);
}

int Run(const std::string& mode, const char* inPath, const char* outPath) {
  xercesc::XMLPlatformUtils::Initialize();
  const std::u16string path = Utf8ToUtf16(inPath);
  int status = 1;
  {
    LMemChunkBuffer output;
    std::unique_ptr<LXercesValidateResults> results;
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    if (mode == "xml2json")
      ok = ConvertXMLToJSON(nullptr, path, output, results, LXML2JSONSettings(), nullptr);
    else if (mode == "pretty")
      ok = PrettyPrintXMLWithSAX(nullptr, path, output, results, LXML2PrettyPrintSettings(),
                                 nullptr);
    else if (mode == "json2xml")
      ok = ConvertJSONToXML(u"", path, &output);
    if (mode == "pretty-task") {
      LXML2PrettyPrintConvertTask task;
      task.inputPath = path;
      task.outputPath = Utf8ToUtf16(outPath);
      task.overwrite = true;
      ok = task.Run();
    } else {
      ok = WriteUtf8(output, outPath) && ok;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ifstream in(inPath, std::ios::binary | std::ios::ate);
    const double megabytes = static_cast<double>(in.tellg()) / 1e6;
    std::printf("%s: %.1f MB in %.2f s = %.1f MB/s, %s, peak RSS %ld MB\n", mode.c_str(), megabytes,
                seconds, megabytes / seconds, ok ? "ok" : "FAILED", PeakRssKilobytes() / 1024);
    status = ok ? 0 : 1;
  }
  xercesc::XMLPlatformUtils::Terminate();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if ((mode == "xml2json" || mode == "pretty" || mode == "json2xml" || mode == "pretty-task") &&
      argc == 4)
    return Run(mode, argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: xml_convert_bench xml2json|pretty|json2xml|pretty-task <in> <out>\n");
  return 2;
}
