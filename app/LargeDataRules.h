#pragma once
// The work of the File Explorer's two commands for JSON files of any size,
// without a window: a JSON Schema generated from several files in streaming
// parses, and the streaming validation of one file with the results a report
// shows. The command handlers add the file dialog, the progress dialog and
// the report around them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LDocumentLoader;
class LJSONSchemaNode;
class LValidateResults;
struct LJSONValidationSetup;

// Told while the files are read; answers true when the user asked to stop.
class LLargeDataProgress {
public:
  virtual ~LLargeDataProgress() = default;
  // The parse of `file` has reached `instancePath` (a generation) or the
  // validator reports `text`; the window is painted here.
  virtual bool OnProgress(const std::u16string& file, const std::u16string& text) = 0;
};

// The pending instance paths a generation keeps before merging them.
inline constexpr std::size_t kPendingPathLimit = 1000;
// The streamed results a validation report shows at most.
inline constexpr std::size_t kStreamingResultLimit = 500;

// One schema (the generator's wrapper) from every file in order; after a
// stop the paths still to come are dropped and the schema holds what was
// merged. Null when no file gave a value.
std::unique_ptr<LJSONSchemaNode> GenerateSchemaFromLargeFiles(
    const std::vector<std::u16string>& paths, LLargeDataProgress& progress);

// "<name without extension>-generated-schema.json" of the first file.
std::u16string LargeDataSchemaDocumentName(std::u16string_view firstPath);

// Validates the file against the setup's schema with draft-07 rules in one
// streaming parse. The results: the stop notice, the parse error, the
// duration, then (beyond kStreamingResultLimit results the limit notice and)
// the first kStreamingResultLimit findings, then the run's own findings.
std::unique_ptr<LValidateResults> ValidateLargeDataFile(const std::u16string& path,
                                                        LJSONValidationSetup& setup,
                                                        LLargeDataProgress& progress);

// How often the calling thread of ValidateLargeDataFileOnWorker hears of the
// worker (milliseconds): the window it paints answers at least this often.
inline constexpr int kLargeDataWaitMs = 20;

// ValidateLargeDataFile on a worker thread while the calling thread waits
// for it: every kLargeDataWaitMs `progress` is told, on the calling thread,
// of the newest text of the validation (painting the window and reading its
// "Cancel" there); its true stops the validation, which still gives its
// results. The same results as ValidateLargeDataFile; without a worker
// thread the validation runs on the calling thread.
std::unique_ptr<LValidateResults> ValidateLargeDataFileOnWorker(const std::u16string& path,
                                                                LJSONValidationSetup& setup,
                                                                LLargeDataProgress& progress);
