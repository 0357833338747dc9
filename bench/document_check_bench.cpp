// The background validation of a document on its own, without a window: the
// run a document's worker makes after an edit (the text converted from the
// document's snapshot, the instance parsed and walked against the document's
// compiled schema, the schema's entries noted at every location), timed in
// CPU seconds of the process, so that a loaded machine changes the figures
// little. Runs the check `rounds` times (the first builds the compiled
// schema) and prints one line per round:
//   "round N text-ms run-ms places locations-made findings valid"
//   bench/document_check_bench FILE SCHEMA [rounds]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "editor/document/DocumentValidationRun.h"
#include "editor/document/LContentSnapshot.h"
#include "foundation/DocumentLoader.h"
#include "foundation/StringConvert.h"

namespace {

double CpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FILE SCHEMA [rounds]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  LContentSnapshot snapshot;
  snapshot.chunks.Append(text.data(), text.size());
  snapshot.encoding = 0;

  LFileDocumentLoader loader;
  auto cache = std::make_shared<LJSONSharedSchemaCache>();
  for (int round = 1; round <= rounds; ++round) {
    LDocumentValidationRun run;
    run.loader = &loader;
    run.documentPath = Utf8ToUtf16(argv[1]);
    run.schemaSource.kind = kSchemaSourcePath;
    run.schemaSource.location = Utf8ToUtf16(argv[2]);
    run.recordEvaluations = true;
    run.schemaCache = cache;
    run.runNumber = round;
    const double started = CpuMilliseconds();
    snapshot.ToText(run.text);
    const double converted = CpuMilliseconds();
    RunDocumentJSONValidation(run);
    const double ended = CpuMilliseconds();
    std::printf("round %d %.1f %.1f %zu %zu %s\n", round, converted - started, ended - converted,
                run.evaluations.size(), run.results ? run.results->findings.size() : 0,
                run.results && run.results->valid ? "valid" : "invalid");
  }
  return 0;
}
