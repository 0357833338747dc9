/*
 * Runs JSON Schema test-suite files and validates the instance files of a test collection, turning
 * each verdict into findings. A batch run gets one path per call, fills a fresh task from its
 * unit, runs it and hands the results on. The suite task builds one schema tree and one validator
 * per group and compares each case's verdict with the expected one, while the collection task
 * validates one file against a schema tree made beforehand. An include filter picks the
 * collection's files by name. False from a task or a file callback means that nothing was tested;
 * an unreadable file gives true with an error finding.
 */
#include "batch/JSONSchemaTestTasks.h"

#include <optional>
#include <string_view>

#include "foundation/DocumentLoader.h"
#include "foundation/JSONEscape.h"
#include "foundation/MarkupEscape.h"
#include "foundation/PathUtils.h"
#include "foundation/TextCase.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"
#include "json/SerializeJSONNode.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/SchemaPatternSearch.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/JSONValidation.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "jsonschema/validator/MetaSchemaCheck.h"

namespace {

constexpr char16_t kIssuesButValid[] =
    u"; Validator reported issues but test case should be valid.";
constexpr char16_t kNoIssuesButInvalid[] =
    u"; Validator reported NO issues but test case should be invalid.";
constexpr char16_t kSuiteNotRead[] = u"The test-suite file %s could not be read: %s";
constexpr char16_t kSuiteNotWellFormed[] = u"The test-suite file %s is not well-formed JSON.";
constexpr char16_t kInstanceNotRead[] = u"The instance file %s could not be read: %s";

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Narrows the view from both ends and copies only what is left; text made of blanks alone gives an
// empty string, which the include filter takes as no pattern.
std::u16string Trimmed(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::u16string(text);
}

// The file name of a path: after its last '\' or '/'.
std::u16string NameOf(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Passes through int to suit `%d`, which is enough for the array positions it is used on.
std::u16string Number(std::size_t value) {
  return FormatText(u"%d", static_cast<int>(value));
}

// The text of a member found by pointer: a string's decoded text, any other
// value as written; empty when missing.
bool TextAt(LJSONNode* root, const std::u16string& pointer, std::u16string& text) {
  text.clear();
  LJSONNode* node = FindJSONNodeByPointer(root, pointer);
  if (!node) return false;
  if (node->kind == kJSONNodeKindValue) {
    auto* value = static_cast<LJSONNodeValue*>(node);
    text = value->valueText;
    int count = 0;
    // Only strings are unescaped. A JSON `true` keeps its raw text, and this is how the `valid`
    // member of a case arrives as "true" or "false" for the comparison in Run.
    if (value->GetValueSubtype() == kJSONValueString) UnescapeJSONString(text, count);
  }
  // A node of any other kind also counts as found, with the text left empty.
  return true;
}

std::unique_ptr<LValidateResult> Finding(std::int32_t kind, std::u16string description,
                                         const std::u16string& file) {
  auto finding = std::make_unique<LValidateResult>();
  finding->kind = kind;
  finding->description = std::move(description);
  finding->file = file;
  return finding;
}

// The meta-schema of each draft number, for schemas that name none.
const char16_t* DraftSchemaURI(std::int32_t draft) {
  switch (draft) {
    case kSchemaDraft04:
      return u"http://json-schema.org/draft-04/schema#";
    case kSchemaDraft06:
      return u"http://json-schema.org/draft-06/schema#";
    case kSchemaDraft07:
      return u"http://json-schema.org/draft-07/schema#";
    case kSchemaDraft2019:
      return u"https://json-schema.org/draft/2019-09/schema";
    case kSchemaDraft2020:
      return u"https://json-schema.org/draft/2020-12/schema";
    // With null the caller adds no `$schema`, so the schema goes to the builder as it was written.
    default:
      return nullptr;
  }
}

// A document holding a copy of `value` as its only child, for the schema builder.
std::unique_ptr<LJSONNodeDoc> AsDocument(const LJSONNode* value) {
  // `value` must not be null. The deep copy leaves the parsed file untouched, so the new document
  // can be changed or destroyed freely. The copy still carries the member name it had in the file,
  // such as "data", and its old place in the tree, hence the cleared name and the new parent.
  // release() then hands it to the document.
  auto document = std::make_unique<LJSONNodeDoc>();
  std::unique_ptr<LJSONNode> copy = value->DeepCopy();
  copy->name.clear();
  copy->parent = document.get();
  document->AddChild(copy.release());
  return document;
}

}  // namespace

bool LJSONSchemaTestSuiteTask::Run() {
  if (filePath.empty() || !documentLoader) return false;
  results_.Reset();
  std::u16string text, error;
  if (!documentLoader->LoadDocument(filePath, text, error, kAnyDocument, kTestSuiteFileLimitMB)) {
    results_.AddFinding(Finding(
        kValidateResultError,
        FormatText(kSuiteNotRead, EscapeHTMLText(filePath), EscapeHTMLText(error)), filePath));
    return true;
  }
  bool wellFormed = false;
  std::unique_ptr<LJSONNode> document = ParseJSONTextToTree(text, true, wellFormed);
  if (!document || !wellFormed) {
    results_.AddFinding(Finding(
        kValidateResultError, FormatText(kSuiteNotWellFormed, EscapeHTMLText(filePath)), filePath));
    return true;
  }
  // Anything but a single top-level array counts as zero groups, so the loop below runs no case.
  const LJSONNode* list = document->GetChildCount() == 1 ? document->GetChild(0) : nullptr;
  const std::size_t groups = list && list->kind == kJSONNodeKindArray ? list->GetChildCount() : 0;
  for (std::size_t n = 0; n < groups; ++n) {
    // Group and case positions become JSON pointers counted from 0: the first group is "/0", its
    // schema "/0/schema", and the data of its third case "/0/tests/2/data".
    const std::u16string group = u"/" + Number(n);
    LJSONNode* schemaValue = FindJSONNodeByPointer(document.get(), group + u"/schema");
    if (!schemaValue) continue;
    // One schema tree per group, shared by its cases.
    LJSONValidationSetup setup;
    // A copy, because a `$schema` member may be inserted below and the parsed file must stay as
    // written for the later pointer lookups.
    const std::unique_ptr<LJSONNodeDoc> schemaDocument = AsDocument(schemaValue);
    // The tree is built for the task's draft: identifiers, anchors and the
    // siblings of "$ref" mean different things in each, and the builder
    // takes the draft from "$schema".
    LJSONNode* top = schemaDocument->GetChild(0);
    // A schema that names its own `$schema` keeps it, even when that differs from the task's
    // draft. A boolean schema has no members and is left as it is.
    if (const char16_t* uri = DraftSchemaURI(draft);
        uri && top->kind == kJSONNodeKindObject && !top->FindChildByName(u"$schema")) {
      auto member = CreateJSONValueNode(kJSONValueString, u"$schema");
      member->SetValueText(uri);
      member->parent = top;
      top->InsertChildAt(member.release(), 0);
    }
    // No location: the suite's identifiers and references are written as
    // if the schema had no base, and the file's own path as base would send
    // its relative references into the file's folder.
    setup.schema = CreateSchemaFromJSONDocument(schemaDocument.get(), u"", true, setup.sets);
    if (!setup.schema) continue;
    setup.loader = documentLoader;
    setup.draft = draft;
    // The group's cases share the schema's faults, what its meta-schema
    // rejects, and one validator, which keeps its plans of the schema from
    // case to case.
    std::u16string metaError;
    if (const auto meta =
            CheckSchemaDocumentAgainstMetaSchema(*schemaDocument, filePath, metaError))
      setup.schema->SetSchemaFaults(SchemaFaultsOf(*meta));
    // Declared after `setup` and inside the group loop, so it is destroyed before the schema whose
    // work it keeps and never carries that work into the next group.
    LJSONSchemaValidatorDraft4 validator;
    validator.KeepSchemaWork(true);
    std::u16string groupDescription;
    TextAt(document.get(), group + u"/description", groupDescription);
    const LJSONNode* tests = FindJSONNodeByPointer(document.get(), group + u"/tests");
    if (!tests || tests->kind != kJSONNodeKindArray) continue;
    for (std::size_t m = 0; m < tests->GetChildCount(); ++m) {
      const std::u16string testCase = group + u"/tests/" + Number(m);
      LJSONNode* data = FindJSONNodeByPointer(document.get(), testCase + u"/data");
      if (!data) continue;
      std::u16string expected, caseDescription;
      TextAt(document.get(), testCase + u"/valid", expected);
      // The data alone, without its member name, is the instance.
      const std::unique_ptr<LJSONNodeDoc> instance = AsDocument(data);
      std::u16string dataText;
      // Both validation paths below take text, so the data is written out again; the verdict is on
      // this text and not on the file's own spelling of it.
      SerializeJSONNode(instance->GetChild(0), dataText, 0, u"  ");
      setup.documentPath = filePath;
      const std::unique_ptr<LJSONValidatorResults> verdict =
          validateDataAsText ? ValidateJSONStream(validator, dataText, false, setup)
                             : ValidateJSONTree(validator, dataText, setup);
      // No verdict at all counts as issues, so a case that expects true then gives an error.
      const bool issues = !verdict || !verdict->valid;

      std::u16string description = EscapeHTMLText(groupDescription);
      if (TextAt(document.get(), testCase + u"/description", caseDescription))
        description += u" --> " + EscapeHTMLText(caseDescription);
      // The pointer leads back to the case in the file: the second case of the third group reads
      // "; Case: /2/tests/1".
      description += u"; Case: " + testCase;
      // Starts as a message and turns into an error only on a mismatch. A case that expects false
      // and gets issues stays a message; one that expects false and gets none becomes an error.
      std::int32_t kind = kValidateResultMessage;
      if (issues && EqualsNoCase(expected, u"true")) {
        kind = kValidateResultError;
        description += kIssuesButValid;
      } else if (!issues && EqualsNoCase(expected, u"false")) {
        kind = kValidateResultError;
        description += kNoIssuesButInvalid;
      }
      results_.AddFinding(Finding(kind, std::move(description), filePath));
    }
  }
  // The file ran to its end; it passes when every case got the verdict it
  // expects. A file that could not be read or parsed above stays not done:
  // it ran no case.
  results_.done = true;
  results_.valid = results_.GetErrorCount() == 0;
  return true;
}

bool LJSONSchemaTestingTask::Run() {
  if (!rootSchema || !documentLoader || instancePath.empty()) return false;
  std::u16string text, error;
  if (!documentLoader->LoadDocument(instancePath, text, error, kAnyDocument, kNoSizeLimit)) {
    // Marked done although nothing was validated, unlike in the suite task: here the file counts
    // as finished and failed.
    results_ = std::make_unique<LValidateResults>();
    results_->path = instancePath;
    results_->done = true;
    results_->valid = false;
    results_->AddFinding(
        Finding(kValidateResultError,
                FormatText(kInstanceNotRead, EscapeHTMLText(instancePath), EscapeHTMLText(error)),
                instancePath));
    return true;
  }
  LJSONValidationSetup setup;
  setup.schema = rootSchema;
  setup.sets = rootSchemaSets;
  // The setup holds only the address of the task's pool, so it must not outlive the task. An empty
  // pool is not passed at all.
  if (!schemaPool.entries.empty()) setup.pool = &schemaPool;
  setup.loader = schemaLoader ? schemaLoader : documentLoader;
  if (coverage) setup.optionFlags |= kValidatorOptionHistory;
  setup.documentPath = instancePath;
  // Built only when no validator was lent. `walk` refers to whichever one is in use, so the code
  // below need not tell them apart.
  std::optional<LJSONSchemaValidatorDraft4> ownValidator;
  if (!validator) ownValidator.emplace();
  LJSONSchemaValidatorDraft4& walk = validator ? *validator : *ownValidator;
  // A text that is not well-formed comes back invalid with the syntax findings.
  results_ = ValidateJSONTree(walk, text, setup);
  results_->path = instancePath;
  results_->done = true;
  if (coverage) {
    normalizedInstancePath = instancePath;
    NormalizeFolderPath(normalizedInstancePath, true);
    // Emptied first because the swap gives this map to the validator: a lent one then starts the
    // next file without the records of this one, and no record is copied.
    instanceSchemaMap.clear();
    instanceSchemaMap.swap(walk.GetInstanceSchemaMap());
  }
  return true;
}

LTestIncludeFilter::LTestIncludeFilter(const std::u16string& pattern, bool isRegularExpression)
    : regular_(isRegularExpression), pattern_(Trimmed(pattern)) {
  if (pattern_.empty()) return;
  if (regular_) {
    // The expression is taken whole; ';' and ',' are part of it and separate nothing.
    search_ = std::make_unique<LSchemaPatternSearch>(pattern_, true);
    return;
  }
  // Splits at each ';' or ',' and drops empty pieces. "*.json; a?.xml," gives "*.json" and
  // "a?.xml"; after the last comma `start` equals the size, the piece is empty, and `start` then
  // moves past the size and ends the loop.
  std::size_t start = 0;
  while (start <= pattern_.size()) {
    std::size_t end = pattern_.find_first_of(u";,", start);
    if (end == std::u16string::npos) end = pattern_.size();
    std::u16string piece = Trimmed(std::u16string_view(pattern_).substr(start, end - start));
    if (!piece.empty()) wildcards_.push_back(std::move(piece));
    start = end + 1;
  }
}

LTestIncludeFilter::~LTestIncludeFilter() = default;

// Without a regular expression there is nothing to compile, so the filter is valid. `error` is
// written only when the result is false.
bool LTestIncludeFilter::IsValid(std::u16string& error) const {
  if (!search_ || search_->IsValid()) return true;
  error = FormatText(u"The include pattern %s is not a valid regular expression.", pattern_);
  return false;
}

bool LTestIncludeFilter::Includes(const std::u16string& path) const {
  if (pattern_.empty()) return true;
  const std::u16string name = NameOf(path);
  if (regular_) return search_ && search_->Search(name);
  // Reached when the pattern held only separators, such as ";": it excludes nothing, just like an
  // empty pattern.
  if (wildcards_.empty()) return true;
  // One matching wildcard is enough; their order does not matter.
  for (const std::u16string& wildcard : wildcards_)
    if (MatchWildcardPattern(name, wildcard)) return true;
  return false;
}

bool LJSONSchemaTestSuiteBatchRun::OnFile(const std::u16string& path) {
  if (!unit_) return false;
  LJSONSchemaTestSuiteTask task;
  task.filePath = path;
  task.documentLoader = unit_->documentLoader;
  task.draft = unit_->draft;
  task.validateDataAsText = unit_->validateDataAsText;
  if (!unit_->includeOptionalTests && unit_->folderSettings) {
    std::u16string& folder = unit_->folderSettings->path;
    while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
    std::u16string optional = folder + u"/optional";
    std::u16string file = path;
    // Both paths go through the same normalization, otherwise the prefix comparison could miss
    // over letter case.
    NormalizeFolderPath(optional, true);
    NormalizeFolderPath(file, true);
    if (optional.size() < file.size() && file.compare(0, optional.size(), optional) == 0)
      return false;
  }
  const bool ran = task.Run();
  if (!ran) return false;
  // The log names the file of the cases.
  task.GetResults().path = path;
  Send(task.GetResults());
  return true;
}

bool LJSONSchemaTestingBatchRun::OnFile(const std::u16string& path) {
  if (!unit_) return false;
  // A null filter lets every file through. The check comes before the task is filled, so an
  // excluded file costs no copy of the sets and the pool.
  if (filter_ && !filter_->Includes(path)) return false;
  LJSONSchemaTestingTask task;
  task.instancePath = path;
  task.documentLoader = unit_->documentLoader;
  task.rootSchema = unit_->rootSchema;
  task.rootSchemaSets = unit_->rootSchemaSets;
  task.schemaPool = unit_->schemaSource.pool;
  task.validator = unit_->validator;
  task.schemaLoader = unit_->schemaLoader;
  task.coverage = unit_->coverage;
  const bool ran = task.Run();
  if (!ran) return false;
  // Comes before the coverage map is moved out of the task; without an output the findings are
  // dropped, but the coverage is still kept.
  if (output_) output_->OutputResults(task.GetResults());
  if (unit_->coverage)
    unit_->coverageRecords.push_back(
        {task.normalizedInstancePath, std::move(task.instanceSchemaMap)});
  return true;
}
