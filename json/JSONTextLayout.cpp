#include "json/JSONTextLayout.h"

namespace {

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool EndsToken(char16_t c) {
  return IsBlank(c) || c == u',' || c == u':' || c == u'}' || c == u']' || c == u'{' || c == u'[' ||
         c == u'"';
}

}  // namespace

void LJSONTextLayout::Clear() {
  source_.clear();
  spans_.clear();
  styleSample_ = -1;
  styleSampleEnd_ = -1;
  styleDepth_ = 0;
  firstColon_ = -1;
  firstColonEnd_ = -1;
  sawContainerWithChildren_ = false;
  newline_ = u"\n";
  unit_ = u"\t";
  colon_ = u": ";
  compact_ = false;
}

void LJSONTextLayout::SkipBlanks(size_t& at) const {
  while (at < source_.size() && IsBlank(source_[at])) ++at;
}

bool LJSONTextLayout::SkipToken(size_t& at) const {
  if (at >= source_.size()) return false;
  if (source_[at] == u'"') {
    for (size_t i = at + 1; i < source_.size(); ++i) {
      if (source_[i] == u'\\') {
        ++i;
      } else if (source_[i] == u'"') {
        at = i + 1;
        return true;
      }
    }
    return false;
  }
  const size_t start = at;
  while (at < source_.size() && !EndsToken(source_[at])) ++at;
  return at > start;
}

void LJSONTextLayout::InferStyle(const std::u16string& fallbackUnit) {
  const size_t lineFeed = source_.find(u'\n');
  if (lineFeed != std::u16string::npos && lineFeed > 0 && source_[lineFeed - 1] == u'\r')
    newline_ = u"\r\n";
  unit_ = fallbackUnit;
  if (styleSample_ >= 0) {
    // The indentation of the sample's first child is its depth plus one units.
    const std::u16string_view lead =
        std::u16string_view(source_).substr(styleSample_, styleSampleEnd_ - styleSample_);
    const std::u16string_view indent = lead.substr(lead.rfind(u'\n') + 1);
    const size_t levels = static_cast<size_t>(styleDepth_) + 1;
    if (!indent.empty() && indent.size() % levels == 0)
      unit_ = std::u16string(indent.substr(0, indent.size() / levels));
  } else if (sawContainerWithChildren_) {
    // Members and items follow each other on one line.
    compact_ = true;
  }
  colon_ = Between(firstColon_, firstColonEnd_, u':', 1, compact_ ? u":" : u": ");
}

std::u16string LJSONTextLayout::Open(int depth) const {
  if (compact_) return {};
  std::u16string text = newline_;
  for (int level = 0; level <= depth; ++level) text += unit_;
  return text;
}

std::u16string LJSONTextLayout::Close(int depth) const {
  if (compact_) return {};
  std::u16string text = newline_;
  for (int level = 0; level < depth; ++level) text += unit_;
  return text;
}

std::u16string LJSONTextLayout::Between(std::int32_t from, std::int32_t to, char16_t separator,
                                        int count, std::u16string otherwise) const {
  if (from < 0 || to < from || static_cast<size_t>(to) > source_.size()) return otherwise;
  int seen = 0;
  for (std::int32_t at = from; at < to; ++at) {
    const char16_t c = source_[at];
    if (separator != 0 && c == separator) {
      ++seen;
    } else if (!IsBlank(c)) {
      return otherwise;
    }
  }
  if (seen != count) return otherwise;
  return source_.substr(from, to - from);
}

std::u16string LJSONTextLayout::Separator(int depth) const {
  if (!compact_) return u"," + Open(depth);
  // A text on one line: a blank after the comma where there is one after the colon.
  return !colon_.empty() && colon_.back() == u' ' ? u", " : u",";
}
