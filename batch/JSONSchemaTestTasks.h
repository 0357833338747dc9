#pragma once
// The two JSON Schema test tasks and the batch runs that call them once per
// file:
//   - LJSONSchemaTestSuiteTask runs one test-suite file laid out like the
//     public JSON Schema Test Suite (an array of groups, each a schema and
//     test cases of data and expected validity): one finding per case, a
//     message when the verdict is the expected one, an error when not;
//   - LJSONSchemaTestingTask validates one instance file of a test
//     collection against the collection's schema.
// Neither is read from or written to a `task` element. Every validation goes
// through the validator's front door (jsonschema/validator/JSONValidation.h).

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "batch/BatchRuns.h"
#include "batch/BatchUnitKinds.h"
#include "batch/LBatchSettings.h"
#include "foundation/FileWalker.h"
#include "foundation/LValidateResults.h"
#include "foundation/LValidatorOutputBase.h"
#include "jsonschema/validator/sources/JSONSchemaPool.h"
#include "tasks/LTaskElement.h"

class LDocumentLoader;
class LSchemaPatternSearch;

// Size limit of a test-suite file, in millions of bytes.
inline constexpr int kTestSuiteFileLimitMB = 100;

class LJSONSchemaTestSuiteTaskResults : public LValidateResults {
public:
  LJSONSchemaTestSuiteTaskResults() { status = kValidateStatusSchemaTestSuite; }
};

class LJSONSchemaTestSuiteTask : public LTaskElement {
public:
  LJSONSchemaTestSuiteTask() : LTaskElement(kTaskTypeJSONSchemaTestSuite) {}

  bool Load(const xercesc::DOMElement* /*element*/) override { return false; }
  // False without a file path or a document loader. Otherwise true, with one
  // finding per test case that has data, in file order. A file that cannot be
  // read or is not well-formed JSON gives an error finding with the reason
  // and results that are not done, so that it never passes unseen.
  bool Run() override;

  const LJSONSchemaTestSuiteTaskResults& GetResults() const { return results_; }
  LJSONSchemaTestSuiteTaskResults& GetResults() { return results_; }

  std::u16string filePath;
  LDocumentLoader* documentLoader = nullptr;  // lent
  std::int32_t draft = 2;                     // as the unit's draft
  bool validateDataAsText = false;            // each case's data through the streaming validator

private:
  LJSONSchemaTestSuiteTaskResults results_;
};

class LJSONSchemaTestingTask : public LTaskElement {
public:
  LJSONSchemaTestingTask() : LTaskElement(kTaskTypeJSONSchemaTesting) {}

  bool Load(const xercesc::DOMElement* /*element*/) override { return false; }
  // False without a root schema, a document loader or an instance path.
  // Otherwise true with the file's results: done, the path, the findings and
  // valid when none is an error. A file that cannot be read or is not
  // well-formed JSON is invalid with the reason as its finding, so that the
  // collection's results and the reference comparison see it.
  bool Run() override;

  const LValidateResults& GetResults() const { return *results_; }

  LDocumentLoader* documentLoader = nullptr;    // lent
  std::shared_ptr<LJSONSchemaNode> rootSchema;  // document root of the schema tree
  LJSONSchemaReferenceSets rootSchemaSets;      // its identifiers and anchors
  LJSONSchemaPool schemaPool;                   // a copy; empty when no pool is used
  // Lent, both set or both null: the validator that keeps its work on the
  // schema from file to file, and the loader of the schema's references
  // (the compiled schema's). Null: the file gets a validator of its own and
  // references are read through the document loader.
  LJSONSchemaValidatorDraft4* validator = nullptr;
  LDocumentLoader* schemaLoader = nullptr;
  std::u16string instancePath;
  bool coverage = false;
  // Coverage test only: the instance path normalized and lower-cased, and
  // the schema positions the validation visited per instance pointer.
  std::u16string normalizedInstancePath;
  std::multimap<std::u16string, LJSONSchemaHistoryRecord> instanceSchemaMap;

private:
  std::unique_ptr<LValidateResults> results_ = std::make_unique<LValidateResults>();
};

// The include filter of a test collection, made once per run: empty (every
// file), a list of wildcard patterns separated by ';' or ',', or a regular
// expression searched in the name without regard to case.
class LTestIncludeFilter {
public:
  LTestIncludeFilter(const std::u16string& pattern, bool isRegularExpression);
  ~LTestIncludeFilter();

  // False with the compiler's reason when the regular expression does not
  // compile; a run must not go on with it (it would test no file and pass).
  bool IsValid(std::u16string& error) const;
  // Whether the file at `path` is tested; only its name is matched.
  bool Includes(const std::u16string& path) const;

private:
  bool regular_ = false;
  std::u16string pattern_;
  std::unique_ptr<LSchemaPatternSearch> search_;
  std::vector<std::u16string> wildcards_;
};

// Test-suite units: one test-suite task per file; files below the unit's
// "optional" folder are skipped when the unit leaves optional tests out.
// Entries that cannot be read by their name are logged as skipped.
class LJSONSchemaTestSuiteBatchRun : public LBatchRunBase {
public:
  LJSONSchemaTestSuiteBatchRun(LJSONSchemaTestSuiteBatchUnit* unit, const LBatchSettings* settings,
                               LValidatorOutputBase* output)
      : LBatchRunBase(output, settings), unit_(unit) {}
  bool OnFile(const std::u16string& path) override;
  // The document loader reads names byte for byte.
  bool OpensAnyName() const override { return true; }

private:
  LJSONSchemaTestSuiteBatchUnit* unit_;
};

// Test collection runs: one testing task per included file; a coverage test
// also keeps what each file covered in the unit.
class LJSONSchemaTestingBatchRun : public LFileWalkerCallBack {
public:
  LJSONSchemaTestingBatchRun(LJSONSchemaTestingBatchUnit* unit, const LBatchSettings* settings,
                             LValidatorOutputBase* output, const LTestIncludeFilter* filter)
      : unit_(unit), settings_(settings), output_(output), filter_(filter) {}
  bool OnFile(const std::u16string& path) override;

private:
  LJSONSchemaTestingBatchUnit* unit_;
  const LBatchSettings* settings_;
  LValidatorOutputBase* output_;
  const LTestIncludeFilter* filter_;
};
