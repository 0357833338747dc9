// The run of a streaming validation: the parse in instance-data mode, the
// values it reports and their way into the root path stream.

#include "jsonschema/validator/StreamingValidation.h"

#include <new>

#include "foundation/JSONEscape.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/MemoryShortage.h"
#include "json/JSONParseCall.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/StreamingContexts.h"

namespace {

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Whether a keyword of the schema document may read the characters of a
// string value rather than only their number: then every string is read
// whole. A reference into another document counts too, as that document is
// only loaded when the run reaches it.
bool SchemaReadsStringTexts(const LJSONSchemaNode* node) {
  while (node && node->GetParent()) node = node->GetParent();
  static const char16_t* const kTextKeywords[] = {
      u"pattern",          u"format",        u"uniqueItems",   u"contentEncoding",
      u"contentMediaType", u"contentSchema", u"$recursiveRef", u"$dynamicRef"};
  std::vector<const LJSONSchemaNode*> pending;
  if (node) pending.push_back(node);
  while (!pending.empty()) {
    const LJSONSchemaNode* current = pending.back();
    pending.pop_back();
    const int32_t group = current->GetKeywordGroup();
    if (group == kSchemaGroupEnum || group == kSchemaGroupConst) return true;
    for (const char16_t* keyword : kTextKeywords)
      if (current->HasKeyword(keyword)) return true;
    std::u16string reference;
    if (current->GetKeywordValue(u"$ref", reference) && (reference.empty() || reference[0] != u'#'))
      return true;
    for (const LJSONSchemaNode* child : current->GetChildren()) pending.push_back(child);
  }
  return false;
}

// The parse sink of a streaming run; it also notes the first raw control
// character inside a string or member name, which makes the text not
// well-formed although the parser reads on.
//
// When the schema reads no string's characters (keepsLongStringsAsLength),
// a long string value of a file comes in parts and is kept as its length in
// code points only: it goes on as an empty string whose length the
// validation takes from LongStringCodePoints, so a string of any length is
// checked in bounded memory.
class LStreamingParseSink : public LJSON_ANTLR_InterfaceImpl {
public:
  using LJSON_ANTLR_InterfaceImpl::LJSON_ANTLR_InterfaceImpl;

  static constexpr std::size_t kLongStringPartUnits = std::size_t{1} << 16;

  std::size_t StringPieceUnits() const override {
    return keepsLongStringsAsLength ? kLongStringPartUnits : 0;
  }
  void OnStringPiece(const char16_t* text, const LJSONParsePosition* pos) override {
    NoteControlCharacters(text, pos);
    std::u16string_view part = EventText(text, pos);
    if (!inParts_) {
      inParts_ = true;
      partCodePoints_ = 0;
      endsInHighSurrogate_ = false;
      part.remove_prefix(1);  // the opening quote
    }
    CountCodePoints(part);
  }
  void OnString(const char16_t* text, const LJSONParsePosition* pos) override {
    NoteControlCharacters(text, pos);
    if (!inParts_) {
      LJSON_ANTLR_InterfaceImpl::OnString(text, pos);
      return;
    }
    inParts_ = false;
    std::u16string_view rest = EventText(text, pos);
    if (!rest.empty() && rest.back() == u'"') rest.remove_suffix(1);
    CountCodePoints(rest);
    LJSONParsePosition shown = *pos;
    shown.length = 2;
    longStringCodePoints_ = partCodePoints_;
    LJSON_ANTLR_InterfaceImpl::OnString(u"\"\"", &shown);
    longStringCodePoints_ = -1;
  }
  void OnLexerError(const char16_t* text, const LJSONParsePosition* pos) override {
    inParts_ = false;  // a string that never ended
    LJSON_ANTLR_InterfaceImpl::OnLexerError(text, pos);
  }
  void OnMemberName(const char16_t* text, const LJSONParsePosition* pos) override {
    NoteControlCharacters(text, pos);
    LJSON_ANTLR_InterfaceImpl::OnMemberName(text, pos);
  }

  // The length of the string value being reported when only its length was
  // kept; -1 otherwise.
  int64_t LongStringCodePoints() const { return longStringCodePoints_; }

  bool keepsLongStringsAsLength = false;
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
  // Adds the code points of one part as the decoded whole would count them:
  // a pair whose halves are escapes in two parts is one.
  void CountCodePoints(std::u16string_view part) {
    if (part.empty()) return;
    std::u16string decoded(part);
    int count = 0;
    if (decoded.find(u'\\') != std::u16string::npos) UnescapeJSONString(decoded, count);
    std::size_t i = 0;
    if (endsInHighSurrogate_ && !decoded.empty() && IsLowSurrogate(decoded[0])) i = 1;
    endsInHighSurrogate_ = false;
    for (; i < decoded.size(); ++i) {
      ++partCodePoints_;
      if (!IsHighSurrogate(decoded[i])) continue;
      if (i + 1 < decoded.size()) {
        if (IsLowSurrogate(decoded[i + 1])) ++i;
      } else {
        endsInHighSurrogate_ = true;
      }
    }
  }

  bool inParts_ = false;
  int64_t partCodePoints_ = 0;
  bool endsInHighSurrogate_ = false;
  int64_t longStringCodePoints_ = -1;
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
  parseSink.keepsLongStringsAsLength = !SchemaReadsStringTexts(root);
  parseSink.SetInstanceDataCallback(true, this);
  parseSink.SetInstanceDataMode(false);
  parseSink.fromMemory = call->FromMemory();
  if (call->FromMemory()) parseSink.input = call->TextStream();
  sink = &parseSink;
  const std::uint64_t shortages = MemoryShortageCount();
  const bool parsed = call->Run(&parseSink);
  sink = nullptr;
  // A parse cut short by a lack of memory says nothing about the instance:
  // the rest of the document was never seen, so no verdict may be given.
  if (!parsed && MemoryShortageCount() != shortages) {
    impl.reset();
    findingsTarget = nullptr;
    throw std::bad_alloc();
  }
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
    // Entries are taken one by one as the sink adds them: a long string's
    // length is that of the entry at hand.
    impl->ProcessEntry(pointer, info,
                       static_cast<LStreamingParseSink*>(sink)->LongStringCodePoints());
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
