#include "json/JSONNode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "foundation/TextFormat.h"
#include "json/JSONNodeBlocks.h"
#include "json/JSONValueEquality.h"

// A big tree is mostly value nodes: their size is most of its memory.
static_assert(sizeof(void*) != 8 || (sizeof(LJSONNodeObject) == 48 && sizeof(LJSONNodeValue) == 56),
              "a node's fields no longer pack");

void LJSONNode::SetName(const char16_t* text) {
  name = text ? text : u"";
  if (parent) parent->ForgetMemberIndex();
}

void LJSONNode::AssignValueSubtype(int subtype) {
  valueSubtype = subtype > kJSONValueArray ? kJSONValueNotSet : subtype;
}

std::u16string LJSONNode::GetTypeLetter() {
  switch (valueSubtype) {
    case kJSONValueString:
      return u"T";
    case kJSONValueInteger:
    case kJSONValueDouble:
      return u"#";
    case kJSONValueBoolean:
      return u"B";
    case kJSONValueNull:
      return u"0";
    default:
      return u"";
  }
}

std::u16string LJSONNode::GetTypeChoiceLetter(int choice) {
  switch (choice) {
    case 0:
      return u"T";
    case 1:
      return u"#";
    case 2:
      return u"B";
    case 3:
      return u"0";
    default:
      return u"";
  }
}

int LJSONNode::TypeChoiceToSubtype(int choice) {
  switch (choice) {
    case 0:
      return kJSONValueString;
    case 1:
      return kJSONValueInteger;
    case 2:
      return kJSONValueBoolean;
    case 3:
      return kJSONValueNull;
    default:
      return kJSONValueNotSet;
  }
}

int LJSONNode::SetSubtypeFromChoice(int choice) {
  valueSubtype = TypeChoiceToSubtype(choice);
  return valueSubtype;
}

LJSONNode::~LJSONNode() {
  if (hasExtras_) DropExtras();
  // Children are deleted without recursion, so any depth is safe, and without
  // allocating, so a tree can be freed while a lack of memory unwinds the
  // work that built it. The walk goes down through the last child, taken from
  // its parent's list, and back up through the parent link set on the way
  // down; each node is deleted once its list is empty, so its own destructor
  // finds nothing to do.
  LJSONNode* node = this;
  while (true) {
    if (!node->children.empty()) {
      LJSONNode* child = node->children.back();
      node->children.pop_back();
      if (!child) continue;
      child->parent = node;
      node = child;
      continue;
    }
    if (node == this) break;
    LJSONNode* above = node->parent;
    delete node;
    node = above;
  }
}

void LJSONNode::operator delete(LJSONNode* node, std::destroying_delete_t) {
  const bool inBlock = node->inBlock_;
  const size_t bytes = node->kind == kJSONNodeKindValue      ? sizeof(LJSONNodeValue)
                       : node->kind == kJSONNodeKindDocument ? sizeof(LJSONNodeDoc)
                                                             : sizeof(LJSONNodeObject);
  node->~LJSONNode();
  if (inBlock) {
    LJSONNodeBlocks::Release(node, bytes);
  } else {
    ::operator delete(node);
  }
}

void LJSONNode::AddChild(LJSONNode* node) {
  if (!node) return;
  node->positionHint_ = static_cast<uint32_t>(children.size());
  children.push_back(node);
}

void LJSONNode::InsertChildAt(LJSONNode* node, size_t position) {
  if (!node) return;
  ForgetMemberIndex();
  if (position >= children.size()) {
    AddChild(node);
  } else {
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(position), node);
    NoteChildPositions(position);
  }
}

void LJSONNode::NoteChildPositions(size_t first) {
  for (size_t i = first; i < children.size(); ++i)
    if (children[i]) children[i]->positionHint_ = static_cast<uint32_t>(i);
}

namespace {

// Below this many children a scan is as fast as any index.
constexpr size_t kMemberIndexMinChildren = 32;

std::u16string DecodedName(const LJSONNode* node) {
  if (node->name.find(u'\\') == std::u16string::npos) return node->name;
  return DecodeJSONStringText(node->name);
}

bool DecodedNameIs(const LJSONNode* node, std::u16string_view text) {
  if (node->name == text) return true;
  if (node->name.find(u'\\') == std::u16string::npos) return false;
  return DecodeJSONStringText(node->name) == text;
}

}  // namespace

void LJSONNode::RemoveChild(LJSONNode* node) {
  const int64_t found = IndexOfChild(node);
  if (found < 0) return;
  const auto position = static_cast<size_t>(found);
  Extras* extras = FindExtras();
  MemberIndex* index = extras ? extras->memberIndex.get() : nullptr;
  if (index && position < index->indexed) {
    if (index->repeatedNames) {
      ForgetMemberIndex();
    } else {
      index->firstChild.erase(DecodedName(node));
      --index->indexed;
    }
  }
  children.erase(children.begin() + static_cast<std::ptrdiff_t>(position));
  // Only array items are looked up by position; renumbering the members
  // behind every removal would make emptying a big object quadratic.
  if (kind == kJSONNodeKindArray) NoteChildPositions(position);
}

LJSONNode* LJSONNode::FindMemberByDecodedName(std::u16string_view text) {
  if (children.size() < kMemberIndexMinChildren) {
    for (LJSONNode* child : children) {
      if (child && DecodedNameIs(child, text)) return child;
    }
    return nullptr;
  }
  std::unique_ptr<MemberIndex>& held = EnsureExtras().memberIndex;
  if (!held || held->indexed > children.size()) held = std::make_unique<MemberIndex>();
  MemberIndex& index = *held;
  // Children appended since the last lookup join the index.
  for (; index.indexed < children.size(); ++index.indexed) {
    if (LJSONNode* child = children[index.indexed]) {
      if (!index.firstChild.emplace(DecodedName(child), child).second) index.repeatedNames = true;
    }
  }
  const auto found = index.firstChild.find(std::u16string(text));
  if (found == index.firstChild.end()) return nullptr;
  LJSONNode* child = found->second;
  if (child->parent == this && DecodedNameIs(child, text)) return child;
  // The children changed behind the index: start it afresh.
  held.reset();
  return FindMemberByDecodedName(text);
}

LJSONNode* LJSONNode::FindChildByName(std::u16string_view text) const {
  for (LJSONNode* child : children) {
    if (child && child->name == text) return child;
  }
  return nullptr;
}

namespace {

// A bare copy of one node: kind, name, and for values subtype and text.
LJSONNode* CopyOneNode(const LJSONNode& source) {
  LJSONNode* copy = CreateJSONNode(source.kind).release();
  if (!copy) return nullptr;
  copy->name = source.name;
  copy->textLine = source.textLine;
  copy->textColumn = source.textColumn;
  if (source.kind == kJSONNodeKindValue) {
    copy->valueSubtype = source.valueSubtype;
    static_cast<LJSONNodeValue*>(copy)->valueText =
        static_cast<const LJSONNodeValue&>(source).valueText;
  }
  return copy;
}

}  // namespace

std::unique_ptr<LJSONNode> LJSONNode::DeepCopy() const {
  std::unique_ptr<LJSONNode> root(CopyOneNode(*this));
  if (!root) return nullptr;
  // A work list instead of recursion, so deep trees are safe. Each
  // entry pairs a source node with its finished copy, whose children are still
  // to be made; children are appended in document order.
  std::vector<std::pair<const LJSONNode*, LJSONNode*>> work;
  work.emplace_back(this, root.get());
  while (!work.empty()) {
    auto [source, copy] = work.back();
    work.pop_back();
    copy->children.reserve(source->children.size());
    for (const LJSONNode* child : source->children) {
      if (!child) continue;
      LJSONNode* childCopy = CopyOneNode(*child);
      if (!childCopy) continue;  // a child that cannot be copied is skipped
      childCopy->parent = copy;
      copy->AddChild(childCopy);
      if (!child->children.empty()) work.emplace_back(child, childCopy);
    }
  }
  return root;
}

void LJSONNode::AttachBox(LGridBoxDataAccessorEvents* box) {
  if (box || hasExtras_) EnsureExtras().attachedBox = box;
}

void LJSONNodeValue::SetValueText(const char16_t* text) {
  valueText = text ? text : u"";
  if (LGridBoxDataAccessorEvents* box = AttachedBox()) box->OnDataChanged();
}

void LJSONNodeValue::SetValueText(std::u16string text) {
  valueText = std::move(text);
  if (LGridBoxDataAccessorEvents* box = AttachedBox()) box->OnDataChanged();
}

namespace {

// Narrows a number text to ASCII; false when any other character occurs.
bool NumberToAscii(std::u16string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c > 0x7F) return false;
    out.push_back(static_cast<char>(c));
  }
  return true;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool LJSONNodeValue::GetInt64(int64_t& value) const {
  std::string ascii;
  if (valueText.empty() || !NumberToAscii(valueText, ascii)) return false;
  const char* first = ascii.data();
  const char* last = first + ascii.size();
  bool negative = false;
  if (*first == '+' || *first == '-') {
    negative = *first == '-';
    ++first;
  }
  if (first == last || !std::all_of(first, last, IsDigit)) return false;
  // std::from_chars takes the minus sign but not the plus sign; keep the sign
  // with the digits so that the most negative value reads exactly.
  int64_t parsed = 0;
  const char* digits = negative ? first - 1 : first;
  auto res = std::from_chars(digits, last, parsed);
  if (res.ec == std::errc::result_out_of_range) {
    parsed = negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  } else if (res.ec != std::errc() || res.ptr != last) {
    return false;
  }
  value = parsed;
  return true;
}

bool LJSONNodeValue::GetDouble(double& value) const {
  std::string ascii;
  if (valueText.empty() || !NumberToAscii(valueText, ascii)) return false;
  // Only plain decimal notation: sign, digits, optional fraction, optional
  // exponent (no "inf", "nan" or hexadecimal forms).
  size_t i = 0;
  const size_t n = ascii.size();
  bool negative = false;
  if (ascii[i] == '+' || ascii[i] == '-') negative = ascii[i++] == '-';
  size_t intDigits = 0, fracDigits = 0;
  while (i < n && IsDigit(ascii[i])) ++i, ++intDigits;
  if (i < n && ascii[i] == '.') {
    ++i;
    while (i < n && IsDigit(ascii[i])) ++i, ++fracDigits;
  }
  if (intDigits + fracDigits == 0) return false;
  if (i < n && (ascii[i] == 'e' || ascii[i] == 'E')) {
    ++i;
    if (i < n && (ascii[i] == '+' || ascii[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < n && IsDigit(ascii[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != n) return false;
  const char* first = ascii.data() + (ascii[0] == '+' ? 1 : 0);
  double parsed = 0;
  auto res = std::from_chars(first, ascii.data() + n, parsed);
  if (res.ec == std::errc::result_out_of_range) {
    // Like strtod: overflow gives infinity, underflow zero, both still read.
    // The decimal magnitude tells which: significant digits before the point
    // (or minus the zeros after it) plus the exponent.
    long magnitude = 0;
    size_t k = ascii[0] == '+' || ascii[0] == '-' ? 1 : 0;
    while (k < n && ascii[k] == '0') ++k;
    while (k < n && IsDigit(ascii[k])) ++k, ++magnitude;
    if (magnitude == 0 && k < n && ascii[k] == '.') {
      ++k;
      while (k < n && ascii[k] == '0') ++k, --magnitude;
    }
    size_t e = ascii.find_first_of("eE");
    if (e != std::string::npos) {
      long exponent = 0;
      size_t j = e + 1;
      bool expNegative = j < n && ascii[j] == '-';
      if (j < n && (ascii[j] == '-' || ascii[j] == '+')) ++j;
      for (; j < n && exponent < 100000; ++j) exponent = exponent * 10 + (ascii[j] - '0');
      magnitude += expNegative ? -exponent : exponent;
    }
    parsed = magnitude > 0 ? HUGE_VAL : 0.0;
    if (negative) parsed = -parsed;
  } else if (res.ec != std::errc()) {
    return false;
  }
  value = parsed;
  return true;
}

std::unique_ptr<LJSONNode> CreateJSONNode(int kind) {
  switch (kind) {
    case kJSONNodeKindDocument:
      return std::unique_ptr<LJSONNode>(new (std::nothrow) LJSONNodeDoc);
    case kJSONNodeKindObject:
      return std::unique_ptr<LJSONNode>(new (std::nothrow) LJSONNodeObject);
    case kJSONNodeKindArray:
      return std::unique_ptr<LJSONNode>(new (std::nothrow) LJSONNodeArray);
    case kJSONNodeKindValue:
      return std::unique_ptr<LJSONNode>(new (std::nothrow) LJSONNodeValue);
    default:
      return nullptr;
  }
}

std::unique_ptr<LJSONNodeValue> CreateJSONValueNode(int subtype, const char16_t* name) {
  std::unique_ptr<LJSONNodeValue> node(new (std::nothrow) LJSONNodeValue);
  if (!node) return nullptr;
  node->valueSubtype = subtype;
  if (name) node->name = name;
  return node;
}

bool GetJSONStringValue(const LJSONNode* node, std::u16string& text) {
  if (!node || node->kind != kJSONNodeKindValue || node->valueSubtype != kJSONValueString)
    return false;
  text = static_cast<const LJSONNodeValue*>(node)->valueText;
  return true;
}

int32_t LJSONNode::TextLength() const {
  const auto units = [](size_t size) {
    return static_cast<int32_t>(std::min<size_t>(size, INT32_MAX - 2));
  };
  if (parent && parent->kind == kJSONNodeKindObject) return units(name.size()) + 2;
  if (kind != kJSONNodeKindValue) return 1;
  const auto& text = static_cast<const LJSONNodeValue*>(this)->valueText;
  return units(text.size()) + (valueSubtype == kJSONValueString ? 2 : 0);
}

int64_t LJSONNode::IndexOfChild(const LJSONNode* child) const {
  if (!child) return -1;
  const size_t hint = child->positionHint_;
  if (hint < children.size() && children[hint] == child) return static_cast<int64_t>(hint);
  const auto it = std::find(children.begin(), children.end(), child);
  return it == children.end() ? -1 : it - children.begin();
}

void LJSONNode::GetParentPointer(std::u16string& pointer) const {
  if (parent) BuildJSONPointer(parent, pointer);
}

void BuildJSONPointer(const LJSONNode* node, std::u16string& pointer) {
  // The nodes that give a segment are gathered innermost first, then their
  // segments written outermost first into the one text.
  std::vector<const LJSONNode*> steps;
  for (const LJSONNode* n = node; n; n = n->parent) {
    const LJSONNode* p = n->parent;
    if (p && (p->kind == kJSONNodeKindArray ||
              (n->kind != kJSONNodeKindDocument && p->kind != kJSONNodeKindDocument)))
      steps.push_back(n);
  }
  pointer.clear();
  char digits[24];
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    const LJSONNode* n = *it;
    pointer += u'/';
    if (n->parent->kind != kJSONNodeKindArray) {
      pointer += n->name;
      continue;
    }
    const auto written = std::to_chars(digits, digits + sizeof digits, n->parent->IndexOfChild(n));
    for (const char* c = digits; c != written.ptr; ++c) pointer += static_cast<char16_t>(*c);
  }
}
