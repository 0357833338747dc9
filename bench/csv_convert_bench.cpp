// CSV to JSON and JSON to CSV through the converters, file to file:
//   csv_convert_bench generate <file.csv> <megabytes>
//   csv_convert_bench csv2json <in.csv> <out.json>
//   csv_convert_bench json2csv <in.json> <out.csv>
// prints MB/s of the input and the peak resident memory.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "convert/ConvertCSVFile.h"
#include "convert/ConvertJSONToCSV.h"
#include "foundation/StringConvert.h"

namespace {

// Writes a header and then whole rows until their bytes reach the size, so the file ends a little
// above it. The header is not counted. With 2 megabytes the loop stops at the first row that
// brings the sum to 2097152 or more.
int Generate(const char* path, unsigned long long megabytes) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return 1;
  std::fputs("id,name,city,amount,note\n", file);
  const unsigned long long size = megabytes << 20;
  unsigned long long written = 0;
  char line[256];
  const char* cities[] = {"Rome", "Oslo", "S\xC3\xA3o Paulo", "K\xC3\xB6ln", "Lyon"};
  for (unsigned long long i = 0; written < size; ++i) {
    // Row 13 begins "13,Customer 2944,K\xC3\xB6ln,13.13", since 13 * 7919 % 100003 is 2944 and 13
    // % 5 picks the fourth city. The note holds a comma and doubled quotes, so that a reader has
    // to handle quoted fields, and some cities hold UTF-8 characters of two bytes.
    const int n = std::snprintf(line, sizeof line,
                                "%llu,Customer %llu,%s,%llu.%02llu,\"said \"\"hello, world\"\"\"\n",
                                i, i * 7919 % 100003, cities[i % 5], i % 10000, i % 100);
    std::fwrite(line, 1, static_cast<std::size_t>(n), file);
    written += static_cast<unsigned long long>(n);
  }
  std::fclose(file);
  return 0;
}

void Report(const char* what, const char* input, double seconds, bool ok) {
  // Megabytes are 10^6 bytes here but 2^20 in Generate, so a file generated with 100 is reported
  // as about 104.9 MB.
  const double mb = static_cast<double>(std::filesystem::file_size(input)) / 1e6;
  std::printf("%s: %.1f MB in %.2f s = %.1f MB/s, peak RSS %ld MB%s\n", what, mb, seconds,
              mb / seconds, PeakRssKilobytes() / 1024, ok ? "" : " (FAILED)");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "generate") == 0)
    return Generate(argv[2], std::strtoull(argv[3], nullptr, 10));
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s generate|csv2json|json2csv <in> <out|MB>\n", argv[0]);
    return 2;
  }
  // Opening the input and setting up the converter are timed along with the conversion.
  const auto start = std::chrono::steady_clock::now();
  LValidateResults results;
  bool ok = false;
  if (std::strcmp(argv[1], "csv2json") == 0) {
    LCSVReader reader;
    ok = reader.Open(Utf8ToUtf16(argv[2]), nullptr, nullptr);
    // The separator and the header flag are set before the header is read, and the output is made
    // from the reader only after that.
    reader.SetSeparator(kCSVSeparatorComma);
    reader.SetFirstRowIsHeader(true);
    reader.ReadHeaderColumns();
    LCSV2JSONOutput output(reader);
    // When the input could not be opened, `ok` is already false and no output is written.
    ok = ok && WriteCSVOutputToFile(output, -1, Utf8ToUtf16(argv[3]), results);
  } else if (std::strcmp(argv[1], "json2csv") == 0) {
    LJSON2CSVSettings settings;
    settings.columnSeparator = 1;
    settings.encoding = kEncodingUtf8;
    // The pointers name the five columns of Generate's header, in the same order.
    settings.columnDefinitions = {u"/id", u"/name", u"/city", u"/amount", u"/note"};
    ok = ConvertJSONFileToCSVFile(Utf8ToUtf16(argv[2]), settings, Utf8ToUtf16(argv[3]), results);
  } else {
    // An unknown mode leaves here, before a report is printed.
    return 2;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Report(argv[1], argv[2], seconds, ok);
  // Findings go to the error stream, which leaves the report line alone on standard output.
  for (const auto& finding : results.findings)
    std::fprintf(stderr, "%s\n", Utf16ToUtf8(finding->description).c_str());
  return ok ? 0 : 1;
}
