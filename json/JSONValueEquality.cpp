/*
 * Reduces JSON values to canonical text, so that equality becomes a plain string comparison.
 * Strings are decoded and numbers normalized to digits and a power of ten, and each value becomes
 * an entry made of its pointer, type name and text. For a tree, one entry is made per node, and
 * the entries are sorted and joined, which makes member order irrelevant while array order still
 * counts through the indexes in the pointers.
 */
#include "json/JSONValueEquality.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "foundation/JSONEscape.h"
#include "json/JSONNode.h"
#include "json/JSONParseLevel.h"

namespace {

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// Adds `delta` to a decimal magnitude held as digits (most significant
// first). The caller guarantees that the magnitude stays positive.
std::u16string AddToDecimal(std::u16string digits, int64_t delta) {
  bool subtract = delta < 0;
  // Negating in unsigned arithmetic keeps the smallest int64_t from overflowing.
  uint64_t amount = subtract ? 0 - static_cast<uint64_t>(delta) : static_cast<uint64_t>(delta);
  int64_t carry = 0;
  for (size_t i = digits.size(); i-- > 0;) {
    int64_t d = digits[i] - u'0';
    int64_t step = static_cast<int64_t>(amount % 10) + carry;
    amount /= 10;
    if (subtract) {
      d -= step;
      carry = d < 0 ? 1 : 0;
      if (d < 0) d += 10;
    } else {
      d += step;
      carry = d / 10;
      d %= 10;
    }
    digits[i] = static_cast<char16_t>(u'0' + d);
    // Higher digits cannot change once nothing is left to add or carry. Subtracting 1 from 1000
    // borrows through every digit and leaves 0999, which the end of the function trims to 999.
    if (amount == 0 && carry == 0) break;
  }
  // The delta had more digits than the number, or a carry ran off the front: 5 + 123 leaves 8 with
  // 12 still to place, giving 128.
  if (!subtract && (carry != 0 || amount != 0)) {
    std::u16string head;
    uint64_t rest = amount + static_cast<uint64_t>(carry);
    while (rest) {
      head.insert(head.begin(), static_cast<char16_t>(u'0' + rest % 10));
      rest /= 10;
    }
    digits = head + digits;
  }
  size_t lead = digits.find_first_not_of(u'0');
  return lead == std::u16string::npos ? u"0" : digits.substr(lead);
}

std::u16string SignedToText(int64_t value) {
  std::u16string text;
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // The loop body runs at least once so that zero yields "0" and not an empty text.
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) text.insert(text.begin(), u'-');
  return text;
}

// The length in front lets the text hold any character, separators included, without blurring
// where it ends: a|b becomes 3:a|b.
void AppendLengthPrefixed(std::u16string& out, std::u16string_view text) {
  out += SignedToText(static_cast<int64_t>(text.size()));
  out += u':';
  out += text;
}

// The kind of a document node in canonical entries, after the value kinds.
constexpr int kCanonicalDocumentKind = kJSONValueArray + 1;

// The result may point into `scratch`, so the caller must keep that string alive and unchanged
// while using it.
std::u16string_view KindTypeName(int kind, std::u16string& scratch) {
  switch (kind) {
    case kJSONValueString:
      return u"string";
    case kJSONValueInteger:
    case kJSONValueDouble:
      return u"number";
    case kJSONValueBoolean:
      return u"boolean";
    case kJSONValueNull:
      return u"null";
    case kJSONValueObject:
      return u"object";
    case kJSONValueArray:
      return u"array";
    case kCanonicalDocumentKind:
      return u"document";
    default:
      scratch = u"kind" + SignedToText(kind);
      return scratch;
  }
}

// The value kind of a tree node in the numbering of AppendCanonicalJSONEntry.
int NodeValueKind(const LJSONNode* node) {
  switch (node->kind) {
    case kJSONNodeKindDocument:
      return kCanonicalDocumentKind;
    case kJSONNodeKindObject:
      return kJSONValueObject;
    case kJSONNodeKindArray:
      return kJSONValueArray;
    case kJSONNodeKindValue:
      if (node->valueSubtype >= kJSONValueString && node->valueSubtype <= kJSONValueNull)
        return node->valueSubtype;
      // An unexpected subtype, like an unexpected node kind below, is kept as a shifted number
      // instead of being rejected, so such nodes still get an entry.
      return 100 + node->valueSubtype;
    default:
      return 200 + node->kind;
  }
}

}  // namespace

void AppendCanonicalPointerToken(std::u16string& pointer, std::u16string_view token) {
  // The slash is written even for an empty token, so a member named "" gets the pointer "/" while
  // the root keeps the empty one.
  pointer += u'/';
  AppendEscapedJSONPointerToken(pointer, token);
}

std::u16string DecodeJSONStringText(std::u16string_view escaped) {
  std::u16string text(escaped);
  if (text.find(u'\\') == std::u16string::npos) return text;
  int decoded = 0;
  UnescapeJSONString(text, decoded);
  return text;
}

bool JSONStringTextsEqual(std::u16string_view a, std::u16string_view b) {
  if (a == b) return true;
  if (a.find(u'\\') == std::u16string_view::npos && b.find(u'\\') == std::u16string_view::npos)
    return false;
  return DecodeJSONStringText(a) == DecodeJSONStringText(b);
}

// Writes the sign, the digits without leading or trailing zeros, "e" and a power of ten. For
// -12.50e3 the digits 1250 lose one zero, the shift is 1 - 2 = -1 and the power 3 - 1 = 2, giving
// -125e2. Leading zeros and a missing integer or fraction part are accepted; on false `out` is
// untouched.
bool MakeCanonicalJSONNumber(std::u16string_view text, std::u16string& out) {
  size_t i = 0;
  const size_t n = text.size();
  bool negative = false;
  if (i < n && text[i] == u'-') {
    negative = true;
    ++i;
  }
  std::u16string digits;
  int64_t fracDigits = 0;
  size_t intStart = i;
  while (i < n && IsDigit(text[i])) digits += text[i++];
  bool hasInt = i > intStart;
  bool hasFrac = false;
  if (i < n && text[i] == u'.') {
    ++i;
    size_t fracStart = i;
    while (i < n && IsDigit(text[i])) digits += text[i++];
    fracDigits = static_cast<int64_t>(i - fracStart);
    hasFrac = fracDigits > 0;
  }
  if (!hasInt && !hasFrac) return false;
  bool expNegative = false;
  std::u16string expDigits;
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) expNegative = text[i++] == u'-';
    while (i < n && IsDigit(text[i])) expDigits += text[i++];
    if (expDigits.empty()) return false;
  }
  if (i != n) return false;

  size_t lead = digits.find_first_not_of(u'0');
  // Zero drops its sign and exponent, so -0.0e5 and 0 are equal. This comes after the syntax
  // checks, so a malformed exponent still fails.
  if (lead == std::u16string::npos) {
    out = u"0";
    return true;
  }
  digits.erase(0, lead);
  size_t last = digits.find_last_not_of(u'0');
  int64_t trailing = static_cast<int64_t>(digits.size() - 1 - last);
  digits.erase(last + 1);
  // value = digits * 10^(exponent - fracDigits + trailing)
  int64_t shift = trailing - fracDigits;

  size_t expLead = expDigits.find_first_not_of(u'0');
  expDigits = expLead == std::u16string::npos ? u"" : expDigits.substr(expLead);
  std::u16string power;
  // Seventeen digits stay below 10^17, which leaves ample room in int64_t to add the shift.
  if (expDigits.size() <= 17) {
    int64_t exponent = 0;
    for (char16_t c : expDigits) exponent = exponent * 10 + (c - u'0');
    power = SignedToText((expNegative ? -exponent : exponent) + shift);
  } else {
    // An exponent beyond 10^17 outweighs any shift a text can hold, so the
    // sign of the result is the exponent's own.
    power = AddToDecimal(expDigits, expNegative ? -shift : shift);
    if (expNegative) power.insert(power.begin(), u'-');
  }
  out.clear();
  if (negative) out += u'-';
  out += digits;
  out += u'e';
  out += power;
  return true;
}

bool JSONNumberTextsEqual(std::u16string_view a, std::u16string_view b) {
  std::u16string ca, cb;
  bool okA = MakeCanonicalJSONNumber(a, ca);
  bool okB = MakeCanonicalJSONNumber(b, cb);
  if (okA != okB) return false;
  // Two texts that are both not numbers are equal only when they match character for character.
  return okA ? ca == cb : a == b;
}

// The string x at /a gives 2:/a|string|1:x.
void AppendCanonicalJSONEntry(std::u16string& out, std::u16string_view pointer, int kind,
                              std::u16string_view text) {
  AppendLengthPrefixed(out, pointer);
  out += u'|';
  AppendCanonicalJSONValue(out, kind, text);
}

void AppendCanonicalJSONValue(std::u16string& out, int kind, std::u16string_view text) {
  std::u16string scratch;
  out += KindTypeName(kind, scratch);
  out += u'|';
  switch (kind) {
    case kJSONValueString:
      AppendLengthPrefixed(out, DecodeJSONStringText(text));
      break;
    case kJSONValueInteger:
    case kJSONValueDouble: {
      std::u16string number;
      if (MakeCanonicalJSONNumber(text, number)) {
        AppendLengthPrefixed(out, number);
      } else {
        // Not a number text: kept apart from every real number by the "#".
        AppendLengthPrefixed(out, u"#" + std::u16string(text));
      }
      break;
    }
    case kJSONValueObject:
    case kJSONValueArray:
    case kCanonicalDocumentKind:
      // A container adds only its type; its children have entries of their own. This still tells
      // an empty object from an empty array or an absent member.
      AppendLengthPrefixed(out, u"");
      break;
    default:
      AppendLengthPrefixed(out, text);
      break;
  }
}

std::u16string JoinCanonicalJSONEntries(std::vector<std::u16string>& entries) {
  // Reorders the caller's vector. The order follows the entry text, which begins with the
  // pointer's length, and not the document; it only has to be the same for equal sets of entries.
  // Duplicates stay.
  std::sort(entries.begin(), entries.end());
  size_t total = 0;
  for (const auto& e : entries) total += e.size();
  std::u16string joined;
  joined.reserve(total);
  for (const auto& e : entries) joined += e;
  return joined;
}

// A null node gives an empty text, while any other gives at least its own entry. Pointers start at
// the given node, so a subtree compares equal wherever it stands. An object {"a":[1]} yields
// 0:|object|0:, 2:/a|array|0: and 4:/a/0|number|3:1e0.
std::u16string MakeCanonicalJSONNodeText(const LJSONNode* node) {
  if (!node) return u"";
  std::vector<std::u16string> entries;
  // A work list of (node, pointer) instead of recursion, so any depth is safe.
  std::vector<std::pair<const LJSONNode*, std::u16string>> work;
  work.emplace_back(node, u"");
  while (!work.empty()) {
    // The item is moved out before the pop destroys it, and before new children can make the
    // vector reallocate.
    auto [current, pointer] = std::move(work.back());
    work.pop_back();
    std::u16string entry;
    std::u16string_view text;
    if (current->kind == kJSONNodeKindValue)
      text = static_cast<const LJSONNodeValue*>(current)->valueText;
    AppendCanonicalJSONEntry(entry, pointer, NodeValueKind(current), text);
    entries.push_back(std::move(entry));
    size_t index = 0;
    for (const LJSONNode* child : current->children) {
      // A null child is skipped without using up an index, so the elements after it are numbered
      // as if it were absent.
      if (!child) continue;
      std::u16string childPointer = pointer;
      if (current->kind == kJSONNodeKindObject) {
        AppendCanonicalPointerToken(childPointer, DecodeJSONStringText(child->name));
      } else {
        AppendCanonicalPointerToken(childPointer, SignedToText(static_cast<int64_t>(index)));
      }
      ++index;
      work.emplace_back(child, std::move(childPointer));
    }
  }
  return JoinCanonicalJSONEntries(entries);
}
