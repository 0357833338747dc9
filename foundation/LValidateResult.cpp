#include "foundation/LValidateResult.h"

#include <utility>

namespace {
void AppendHTMLLine(std::u16string& out, std::u16string_view colour, std::u16string_view label,
                    std::u16string_view value) {
  out += u"\n<font color=\"";
  out += colour;
  out += u'"';
  out += label;
  out += EscapeHTMLText(value);
}
}  // namespace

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
  return std::unique_ptr<LValidateResult>(new LValidateResult(*this));
}

LValidateResultRef LValidateResultRef::Owned(std::unique_ptr<LValidateResult> result) {
  LValidateResultRef ref;
  ref.ptr_ = result.get();
  ref.owned_ = std::move(result);
  return ref;
}

LValidateResultRef LValidateResultRef::Lent(LValidateResult* result) {
  LValidateResultRef ref;
  ref.ptr_ = result;
  return ref;
}

std::unique_ptr<LValidateResult> LValidateResultRef::TakeOrClone() {
  std::unique_ptr<LValidateResult> result;
  if (owned_) {
    result = std::move(owned_);
  } else if (ptr_) {
    result = ptr_->Clone();
  }
  ptr_ = nullptr;
  return result;
}
