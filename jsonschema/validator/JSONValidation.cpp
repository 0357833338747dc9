#include "jsonschema/validator/JSONValidation.h"

#include <cstdint>
#include <exception>
#include <new>

#include "foundation/DocumentLoader.h"
#include "foundation/DocumentText.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/MarkupEscape.h"
#include "foundation/MemoryShortage.h"
#include "json/JSONInterfaceImpl.h"
#include "json/JSONLexer.h"
#include "json/JSONNode.h"
#include "json/JSONParseCall.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/MetaSchemas.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "jsonschema/validator/MetaSchemaCheck.h"
#include "jsonschema/validator/StreamingValidation.h"

namespace {

void AddResultList(const LJSONSchemaSubSchemaResultList& list, LValidateResults& results,
                   bool& hasError, bool withPlaces = false) {
  for (const LJSONSchemaSubSchemaResult& result : list)
    result.AddToResults(hasError, results, withPlaces);
}

void PrepareValidator(LJSONSchemaValidatorDraft4& validator, const LJSONValidationSetup& setup) {
  validator.SetRootSchema(setup.schema.get(), setup.draft, setup.sets);
  validator.SetSchemaPool(setup.pool);
  validator.SetNotifySink(setup.notify);
  validator.SetOptionFlags(setup.optionFlags);
}

std::unique_ptr<LJSONValidatorResults> MakeResults(const LJSONValidationSetup& setup) {
  auto results = std::make_unique<LJSONValidatorResults>();
  results->path = setup.documentPath;
  if (setup.schema) results->schemaPath = setup.schema->GetRootSchemaPath();
  return results;
}

}  // namespace

namespace {

// Adds the schema's own faults, what its meta-schema rejects in its text, as
// errors about the schema: no instance is valid against a schema that cannot
// mean what it says.
void AddSchemaFindings(const LJSONValidationSetup& setup, LValidateResults& results,
                       bool& hasError) {
  const LJSONSchemaFaultList* faults = setup.schema->GetSchemaFaults();
  if (!faults) return;
  for (const LJSONSchemaFault& fault : *faults) {
    auto finding = std::make_unique<LValidateResult>();
    finding->kind = kValidateResultError;
    finding->jsonpointerInstance = u"#";
    finding->jsonpointerSchema = fault.pointer;
    finding->description =
        u"Schema error at " + EscapeHTMLText(fault.pointer) + u": " + fault.description;
    results.AddFinding(std::move(finding));
    hasError = true;
  }
}

}  // namespace

namespace {

// The tree sink, noting a raw control character inside a string: the tree
// takes it, the syntax check reports it.
class LTreeSinkNotingControls final : public LJSON_ANTLR_InterfaceImpl {
public:
  using LJSON_ANTLR_InterfaceImpl::LJSON_ANTLR_InterfaceImpl;
  void OnString(const char16_t* text, const LJSONParsePosition* pos) override {
    if (!rawControl)
      for (const char16_t c : EventText(text, pos))
        if (c < 32) {
          rawControl = true;
          break;
        }
    LJSON_ANTLR_InterfaceImpl::OnString(text, pos);
  }
  bool rawControl = false;
};

}  // namespace

namespace {

// The instance tree of the text `call` reads, as ValidateJSONTree parses it.
std::unique_ptr<LJSONNodeDoc> ParseJSONInstance(LJSONParseCall& call, bool& wellFormed,
                                                bool& rawControl) {
  LMemChunkBuffer buffer;
  LTreeSinkNotingControls sink(&buffer);
  sink.buildsTree = true;
  if (!sink.rootDocument) return nullptr;
  call.strictNumbers = kStrictNumbers;
  call.lexerErrors = kWithLexerErrors;
  if (!call.Run(&sink)) return nullptr;
  wellFormed = !sink.HasError();
  rawControl = sink.rawControl;
  return sink.TakeRootDocument();
}

// A file's text as LUtf8FileBlocks decodes it, for the lexer.
class LUtf8FileTextSource final : public LJSONTextSource {
public:
  explicit LUtf8FileTextSource(LUtf8FileBlocks& blocks) : blocks_(blocks) {}
  bool ReadMore(std::u16string& text) override { return blocks_.ReadMore(text); }

private:
  LUtf8FileBlocks& blocks_;
};

}  // namespace

std::unique_ptr<LJSONNodeDoc> ParseJSONInstanceText(std::u16string_view text, bool& wellFormed,
                                                    bool& rawControl) {
  LJSONParseCall call(text);
  return ParseJSONInstance(call, wellFormed, rawControl);
}

namespace {

// Converts the findings of a streaming or tree run as they come and passes them on.
class LStreamFindingsConverter final : public LJSONSchemaStreamingFindingsTarget {
public:
  LStreamFindingsConverter(LJSONStreamFindingSink& sink, bool withPlaces)
      : sink_(sink), withPlaces_(withPlaces) {}

  void TakeStreamFindings(LJSONSchemaSubSchemaResultList& findings) override {
    Pass(findings, hasError);
  }
  void Pass(const LJSONSchemaSubSchemaResultList& findings, bool& errorFound) {
    LValidateResults converted;
    AddResultList(findings, converted, errorFound, withPlaces_);
    if (!converted.findings.empty()) sink_.OnStreamFindings(converted.findings);
  }

  bool hasError = false;  // an error finding was passed

private:
  LJSONStreamFindingSink& sink_;
  bool withPlaces_;
};

// The walk of ValidateJSONTree over a parsed instance: the schema's faults
// first, then the instance's findings; `results` become done unless the run
// was stopped.
void WalkInstanceTree(LJSONSchemaValidatorDraft4& validator, LJSONNodeDoc& tree, bool wellFormed,
                      const LJSONValidationSetup& setup, LJSONStreamFindingSink* sink,
                      LJSONValidatorResults& results);

}  // namespace

std::unique_ptr<LJSONValidatorResults> ValidateJSONTree(LJSONSchemaValidatorDraft4& validator,
                                                        std::u16string_view text,
                                                        const LJSONValidationSetup& setup,
                                                        LJSONStreamFindingSink* sink) {
  std::unique_ptr<LJSONValidatorResults> results = MakeResults(setup);
  if (!setup.schema) return results;

  // The syntax check reports every syntax error once, and raw control
  // characters inside strings, which the tree builder accepts. A text the
  // tree took whole without such a character has nothing for it to report,
  // so it reads only the other texts; its findings come first.
  const std::uint64_t shortages = MemoryShortageCount();
  bool parsedWellFormed = false;
  bool rawControl = false;
  std::unique_ptr<LJSONNodeDoc> tree = ParseJSONInstanceText(text, parsedWellFormed, rawControl);
  std::unique_ptr<LJSONValidatorResults> syntax;
  if (!tree || !parsedWellFormed || rawControl)
    syntax = CheckJSONTextWellFormed(text, setup.documentPath, false, nullptr);
  const bool syntaxClean = !syntax || syntax->wellFormed;
  // A parse cut short by a lack of memory says nothing about the instance.
  if (MemoryShortageCount() != shortages) throw std::bad_alloc();
  if (setup.syntaxOnlyWhenBroken && syntax && !syntax->wellFormed) {
    syntax->wellFormedMode = false;
    syntax->done = true;
    syntax->valid = false;
    return syntax;
  }
  if (syntax)
    for (auto& finding : syntax->findings) results->AddFinding(std::move(finding));
  if (!tree) {
    results->general = u"Error on parsing JSON instance.";
    return results;
  }
  WalkInstanceTree(validator, *tree, syntaxClean && parsedWellFormed, setup, sink, *results);
  return results;
}

std::unique_ptr<LJSONValidatorResults> ValidateJSONFileTree(
    LJSONSchemaValidatorDraft4& validator, platform::InputFile& file, std::u16string_view location,
    std::uint64_t limitBytes, const LJSONValidationSetup& setup, LJSONStreamFindingSink* sink) {
  if (!setup.schema) return MakeResults(setup);
  const std::uint64_t shortages = MemoryShortageCount();
  LUtf8FileBlocks blocks(file, location, limitBytes);
  LUtf8FileTextSource source(blocks);
  LJSONParseCall call(source);
  bool wellFormed = false;
  bool rawControl = false;
  std::unique_ptr<LJSONNodeDoc> tree = ParseJSONInstance(call, wellFormed, rawControl);
  // A parse cut short by a lack of memory says nothing about the instance.
  if (MemoryShortageCount() != shortages) throw std::bad_alloc();
  if (blocks.Outcome() != LUtf8FileBlocks::kEnded || !tree || !wellFormed || rawControl)
    return nullptr;
  std::unique_ptr<LJSONValidatorResults> results = MakeResults(setup);
  WalkInstanceTree(validator, *tree, true, setup, sink, *results);
  return results;
}

std::unique_ptr<LJSONValidatorResults> ValidateJSONDocument(LJSONSchemaValidatorDraft4& validator,
                                                            LJSONNodeDoc& tree,
                                                            const LJSONValidationSetup& setup,
                                                            LJSONStreamFindingSink* sink) {
  std::unique_ptr<LJSONValidatorResults> results = MakeResults(setup);
  if (setup.schema) WalkInstanceTree(validator, tree, true, setup, sink, *results);
  return results;
}

namespace {

void WalkInstanceTree(LJSONSchemaValidatorDraft4& validator, LJSONNodeDoc& tree, bool wellFormed,
                      const LJSONValidationSetup& setup, LJSONStreamFindingSink* sink,
                      LJSONValidatorResults& results) {
  bool hasError = false;
  AddSchemaFindings(setup, results, hasError);

  PrepareValidator(validator, setup);
  std::unique_ptr<LStreamFindingsConverter> converter;
  if (sink) converter = std::make_unique<LStreamFindingsConverter>(*sink, setup.findingPlaces);
  validator.SetTreeFindingsTarget(converter.get());
  LJSONSchemaSubSchemaResultList list;
  LValidationFixList noFixes;
  try {
    validator.Validate(&tree, setup.loader, list, setup.generateFixes,
                       setup.fixes ? *setup.fixes : noFixes);
  } catch (...) {
    validator.SetTreeFindingsTarget(nullptr);
    throw;
  }
  validator.SetTreeFindingsTarget(nullptr);
  // A stop of the validator's own bound is a verdict; any other stop leaves
  // the run undone.
  const bool bounded = validator.PassedEvaluationBound();
  if (validator.IsStopRequested() && !bounded) return;
  bool extraError = false;
  if (converter) {
    hasError = hasError || converter->hasError;
    converter->Pass(validator.GetExtraResults(), extraError);
  } else {
    AddResultList(list, results, hasError, setup.findingPlaces);
    AddResultList(validator.GetExtraResults(), results, extraError, setup.findingPlaces);
  }
  // An error of the run itself (an unresolvable reference whose failure a
  // combinator hid, the evaluation bound) leaves the instance not valid.
  hasError = hasError || bounded || extraError;

  results.done = true;
  results.wellFormed = wellFormed;
  results.valid = wellFormed && !hasError;
}

}  // namespace

std::unique_ptr<LJSONValidatorResults> ValidateJSONStream(LJSONSchemaValidatorDraft4& validator,
                                                          const std::u16string& textOrPath,
                                                          bool isFile,
                                                          const LJSONValidationSetup& setup,
                                                          LJSONStreamFindingSink* sink) {
  std::unique_ptr<LJSONValidatorResults> results = MakeResults(setup);
  if (!setup.schema) return results;
  bool hasError = false;

  PrepareValidator(validator, setup);
  std::unique_ptr<LStreamFindingsConverter> converter;
  if (sink) converter = std::make_unique<LStreamFindingsConverter>(*sink, setup.findingPlaces);
  const LJSONSchemaStreamingResult outcome =
      validator.ValidateLargeInstance(textOrPath, isFile, setup.loader, converter.get());
  if (!outcome.wellFormed) {
    auto error = std::make_unique<LValidateResult>();
    error->kind = kValidateResultError;
    error->line = static_cast<std::uint32_t>(outcome.errorPosition.line);
    error->column = static_cast<std::uint32_t>(outcome.errorPosition.column);
    error->description =
        u"A JSON parsing error occurred during validation. Please check for well-formed errors.";
    results->AddFinding(std::move(error));
  }
  AddSchemaFindings(setup, *results, hasError);
  bool extraError = false;
  if (converter) {
    hasError = hasError || converter->hasError;
    converter->Pass(outcome.extraResults, extraError);
  } else {
    AddResultList(outcome.results, *results, hasError, setup.findingPlaces);
    AddResultList(outcome.extraResults, *results, extraError, setup.findingPlaces);
  }
  const bool bounded = validator.PassedEvaluationBound();
  results->done = !outcome.stopped || bounded;
  results->wellFormed = outcome.wellFormed;
  results->valid = results->done && outcome.wellFormed && !hasError && !bounded && !extraError;
  return results;
}

std::shared_ptr<LJSONSchemaNode> LoadCheckedJSONSchemaFromText(
    std::u16string_view text, std::u16string_view location, LJSONSchemaReferenceSets& sets,
    std::u16string& error, std::unique_ptr<LJSONValidatorResults>* metaCheck) {
  if (metaCheck) metaCheck->reset();
  // One parse gives the tree of the schema and the instance of its
  // meta-schema check.
  const std::uint64_t shortages = MemoryShortageCount();
  bool wellFormed = false;
  bool rawControl = false;
  std::unique_ptr<LJSONNodeDoc> document = ParseJSONInstanceText(text, wellFormed, rawControl);
  if (!document && MemoryShortageCount() != shortages) throw std::bad_alloc();
  std::shared_ptr<LJSONSchemaNode> root =
      LoadJSONSchemaFromDocument(document.get(), wellFormed, location, sets, error);
  if (!root) return nullptr;
  // A raw control character is a syntax finding only the text's own check
  // makes.
  std::u16string metaError;
  const std::u16string path(location);
  std::unique_ptr<LJSONValidatorResults> meta =
      rawControl ? CheckSchemaAgainstMetaSchema(text, path, metaError)
                 : CheckSchemaDocumentAgainstMetaSchema(*document, path, metaError);
  if (meta) root->SetSchemaFaults(SchemaFaultsOf(*meta));
  if (metaCheck) *metaCheck = std::move(meta);
  return root;
}

std::shared_ptr<LJSONSchemaNode> LoadJSONSchemaFromLocation(
    std::u16string_view location, LDocumentLoader* loader, LJSONSchemaReferenceSets& sets,
    std::u16string& error, std::unique_ptr<LJSONValidatorResults>* metaCheck) {
  if (metaCheck) metaCheck->reset();
  std::u16string text;
  if (LoadMetaSchemaText(location, text, error)) {
    // The drafts' own meta-schemas are not checked against themselves.
    std::shared_ptr<LJSONSchemaNode> root = LoadJSONSchemaFromText(text, location, sets, error);
    if (root) root->SetSchemaFaults({});
    return root;
  }
  if (!error.empty()) return nullptr;
  if (!loader) {
    error = u"No loader for the schema " + std::u16string(location);
    return nullptr;
  }
  if (!loader->LoadDocument(location, text, error, false, 0)) {
    if (error.empty()) error = u"The schema could not be read: " + std::u16string(location);
    return nullptr;
  }
  return LoadCheckedJSONSchemaFromText(text, location, sets, error, metaCheck);
}
