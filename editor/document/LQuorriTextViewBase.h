#pragma once
// What the document needs of its text view beyond the view interface: the
// lexer mode, the content detection, and the editing component for the
// caret and finding positions of its background jobs.

#include <cstdint>
#include <memory>

#include "editor/document/LQuorriView.h"
#include "foundation/LValidateResult.h"

class LEditingComponent;
class LStyledTextReader;

// The indicators of reference ranges and their text (the references the
// schema analysis found, and those under the mouse).
inline constexpr int kIndicatorReference = 9;
inline constexpr int kIndicatorReferenceText = 10;

// The lexer modes of the text view.
inline constexpr int kSyntaxXML = 0;
inline constexpr int kSyntaxJSON = 1;
inline constexpr int kSyntaxYAML = 2;

// The switches of SetupLexer by name.
inline constexpr bool kColourise = true;
inline constexpr bool kNoColourise = false;
inline constexpr bool kForceLexer = true;  // set up again also when the mode is the same
inline constexpr bool kUnlessChanged = false;

class LQuorriTextViewBase : public LQuorriView {
public:
  using LQuorriView::LQuorriView;

  // `syntax` one of the modes above.
  virtual void SetupLexer(int syntax, bool colourise, bool force) = 0;
  // Decides the mode from the document's name or the text, applies it and
  // returns it.
  virtual int DetectSyntax(bool colourise) = 0;
  // Null until the view's window was created.
  virtual LEditingComponent* EditingComponent() = 0;
  // The component's bytes with their lexer styles; null without a window.
  virtual const LStyledTextReader* StyledText() { return nullptr; }

  // The marks of validation findings: underline, margin mark and annotation
  // by the finding's kind over the bytes [start, end]; the view owns the
  // finding. Without marks of its own a view ignores them.
  virtual void ClearValidationMarks(int /*indicator*/) {}
  virtual void AddValidationMark(std::int64_t /*start*/, std::int64_t /*end*/,
                                 std::unique_ptr<LValidateResult> /*finding*/) {}
  // Line markers of the margin (0-based lines): the debugger's steps and breakpoints.
  virtual void DeleteAllMarkers(int /*marker*/) {}
  virtual void AddMarker(std::int64_t /*line*/, int /*marker*/) {}
};
