#pragma once
// LValidateResult: one finding of a check (JSON or XML validation,
// well-formedness, signatures, conversions, schema analysis, JSON Patch).
// Engines derive their own finding classes from it; output sinks, panes and
// the console program read it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/MarkupEscape.h"  // EscapeHTMLText, for texts put into descriptions

// Kinds of findings.
enum : std::int32_t {
  kValidateResultUndefined = 0,
  kValidateResultWarning = 1,
  kValidateResultError = 2,
  kValidateResultMessage = 3,
  kValidateResultValidationFix = 4,   // a finding that carries a suggested fix
  kValidateResultBuildStructure = 5,  // a note on how the document was built
};

// The kind's name in result logs: "undefined", "warning", "error" or
// "message"; null for fixes, build-structure notes and unknown kinds, which
// logs give no type of their own.
const char16_t* ValidateResultKindLogName(std::int32_t kind);

// The kind as the report grid shows it ("Warning", "Error", "Message",
// "Validation fix", "Build structure"); an error of a rule-based check is an
// "Assertion". Empty for undefined and unknown kinds.
std::u16string_view ValidateResultKindDisplayName(std::int32_t kind, bool ruleBased);

class LValidateResult {
public:
  LValidateResult() = default;
  LValidateResult& operator=(const LValidateResult&) = delete;
  virtual ~LValidateResult() = default;

  // True for findings that carry a JSON Patch operation of a validation fix;
  // the fix-carrying finding class overrides it.
  virtual bool IsFixPatch() const { return false; }
  bool HasFixPatch() const { return IsFixPatch(); }

  // Sets `out` to the description followed by a line for the XPath (or else
  // the instance and schema pointers) and one for the file, each label in a
  // <font> element of `colour` ("#rrggbb"). The description is markup already;
  // the other values are plain texts and are HTML-escaped. Returns `out`.
  virtual std::u16string& ToHTML(std::u16string& out, std::u16string_view colour) const;

  // A new finding with every field copied (the context value unchanged).
  virtual std::unique_ptr<LValidateResult> Clone() const;

  // Copies the text into the description; null empties it.
  void SetDescription(const char16_t* text) { description = text ? text : u""; }
  void SetDescription(std::u16string_view text) { description = text; }

  std::uint32_t line = 0;    // 0: none
  std::uint32_t column = 0;  // character position; 0: none
  std::u16string file;       // the file the finding refers to; empty: none
  std::int32_t kind = kValidateResultUndefined;
  // UTF-16 code units of the token at line and column; 0: not known.
  std::int32_t length = 0;
  std::u16string xpath;                // XPath of the XML node concerned
  std::u16string jsonpointerInstance;  // JSON Pointer of the instance value concerned
  std::u16string jsonpointerSchema;    // JSON Pointer of the schema location that produced it
  // Set by the producing validator for its own use; carried and copied, never
  // interpreted or freed by the record.
  void* context = nullptr;
  // Number of the schema-validation step that produced the finding; 0 otherwise.
  std::uint64_t validationStep = 0;
  // Text of the source line, filled in from the result set just before display.
  std::u16string sourceLine;
  std::u16string description;  // the message, HTML for JSON Schema findings

protected:
  // For Clone of this class and of derived classes.
  LValidateResult(const LValidateResult&) = default;
};

// A finding handed out by LValidateResults::GetAt: lent by the set, whose it
// stays. It is valid as long as the set lives; whoever keeps it longer keeps
// the shared set with it.
class LValidateResultRef {
public:
  LValidateResultRef() = default;
  static LValidateResultRef Lent(const LValidateResult* result);

  const LValidateResult* get() const { return ptr_; }
  const LValidateResult* operator->() const { return ptr_; }
  const LValidateResult& operator*() const { return *ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

private:
  const LValidateResult* ptr_ = nullptr;
};
