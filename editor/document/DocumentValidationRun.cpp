#include "editor/document/DocumentValidationRun.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/DocumentLoader.h"
#include "foundation/MarkupEscape.h"
#include "foundation/PathUtils.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONPointerImpl.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/JSONValidation.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "jsonschema/validator/MetaSchemaCheck.h"
#include "jsonschema/validator/ValidationFixPatch.h"

namespace {

// Counts the run's node evaluations, tells of the progress and stops the
// run when it is cancelled.
class LValidationProgressSink : public LJSONSchemaValidatorHistoryNotify {
public:
  LValidationProgressSink(LDocumentValidationRun& run,
                          const std::function<void(std::uint64_t)>& progress,
                          const std::atomic<bool>* cancel)
      : run_(run), progress_(progress), cancel_(cancel) {}

  // The validator the run walks with: a cancel stops it (the tree walk
  // does not read the answers of the notifications).
  void SetValidator(LJSONSchemaValidatorDraft4& validator) { validator_ = &validator; }

  bool OnValidatorStep() override { return Continue(); }
  bool OnValidatorProgress() override {
    const std::uint64_t steps = run_.steps.fetch_add(1) + 1;
    if (progress_ && steps % kValidationProgressSteps == 0) progress_(steps);
    return Continue();
  }
  bool OnValidatorResult() override { return Continue(); }
  void SetText(const std::u16string&) override {}

private:
  bool Continue() const {
    if (!cancel_ || !cancel_->load(std::memory_order_relaxed)) return true;
    if (validator_) validator_->RequestStop();
    return false;
  }

  LJSONSchemaValidatorDraft4* validator_ = nullptr;
  LDocumentValidationRun& run_;
  const std::function<void(std::uint64_t)>& progress_;
  const std::atomic<bool>* cancel_;
};

// Notes the schema's entry at every instance location the walk evaluates:
// one entry per walk context, shared by all its locations. The walk goes
// down the tree: the locations of the way to the value last evaluated are
// kept, and a value's location is made from its parent's.
class LEvaluationMapRecorder : public LJSONSchemaEvaluationRecorder {
public:
  explicit LEvaluationMapRecorder(LSchemaEvaluationMap& map) : map_(map) {}

  void OnEvaluation(const LJSONNode* instance, const LJSONSchemaWalkContext& context) override {
    LSchemaEvaluationMap::Entry& entry = entries_[&context];
    if (!entry)
      entry = std::make_shared<const LSchemaEvaluationEntry>(MakeSchemaEvaluationEntry(context));
    map_.Add(LocationOf(instance), entry);
  }

private:
  struct Step {
    const LJSONNode* node;
    LSchemaEvaluationMap::Location location;
  };

  // Whether `node` adds a segment to its parent's pointer (as
  // BuildJSONPointer writes it): items, and members below the top level.
  static bool HasSegment(const LJSONNode* node) {
    const LJSONNode* parent = node->parent;
    return parent &&
           (parent->kind == kJSONNodeKindArray ||
            (node->kind != kJSONNodeKindDocument && parent->kind != kJSONNodeKindDocument));
  }

  LSchemaEvaluationMap::Location ChildLocation(LSchemaEvaluationMap::Location parent,
                                               const LJSONNode* node) {
    if (!HasSegment(node)) return parent;
    if (node->parent->kind == kJSONNodeKindArray)
      return map_.ItemLocation(parent,
                               static_cast<std::uint64_t>(node->parent->IndexOfChild(node)));
    return map_.MemberLocation(parent, node->name);
  }

  LSchemaEvaluationMap::Location LocationOf(const LJSONNode* node) {
    while (!way_.empty() && way_.back().node != node && way_.back().node != node->parent)
      way_.pop_back();
    if (!way_.empty() && way_.back().node == node) return way_.back().location;
    if (!way_.empty()) {
      way_.push_back({node, ChildLocation(way_.back().location, node)});
      return way_.back().location;
    }
    // A value whose parent was not evaluated before it: its way from the top.
    std::vector<const LJSONNode*> nodes;
    for (const LJSONNode* at = node; at; at = at->parent)
      if (HasSegment(at)) nodes.push_back(at);
    if (top_ == kNone) top_ = map_.TopLocation();
    LSchemaEvaluationMap::Location location = top_;
    for (auto at = nodes.rbegin(); at != nodes.rend(); ++at) {
      location = ChildLocation(location, *at);
      way_.push_back({*at, location});
    }
    if (way_.empty() || way_.back().node != node) way_.push_back({node, location});
    return location;
  }

  static constexpr LSchemaEvaluationMap::Location kNone = 0xFFFFFFFFu;
  LSchemaEvaluationMap& map_;
  std::unordered_map<const LJSONSchemaWalkContext*, LSchemaEvaluationMap::Entry> entries_;
  std::vector<Step> way_;
  LSchemaEvaluationMap::Location top_ = kNone;
};

// Lends a recorder to the validator for one run: the validator may be the
// cache's, which other runs use after this one.
class LLentRecorder {
public:
  LLentRecorder(LJSONSchemaValidatorDraft4& validator, LJSONSchemaEvaluationRecorder* recorder)
      : validator_(validator) {
    validator_.SetEvaluationRecorder(recorder);
  }
  ~LLentRecorder() { validator_.SetEvaluationRecorder(nullptr); }
  LLentRecorder(const LLentRecorder&) = delete;
  LLentRecorder& operator=(const LLentRecorder&) = delete;

private:
  LJSONSchemaValidatorDraft4& validator_;
};

bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel && cancel->load();
}

// Why the run's schema source gave no schema: "The schema <path> could not be
// loaded: <why>".
std::u16string SchemaLoadFailure(const LDocumentValidationRun& run) {
  const LJSONSchemaSource& source = run.schemaSource;
  if (source.kind == kSchemaSourcePool)
    return u"The schema pool could not be loaded: it holds no root schema.";
  std::u16string path = source.location;
  if (IsRelativePath(path) && !run.documentPath.empty()) {
    std::u16string folder;
    SplitPathFileAndFolder(run.documentPath, folder);
    if (!folder.empty()) path = ResolveRelativePath(folder, path);
  }
  std::u16string why;
  std::u16string text;
  if (!run.loader->LoadDocument(path, text, why, false, kSchemaSourceSizeLimitMB)) {
    if (why.empty()) why = u"it cannot be read";
  } else {
    bool wellFormed = false;
    const std::unique_ptr<LJSONNodeDoc> tree =
        ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
    why = tree && wellFormed ? u"it holds no JSON schema" : u"it is not well-formed JSON";
  }
  // The loader's text may start with the path the message names already.
  if (why.starts_with(path + u": ")) why.erase(0, path.size() + 2);
  if (why.back() == u'.') why.pop_back();
  return FormatText(u"The schema %s could not be loaded: %s.", path, why);
}

// The results of a run whose schema could not be had: the syntax findings of
// the text and the error that names the schema and why.
std::unique_ptr<LValidateResults> SchemaFailureResults(const LDocumentValidationRun& run) {
  auto results = std::make_unique<LJSONValidatorResults>();
  results->path = run.documentPath;
  results->runNumber = run.runNumber;
  LValidateRequest check;
  check.path = run.documentPath;
  check.text = &run.text;
  std::unique_ptr<LJSONValidatorResults> syntax =
      CheckJSONWellFormed(nullptr, check, false, nullptr);
  if (syntax)
    for (auto& finding : syntax->findings) results->AddFinding(std::move(finding));
  auto error = std::make_unique<LValidateResult>();
  error->kind = kValidateResultError;
  error->SetDescription(EscapeHTMLText(SchemaLoadFailure(run)));
  results->AddFinding(std::move(error));
  results->done = true;
  results->wellFormed = !syntax || syntax->wellFormed;
  results->valid = false;
  return results;
}

}  // namespace

void RunDocumentJSONValidation(LDocumentValidationRun& run,
                               const std::function<void(std::uint64_t)>& progress,
                               const std::atomic<bool>* cancel) {
  run.results.reset();
  if (!run.loader) return;
  const auto started = std::chrono::steady_clock::now();
  bool loadedNow = false;
  LJSONSchemaReferenceSets sets;
  std::shared_ptr<LJSONSchemaNode> root;
  // The cache's compiled schema, while this run holds it.
  std::shared_ptr<LJSONCompiledSchema> compiled;
  auto fromCache = [&](const std::u16string& location) {
    std::u16string error;
    compiled = run.schemaCache->Take(location, run.loader, error);
    if (compiled) {
      root = compiled->schema;
      sets = compiled->sets;
    }
  };
  const std::u16string metaSchema =
      run.schemaDocument ? MetaSchemaURIForSchemaText(run.text) : std::u16string();
  if (!metaSchema.empty()) {
    std::u16string error;
    if (run.schemaCache)
      fromCache(metaSchema);
    else
      root = LoadJSONSchemaFromLocation(metaSchema, nullptr, sets, error);
  }
  const bool fromSource = !root;
  // A source whose references may lead into its pool is built for each run.
  const std::u16string location = run.schemaSource.pool.entries.empty()
                                      ? run.schemaSource.ResolvedLocation(run.documentPath)
                                      : std::u16string();
  if (fromSource && run.schemaCache && !location.empty()) {
    fromCache(location);
  } else if (fromSource) {
    std::u16string schemaText;
    root =
        run.schemaSource.GetSchemaRoot(run.documentPath, loadedNow, sets, run.loader, &schemaText);
    // What its meta-schema rejects in the schema comes first in the findings.
    if (root) CheckSchemaTreeText(*root, schemaText);
  }
  run.schemaLoadMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - started)
                                   .count();
  if (Cancelled(cancel)) return;
  if (!root) {
    run.results = SchemaFailureResults(run);
    return;
  }

  LJSONValidationSetup setup;
  setup.schema = root;
  setup.sets = sets;
  if (fromSource && !run.schemaSource.pool.entries.empty()) setup.pool = &run.schemaSource.pool;
  setup.loader = compiled ? &compiled->loader : run.loader;
  if (run.unevaluatedProperties) setup.optionFlags |= kValidatorOptionReportUnevaluated;
  if (run.evaluation) setup.optionFlags |= kValidatorOptionHistory;
  LValidationProgressSink sink(run, progress, cancel);
  setup.notify = &sink;
  setup.generateFixes = run.generateFixes;
  setup.fixes = &run.fixes;
  setup.documentPath = run.documentPath;
  setup.findingPlaces = true;
  LJSONSchemaValidatorDraft4 ownValidator;
  LJSONSchemaValidatorDraft4& validator = compiled ? compiled->validator : ownValidator;
  sink.SetValidator(validator);
  run.evaluations.clear();
  LEvaluationMapRecorder recorder(run.evaluations);
  std::unique_ptr<LJSONValidatorResults> results;
  {
    LLentRecorder lent(validator, run.recordEvaluations ? &recorder : nullptr);
    results = ValidateJSONTree(validator, run.text, setup);
  }
  if (Cancelled(cancel) || !results->done) {
    run.evaluations.clear();
    return;
  }
  // Indexed here, on the worker, not at the first look-up in the window.
  run.evaluations.Sort();
  results->runNumber = run.runNumber;
  LocateFindingsInText(*results, run.text);
  run.evaluationMap.swap(validator.GetInstanceSchemaMap());
  run.results = std::move(results);
}

std::unique_ptr<LValidateResults> BuildFixSuggestions(const LDocumentValidationRun& run) {
  auto suggestions = std::make_unique<LValidateResults>();
  suggestions->runNumber = run.runNumber;
  suggestions->path = run.documentPath;
  if (!run.results || run.results->valid) return suggestions;
  for (const LValidationFixOperation& fix : run.fixes.fixes) {
    std::unique_ptr<LValidateResultPatch> patch = CreateValidationFixPatch(fix);
    if (!patch) continue;
    patch->runNumber = run.runNumber;
    suggestions->Add(std::move(patch));
  }
  return suggestions;
}

void LocateFindingsInText(LValidateResults& results, std::u16string_view text,
                          std::map<std::uint32_t, std::int32_t>* lengths) {
  struct Place {
    bool found = false;
    std::int32_t line = 0, column = 0, length = 0;
  };
  std::map<std::u16string, Place> places;
  for (std::uint32_t index = 0; index < results.findings.size(); ++index) {
    LValidateResult& finding = *results.findings[index];
    if (finding.line != 0) {
      if (lengths && finding.length > 0) (*lengths)[index] = finding.length;
      continue;
    }
    // Findings of the syntax check and notes of the run name no instance.
    if (finding.jsonpointerInstance.empty() && finding.jsonpointerSchema.empty()) continue;
    auto place = places.find(finding.jsonpointerInstance);
    if (place == places.end()) {
      if (places.size() >= kMaxLocatedFindingPointers) continue;
      Place located;
      std::u16string message;
      located.found =
          LocateJSONPointerInText(finding.jsonpointerInstance.c_str(), text, located.line,
                                  located.column, located.length, message) &&
          located.line > 0;
      place = places.emplace(finding.jsonpointerInstance, located).first;
    }
    if (!place->second.found) continue;
    finding.line = static_cast<std::uint32_t>(place->second.line);
    finding.column = static_cast<std::uint32_t>(std::max(place->second.column, 0));
    finding.length = std::max(place->second.length, 0);
    if (lengths) (*lengths)[index] = place->second.length;
  }
}
