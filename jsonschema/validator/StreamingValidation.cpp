// The run of a streaming validation: the parse in instance-data mode, the
// values it reports and their way into the root path stream.

#include "jsonschema/validator/StreamingValidation.h"

#include "foundation/LMemChunkBuffer.h"
#include "json/JSONParseCall.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/StreamingContexts.h"

namespace {

// The parse sink of a streaming run; it also notes the first raw control
// character inside a string or member name, which makes the text not
// well-formed although the parser reads on.
class LStreamingParseSink : public LJSON_ANTLR_InterfaceImpl {
public:
  using LJSON_ANTLR_InterfaceImpl::LJSON_ANTLR_InterfaceImpl;

  void OnString(const char16_t* text, const LJSONParsePosition* pos) override {
    NoteControlCharacters(text, pos);
    LJSON_ANTLR_InterfaceImpl::OnString(text, pos);
  }
  void OnMemberName(const char16_t* text, const LJSONParsePosition* pos) override {
    NoteControlCharacters(text, pos);
    LJSON_ANTLR_InterfaceImpl::OnMemberName(text, pos);
  }

  bool controlCharacterFound = false;
  LJSONParsePosition controlCharacterPosition;

private:
  void NoteControlCharacters(const char16_t* text, const LJSONParsePosition* pos) {
    if (controlCharacterFound || !text || !pos) return;
    for (char16_t c : EventText(text, pos))
      if (c < 32) {
        controlCharacterFound = true;
        controlCharacterPosition = *pos;
        return;
      }
  }
};

}  // namespace

LJSONSchemaValidationPathStreamEntry::LJSONSchemaValidationPathStreamEntry() = default;
LJSONSchemaValidationPathStreamEntry::~LJSONSchemaValidationPathStreamEntry() = default;

LJSONSchemaStreamingValidation::LJSONSchemaStreamingValidation(LJSONSchemaValidatorDraft4& owner)
    : validator(owner) {}

LJSONSchemaStreamingValidation::~LJSONSchemaStreamingValidation() = default;

LJSONSchemaStreamingResult LJSONSchemaStreamingValidation::Run(
    const std::u16string& textOrPath, bool isFile, LDocumentLoader* loader,
    LJSONSchemaStreamingFindingsTarget* target) {
  LJSONSchemaStreamingResult result;
  findingsTarget = target;
  parseState = LJSONSchemaStreamParseState();
  rootStream.contexts.clear();
  rootStream.results.clear();
  validator.extraResults.clear();
  validator.validationPath.clear();
  validator.stopFlag.store(false);
  validator.evaluationBoundPassed = false;
  validator.findingWork = 0;
  LJSONSchemaNode* root = validator.rootSchema;
  if (!root) return result;
  if (root->GetKeywordGroup() == kSchemaGroupNone && root->GetParent() == nullptr &&
      root->GetChildCount() == 1)
    root = root->GetChildren()[0];

  impl = std::make_unique<Impl>(validator, rootStream, root, loader);
  if (isFile) {
    const size_t slash = textOrPath.find_last_of(u'/');
    parseState.fileName = slash == std::u16string::npos ? textOrPath : textOrPath.substr(slash + 1);
  }
  auto call = isFile ? std::make_unique<LJSONParseCall>(LJSONParseCall::kFile, textOrPath)
                     : std::make_unique<LJSONParseCall>(std::u16string_view(textOrPath));
  LMemChunkBuffer buffer;
  LStreamingParseSink parseSink(&buffer);
  parseSink.SetInstanceDataCallback(true, this);
  parseSink.SetInstanceDataMode(false);
  parseSink.fromMemory = call->FromMemory();
  if (call->FromMemory()) parseSink.input = call->TextStream();
  sink = &parseSink;
  call->Run(&parseSink);
  sink = nullptr;
  parseState.parseError = parseSink.HasError() || parseSink.controlCharacterFound;
  parseState.errorStart =
      parseSink.HasError() ? parseSink.GetErrorPosition() : parseSink.controlCharacterPosition;
  parseState.errorEnd = parseState.errorStart;
  parseState.leftoverEntries.swap(parseSink.GetPathInfoMap());
  parseState.fileName.clear();

  // The end of the input closes whatever is still open, also for a truncated
  // document.
  impl->CloseAll(rootStream);
  impl.reset();
  PassFindings();
  findingsTarget = nullptr;

  result.wellFormed = !parseState.parseError;
  result.errorPosition = parseState.errorStart;
  result.results = rootStream.results;
  result.extraResults = validator.extraResults;
  result.stopped = validator.IsStopRequested();
  return result;
}

void LJSONSchemaStreamingValidation::OnInstanceData() {
  if (!sink) return;
  LJSONInstancePathMap& entries = sink->GetPathInfoMap();
  LJSONSchemaValidatorHistoryNotify* notify = validator.notifySink;
  if (validator.IsStopRequested()) {
    if (!parseState.stopMessageShown) {
      parseState.stopMessageShown = true;
      if (notify) {
        notify->SetText(u"Stopping validation ...");
        notify->OnValidatorProgress();
      }
    }
    entries.clear();
    return;
  }
  // While they are validated the entries stand in the parse state, where the
  // notification sink can read the path the parse has reached.
  parseState.leftoverEntries.swap(entries);
  for (const auto& [pointer, info] : parseState.leftoverEntries) {
    impl->ProcessEntry(pointer, info);
    if (notify && !notify->OnValidatorProgress()) validator.RequestStop();
    if (validator.IsStopRequested()) break;
  }
  parseState.leftoverEntries.clear();
  PassFindings();
}

void LJSONSchemaStreamingValidation::PassFindings() {
  // The root stream's findings are final once made: later values only add
  // to them.
  if (!findingsTarget || rootStream.results.empty()) return;
  findingsTarget->TakeStreamFindings(rootStream.results);
  rootStream.results.clear();
}

LJSONSchemaStreamingResult LJSONSchemaValidatorDraft4::ValidateLargeInstance(
    const std::u16string& textOrPath, bool isFile, LDocumentLoader* loader,
    LJSONSchemaStreamingFindingsTarget* findingsTarget) {
  if (!streaming) streaming = std::make_shared<LJSONSchemaStreamingValidation>(*this);
  return streaming->Run(textOrPath, isFile, loader, findingsTarget);
}

const LJSONSchemaStreamParseState& LJSONSchemaValidatorDraft4::GetStreamParser() const {
  static const LJSONSchemaStreamParseState none;
  return streaming ? streaming->parseState : none;
}

const LJSONSchemaValidationPathStreamEntry& LJSONSchemaValidatorDraft4::GetStreamEntryState()
    const {
  static const LJSONSchemaValidationPathStreamEntry none;
  return streaming ? streaming->rootStream : none;
}
