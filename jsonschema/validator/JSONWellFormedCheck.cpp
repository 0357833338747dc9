// The JSON syntax check: a parse with the validating sink.

#include <cstdint>

#include "foundation/DocumentLoader.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/TextFile.h"
#include "json/JSONParser.h"
#include "jsonschema/validator/JSONValidatorResults.h"

// The results are lent and may be null: the reporting methods then do nothing and StopRequested
// never asks for a stop.
LJSON_ANTLR_InterfaceValidatorImpl::LJSON_ANTLR_InterfaceValidatorImpl(
    LMemChunkBuffer* buffer, LJSONValidatorResults* results)
    : LJSON_ANTLR_JSONPointerImpl(buffer), results(results) {}

void LJSON_ANTLR_InterfaceValidatorImpl::AddError(const char16_t* text,
                                                  const LJSONParsePosition* pos, int64_t column) {
  if (!results || !pos) return;
  // Null when the error was merged, repeated or refused. A merged run of characters therefore
  // keeps the instance pointer of its first one.
  LJSONValidatorResult* finding =
      results->AddParseError(text ? std::u16string_view(text) : std::u16string_view(),
                             static_cast<int32_t>(pos->line), static_cast<int32_t>(column));
  // A value's member name is still pending while its tokens are read.
  if (finding)
    finding->jsonpointerInstance =
        BuildCurrentPath(hasPendingName ? std::u16string_view(pendingName) : u"", false, false);
}

void LJSON_ANTLR_InterfaceValidatorImpl::OnString(const char16_t* text,
                                                  const LJSONParsePosition* pos) {
  // Reported before the base class takes the string, so that AddError builds the path from the
  // state as it was when the string arrived.
  ReportControlCharacters(text, pos);
  LJSON_ANTLR_JSONPointerImpl::OnString(text, pos);
}

void LJSON_ANTLR_InterfaceValidatorImpl::ReportControlCharacters(const char16_t* text,
                                                                 const LJSONParsePosition* pos) {
  if (!results || !text || !pos) return;
  // Columns count characters: a surrogate pair is one.
  int64_t column = pos->column;
  // The column moves on at the second half of a surrogate pair, not the first. From column 10, a
  // letter is at 10, a following pair at 11 and a tab after it at 12. Reading c[1] is within
  // bounds, since at the last character it is the terminating null.
  for (const char16_t* c = text; *c; ++c) {
    if (*c < 32) {
      // AddError takes null-terminated text. The length of one is what makes AddParseError show
      // the character's code when it starts a new finding.
      const char16_t single[2] = {*c, 0};
      AddError(single, pos, column);
    }
    if (!(*c >= 0xD800 && *c <= 0xDBFF && c[1] >= 0xDC00 && c[1] <= 0xDFFF)) ++column;
  }
}

void LJSON_ANTLR_InterfaceValidatorImpl::OnParserError(bool isExtraInput, const char16_t* text,
                                                       const LJSONParsePosition* pos) {
  LJSON_ANTLR_JSONPointerImpl::OnParserError(isExtraInput, text, pos);
  // The parser and the lexer both report a character they cannot take, at
  // the same column: the finding is made once (AddParseError drops the
  // repeat at the same column).
  if (pos) AddError(text, pos, pos->column);
}

void LJSON_ANTLR_InterfaceValidatorImpl::OnLexerError(const char16_t* text,
                                                      const LJSONParsePosition* pos) {
  LJSON_ANTLR_JSONPointerImpl::OnLexerError(text, pos);
  // AddError tests pos as well, but only after its arguments are evaluated, and pos->column is one
  // of them.
  if (pos) AddError(text, pos, pos->column);
}

bool LJSON_ANTLR_InterfaceValidatorImpl::StopRequested() {
  // Errors alone do not stop the parse; it is asked to end only once a finding has been refused.
  return results && results->overflow;
}

namespace {

// Leaves done and wellFormed to CheckTextInto, which sets them after the parse.
std::unique_ptr<LJSONValidatorResults> NewWellFormedResults(const std::u16string& path) {
  auto results = std::make_unique<LJSONValidatorResults>();
  results->path = path;
  results->wellFormedMode = true;
  results->schemaDtdRef = false;
  results->isSchema = IsSchemaFileExtension(path);
  return results;
}

void CheckTextInto(std::u16string_view text, LJSONValidatorResults& results,
                   bool checkDuplicateNames, LJSON_ANTLR_ImplBaseCallbacks* callbacks) {
  // Declared before the sink, which is given its address, so the buffer is destroyed after the
  // sink.
  LMemChunkBuffer buffer;
  LJSON_ANTLR_InterfaceValidatorImpl sink(&buffer, &results);
  sink.memberNameObserver = callbacks;
  // Must come before the parse, because the repeated names are gathered while the members are
  // read.
  if (checkDuplicateNames) sink.EnableDuplicateNameCheck();
  ParseJSONTextWithSink(text, &sink, kStrictNumbers, kWithLexerErrors);
  // Done means that the check ran, whatever it found: it is also set for a malformed text and for
  // a parse stopped by overflow.
  results.done = true;
  // The verdict rests on the error findings, not on what the parse call returns. A raw control
  // character inside a string is such an error, so it makes the text not well-formed.
  results.wellFormed = results.GetErrorCount() == 0;
  // Added after the verdict, so a repeated name does not make the text malformed. These warnings
  // follow all syntax errors in the list, whatever their lines, and count against the same limit.
  for (const auto& duplicate : sink.duplicateNames)
    results.AddWarning(u"Ambiguous property name: " + duplicate.name,
                       static_cast<int32_t>(duplicate.position.line),
                       static_cast<int32_t>(duplicate.position.column));
}

}  // namespace

std::unique_ptr<LJSONValidatorResults> CheckJSONWellFormed(
    LValidatorBase* validator, const LValidateRequest& request, bool checkDuplicateNames,
    LJSON_ANTLR_ImplBaseCallbacks* callbacks) {
  auto results = NewWellFormedResults(request.path);
  results->externalSchema = !request.externalSchema.empty();

  std::u16string text;
  // Points at the request's text or at the local one, so the request's text is not copied; null
  // means that no source has delivered yet.
  const std::u16string* input = request.text;
  if (!input && validator && validator->documentLoader) {
    std::u16string error;
    // A failure here is not reported: the error text is dropped and the file at the path is tried
    // next.
    if (validator->documentLoader->LoadDocument(request.path, text, error, true, 1000))
      input = &text;
  }
  if (!input) {
    std::uint64_t size = 0;
    std::u16string error;
    LFileDocumentLoader files;
    // The size itself is not used; the call only has to succeed before the file is loaded.
    if (GetFileSizeByPath(request.path, size) &&
        files.LoadDocument(request.path, text, error, kAnyDocument, kNoSizeLimit))
      input = &text;
  }
  // No text was parsed, so CheckTextInto is skipped and does not set done. The results carry one
  // message and, when there is a path, the reason as their general text.
  if (!input) {
    results->AddMessage(u"Error on retrieving file size.");
    // The message alone does not say why.
    if (!request.path.empty()) results->general = FileReadFailure(request.path);
    return results;
  }
  CheckTextInto(*input, *results, checkDuplicateNames, callbacks);
  return results;
}

// Loads nothing and leaves externalSchema alone; the text has to stay valid only during the call.
std::unique_ptr<LJSONValidatorResults> CheckJSONTextWellFormed(
    std::u16string_view text, const std::u16string& path, bool checkDuplicateNames,
    LJSON_ANTLR_ImplBaseCallbacks* callbacks) {
  auto results = NewWellFormedResults(path);
  CheckTextInto(text, *results, checkDuplicateNames, callbacks);
  return results;
}
