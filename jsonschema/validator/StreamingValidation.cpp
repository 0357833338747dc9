// The run of a streaming validation: the parse, the values it reports with
// their paths and their way into the root path stream.

#include "jsonschema/validator/StreamingValidation.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "foundation/JSONEscape.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/MemoryShortage.h"
#include "json/JSONParseCall.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/DraftAdoptingLoader.h"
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
      u"pattern",         u"format",           u"uniqueItems",
      u"contentEncoding", u"contentMediaType", u"contentSchema",
      u"$recursiveRef",   u"$dynamicRef",      u"unevaluatedProperties",
      u"unevaluatedItems"};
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

// The parse sink of a streaming run: it hands every value with its path to
// the run as it comes. The path is kept as the chain of open containers'
// segments (LJSONStreamPathSegment), never as text. The sink also notes the
// first raw control character inside a string or member name, which makes the
// text not well-formed although the parser reads on.
//
// When the schema reads no string's characters (keepsLongStringsAsLength),
// a long string value of a file comes in parts and is kept as its length in
// code points only: it goes on as an empty string with that length, which the
// length keywords use, so a string of any length is checked in bounded
// memory.
class LStreamingParseSink : public LJSON_ANTLR_InterfaceImpl {
public:
  LStreamingParseSink(LMemChunkBuffer* buffer, LJSONSchemaStreamingValidation& run)
      : LJSON_ANTLR_InterfaceImpl(buffer), run_(run) {
    // Instance-data mode without a callback: the base class writes nothing.
    SetInstanceDataCallback(true, nullptr);
  }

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
      partsPosition_ = pos ? *pos : LJSONParsePosition();
      partsPosition_.length = 0;
      part.remove_prefix(1);  // the opening quote
    }
    AddPartLength(pos);
    CountCodePoints(part);
  }
  void OnString(const char16_t* text, const LJSONParsePosition* pos) override {
    NoteControlCharacters(text, pos);
    std::u16string_view rest = EventText(text, pos);
    if (!inParts_) {
      if (!rest.empty() && rest.front() == u'"') rest.remove_prefix(1);
      if (!rest.empty() && rest.back() == u'"') rest.remove_suffix(1);
      Scalar(kJSONValueString, rest, pos);
      return;
    }
    inParts_ = false;
    AddPartLength(pos);
    if (!rest.empty() && rest.back() == u'"') rest.remove_suffix(1);
    CountCodePoints(rest);
    Scalar(kJSONValueString, {}, &partsPosition_, partCodePoints_);
  }
  void OnInteger(const char16_t* text, const LJSONParsePosition* pos) override {
    Scalar(kJSONValueInteger, EventText(text, pos), pos);
  }
  void OnDouble(const char16_t* text, const LJSONParsePosition* pos) override {
    Scalar(kJSONValueDouble, EventText(text, pos), pos);
  }
  void OnTrue(const LJSONParsePosition* pos) override { Scalar(kJSONValueBoolean, u"true", pos); }
  void OnFalse(const LJSONParsePosition* pos) override { Scalar(kJSONValueBoolean, u"false", pos); }
  void OnNull(const LJSONParsePosition* pos) override { Scalar(kJSONValueNull, u"null", pos); }
  void OnBeginObject(const LJSONParsePosition* pos) override { Open(kJSONValueObject, pos); }
  void OnBeginArray(const LJSONParsePosition* pos) override { Open(kJSONValueArray, pos); }
  void OnEndObject(const LJSONParsePosition*) override { Close(); }
  void OnEndArray(const LJSONParsePosition*) override { Close(); }
  void OnLexerError(const char16_t* text, const LJSONParsePosition* pos) override {
    inParts_ = false;  // a string that never ended
    LJSON_ANTLR_InterfaceImpl::OnLexerError(text, pos);
  }
  void OnMemberName(const char16_t* text, const LJSONParsePosition* pos) override {
    NoteControlCharacters(text, pos);
    if (pos) namePlace_ = {pos->line, pos->column, pos->length};
    LJSON_ANTLR_InterfaceImpl::OnMemberName(text, pos);
  }

  bool keepsLongStringsAsLength = false;
  bool controlCharacterFound = false;
  LJSONParsePosition controlCharacterPosition;

private:
  // One open object or array.
  struct OpenContainer {
    LJSONStreamPath path;
    bool isArray = false;
    int64_t lastItem = -1;  // index of the last item begun
  };

  // The path of the value whose first token is at `pos`: below the
  // innermost open container, as its next item or under the pending member
  // name, whose place is then the value's.
  //
  // A segment that nothing holds any more (a scalar's once the run took it,
  // a container's once it closed) is used again for the next value at its
  // depth, its name's storage swapped with the pending name's: most values
  // cost no allocation.
  const LJSONStreamPath& NextPath(const LJSONParsePosition* pos) {
    const size_t depth = open_.size();
    if (spare_.size() <= depth) spare_.resize(depth + 1);
    LJSONStreamPath& spare = spare_[depth];
    if (!spare || spare.use_count() != 1) spare = std::make_shared<LJSONStreamPathSegment>();
    // The sink made the segment and is its only holder now: the run sees
    // segments as constant while it holds them.
    auto& segment = const_cast<LJSONStreamPathSegment&>(*spare);
    segment.index = -1;
    segment.depth = 0;
    segment.name.clear();
    const LJSONStreamPlace* named = nullptr;
    if (open_.empty()) {
      segment.parent.reset();
    } else {
      OpenContainer& container = open_.back();
      if (segment.parent != container.path) segment.parent = container.path;
      segment.depth = container.path->depth + 1;
      if (container.isArray)
        segment.index = ++container.lastItem;
      else if (hasPendingName) {
        segment.name.swap(pendingName);
        named = &namePlace_;
      }
    }
    if (named)
      segment.place = *named;
    else if (pos)
      segment.place = {pos->line, pos->column, pos->length};
    pendingName.clear();
    hasPendingName = false;
    return spare;
  }
  // The text goes on in storage the sink keeps for every value.
  void Scalar(int32_t kind, std::u16string_view text, const LJSONParsePosition* pos,
              int64_t longStringCodePoints = -1) {
    valueText_.assign(text);
    run_.TakeValue(NextPath(pos), kind, valueText_, longStringCodePoints);
  }
  void Open(int32_t kind, const LJSONParsePosition* pos) {
    OpenContainer container;
    container.path = NextPath(pos);
    container.isArray = kind == kJSONValueArray;
    open_.push_back(container);
    valueText_.clear();
    run_.TakeValue(container.path, kind, valueText_, -1);
  }
  void Close() {
    if (!open_.empty()) open_.pop_back();
  }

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

  // A string of more than 2^31 code units keeps the largest length.
  void AddPartLength(const LJSONParsePosition* pos) {
    if (!pos || pos->length <= 0) return;
    partsPosition_.length = static_cast<int32_t>(
        std::min<int64_t>(int64_t{partsPosition_.length} + pos->length, INT32_MAX));
  }

  bool inParts_ = false;
  int64_t partCodePoints_ = 0;
  // Of the string coming in parts, as long as all its parts.
  LJSONParsePosition partsPosition_;
  LJSONStreamPlace namePlace_;  // of the last member name
  bool endsInHighSurrogate_ = false;
  LJSONSchemaStreamingValidation& run_;
  std::vector<OpenContainer> open_;     // outermost first
  std::vector<LJSONStreamPath> spare_;  // by depth
  std::u16string valueText_;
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
  rootStream.unresolved.clear();
  validator.extraResults.clear();
  validator.validationPath.clear();
  validator.stopFlag.store(false);
  validator.evaluationBoundPassed = false;
  validator.findingWork = 0;
  validator.hidingScopes = 0;
  validator.unresolvedReported.clear();
  validator.evaluatedMap.clear();
  LJSONSchemaNode* root = validator.rootSchema;
  if (!root) return result;
  if (root->GetKeywordGroup() == kSchemaGroupNone && root->GetParent() == nullptr &&
      root->GetChildCount() == 1)
    root = root->GetChildren()[0];

  // Referenced documents read as the tree walk reads them.
  LJSONSchemaDraftAdoptingLoader adopting(loader, validator.draft);
  if (loader && validator.draft <= kSchemaDraft07) loader = &adopting;
  impl = std::make_unique<Impl>(validator, rootStream, root, loader);
  if (isFile) {
    const size_t slash = textOrPath.find_last_of(u'/');
    parseState.fileName = slash == std::u16string::npos ? textOrPath : textOrPath.substr(slash + 1);
  }
  auto call = isFile ? std::make_unique<LJSONParseCall>(LJSONParseCall::kFile, textOrPath)
                     : std::make_unique<LJSONParseCall>(std::u16string_view(textOrPath));
  LMemChunkBuffer buffer;
  LStreamingParseSink parseSink(&buffer, *this);
  parseSink.keepsLongStringsAsLength = !SchemaReadsStringTexts(root);
  parseSink.fromMemory = call->FromMemory();
  if (call->FromMemory()) parseSink.input = call->TextStream();
  parsing = true;
  const std::uint64_t shortages = MemoryShortageCount();
  const bool parsed = call->Run(&parseSink);
  parsing = false;
  parseState.reached = nullptr;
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

void LJSONSchemaStreamingValidation::TakeValue(const LJSONStreamPath& path, int32_t kind,
                                               const std::u16string& text,
                                               int64_t longStringCodePoints) {
  if (!parsing || !impl) return;
  LJSONSchemaValidatorHistoryNotify* notify = validator.notifySink;
  if (validator.IsStopRequested()) {
    if (!parseState.stopMessageShown) {
      parseState.stopMessageShown = true;
      if (notify) {
        notify->SetText(u"Stopping validation ...");
        notify->OnValidatorProgress();
      }
    }
    return;
  }
  // While it is validated the value stands in the parse state, where the
  // notification sink can read the path the parse has reached.
  parseState.reached = path.get();
  impl->ProcessEntry(path, kind, text, longStringCodePoints);
  if (notify && !notify->OnValidatorProgress()) validator.RequestStop();
  parseState.reached = nullptr;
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
