/*
 * Turns findings into what people read, an HTML fragment and the names of their kinds, and makes
 * copies of them and lent handles to them. Both name lookups go through one range-checked table,
 * so an unknown kind yields null or an empty text instead of a read past its end.
 */
#include "foundation/LValidateResult.h"

#include <iterator>
#include <utility>

namespace {
// `label` must begin with the angle bracket that ends the opening font tag, since the code here
// stops at the quote after the colour. Only `value` is escaped.
void AppendHTMLLine(std::u16string& out, std::u16string_view colour, std::u16string_view label,
                    std::u16string_view value) {
  out += u"\n<font color=\"";
  out += colour;
  out += u'"';
  out += label;
  out += EscapeHTMLText(value);
}

// The names of each kind, in the order of the kinds.
struct ValidateResultKindNames {
  const char16_t* logName;
  std::u16string_view displayName;
};

// The position is the kind's value, so kind 2 reads the third entry; a new kind needs its entry at
// the matching place.
constexpr ValidateResultKindNames kKindNames[] = {
    {u"undefined", u""},      {u"warning", u"Warning"},     {u"error", u"Error"},
    {u"message", u"Message"}, {nullptr, u"Validation fix"}, {nullptr, u"Build structure"},
};

const ValidateResultKindNames* KindNamesOf(std::int32_t kind) {
  if (kind < 0 || kind >= static_cast<std::int32_t>(std::size(kKindNames))) return nullptr;
  return &kKindNames[kind];
}
}  // namespace

const char16_t* ValidateResultKindLogName(std::int32_t kind) {
  const ValidateResultKindNames* names = KindNamesOf(kind);
  return names ? names->logName : nullptr;
}

std::u16string_view ValidateResultKindDisplayName(std::int32_t kind, bool ruleBased) {
  if (kind == kValidateResultError && ruleBased) return u"Assertion";
  const ValidateResultKindNames* names = KindNamesOf(kind);
  return names ? names->displayName : std::u16string_view();
}

std::u16string& LValidateResult::ToHTML(std::u16string& out, std::u16string_view colour) const {
  out = description;
  if (!xpath.empty()) {
    AppendHTMLLine(out, colour, u">XPath:</font> ", xpath);
  } else {
    if (!jsonpointerInstance.empty())
      AppendHTMLLine(out, colour, u">Position:</font> ", jsonpointerInstance);
    if (!jsonpointerSchema.empty())
      AppendHTMLLine(out, colour, u">At schema definition:</font> ", jsonpointerSchema);
  }
  if (!file.empty()) AppendHTMLLine(out, colour, u">In file:</font> ", file);
  return out;
}

std::unique_ptr<LValidateResult> LValidateResult::Clone() const {
  // make_unique cannot reach the protected copy constructor. A derived class must override Clone,
  // or the copy loses its added fields.
  return std::unique_ptr<LValidateResult>(new LValidateResult(*this));
}

LValidateResultRef LValidateResultRef::Lent(const LValidateResult* result) {
  LValidateResultRef ref;
  ref.ptr_ = result;
  return ref;
}
