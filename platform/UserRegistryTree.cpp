/*
 * Holds a registry as a tree of nodes and converts it to and from a line-based text. Names are
 * matched in folded form: FoldRegistryName uppercases each code unit, and child lookup depends on
 * children staying sorted by that form, which ChildForName maintains. Writing walks the tree depth
 * first and escapes names and texts on the way; reading rebuilds the tree through ChildForName and
 * SetValue, so loaded data gets the same folding and order. FindChild, FindValue and the two
 * removals expect a name the caller has already folded, while Find, ChildForName and SetValue fold
 * it themselves.
 */
#include "platform/UserRegistryTree.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <charconv>

namespace platform {

namespace {

constexpr std::string_view kHeader = "tesloom-user-registry 1";

// The C.UTF-8 locale gives the C library's case mapping for all of Unicode
// without depending on the process locale; without it ASCII mapping is used.
locale_t CaseLocale() {
  // Initialised once, on the first call. If newlocale fails, the null result is kept for the rest
  // of the process, and UpperUnit then leaves units from 0x80 up unchanged.
  static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

char16_t UpperUnit(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  // Half of a surrogate pair has no case mapping of its own, so characters beyond U+FFFF are
  // compared exactly.
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const locale_t locale = CaseLocale();
  if (locale == static_cast<locale_t>(0)) return c;
  const wint_t upper = ::towupper_l(static_cast<wint_t>(c), locale);
  // One unit always yields one unit, so folding keeps the length of a name; U+00E9 becomes U+00C9.
  return upper <= 0xFFFF ? static_cast<char16_t>(upper) : c;
}

const char kHex[] = "0123456789ABCDEF";

// Tabs and line breaks are escaped, so the separators of the text form cannot occur inside a name
// or text: a tab becomes "%0009" and '%' becomes "%0025". A backslash is written as it is, so key
// names must not contain one; it would be read back as a step to a nested key.
void AppendEscaped(std::string& out, std::u16string_view text) {
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F && c != u'%') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reverses AppendEscaped and also takes lower-case digits. On false, `out` may hold the part
// decoded so far.
bool Unescape(std::string_view text, std::u16string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '%') {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
        return false;
      out += static_cast<char16_t>(c);
      continue;
    }
    // An escape needs five characters from i on, the '%' and its digits; "%004" leaves four and
    // fails.
    if (text.size() - i < 5) return false;
    unsigned unit = 0;
    for (std::size_t k = 1; k <= 4; ++k) {
      const int d = HexDigit(text[i + k]);
      if (d < 0) return false;
      unit = unit * 16 + static_cast<unsigned>(d);
    }
    out += static_cast<char16_t>(unit);
    // Skips the digits, and the loop's own step passes the '%': after "%0041" at 0, i goes on at
    // 5.
    i += 4;
  }
  return true;
}

const char* TypeWord(RegistryValueType type) {
  switch (type) {
    case RegistryValueType::DWord:
      return "dword";
    case RegistryValueType::String:
      return "sz";
    case RegistryValueType::ExpandString:
      return "expand_sz";
    case RegistryValueType::Binary:
      return "binary";
  }
  // A type without a case above is written as "sz", and AppendValues adds no data for it. A new
  // type therefore needs a case in both, and in TypeFromWord and ParseValueData.
  return "sz";
}

bool TypeFromWord(std::string_view word, RegistryValueType& type) {
  if (word == "dword")
    type = RegistryValueType::DWord;
  else if (word == "sz")
    type = RegistryValueType::String;
  else if (word == "expand_sz")
    type = RegistryValueType::ExpandString;
  else if (word == "binary")
    type = RegistryValueType::Binary;
  else
    return false;
  return true;
}

void AppendValues(const UserRegistry::Node& node, std::string& out) {
  for (const auto& v : node.values) {
    out += TypeWord(v.value.type);
    out += '\t';
    AppendEscaped(out, v.name);
    out += '\t';
    switch (v.value.type) {
      case RegistryValueType::DWord:
        out += std::to_string(v.value.number);
        break;
      case RegistryValueType::String:
      case RegistryValueType::ExpandString:
        AppendEscaped(out, v.value.text);
        break;
      case RegistryValueType::Binary:
        for (unsigned char b : v.value.bytes) {
          out += kHex[b >> 4];
          out += kHex[b & 0xF];
        }
        break;
    }
    out += '\n';
  }
}

// Every key gets its own line, also one without values, so that empty keys
// survive a round trip.
void AppendChildren(const UserRegistry::Node& node, std::string& path, std::string& out) {
  // `path` is one buffer shared by the whole recursion. Each child appends its name and the length
  // is cut back afterwards: with "a" on entry, child "b" makes it "a\b", and the resize returns it
  // to "a" for the next sibling.
  const std::size_t pathLength = path.size();
  for (const auto& child : node.children) {
    if (!path.empty()) path += '\\';
    AppendEscaped(path, child->name);
    out += '[';
    out += path;
    out += "]\n";
    AppendValues(*child, out);
    AppendChildren(*child, path, out);
    path.resize(pathLength);
  }
}

bool ParseValueData(RegistryValueType type, std::string_view data, RegistryValue& value) {
  value = RegistryValue{};
  value.type = type;
  switch (type) {
    case RegistryValueType::DWord: {
      if (data.empty()) return false;
      // from_chars accepts no leading blanks or plus sign. The end check refuses trailing
      // characters, as in "12x", and a number too large for the field is reported through `ec`.
      const auto [end, ec] = std::from_chars(data.data(), data.data() + data.size(), value.number);
      return ec == std::errc() && end == data.data() + data.size();
    }
    case RegistryValueType::String:
    case RegistryValueType::ExpandString:
      return Unescape(data, value.text);
    case RegistryValueType::Binary:
      // Two digits make a byte, so "0A" gives 10 and an odd count is refused. Checking this first
      // also keeps data[i + 1] within the text. Empty data is a valid value of no bytes.
      if (data.size() % 2 != 0) return false;
      for (std::size_t i = 0; i < data.size(); i += 2) {
        const int hi = HexDigit(data[i]);
        const int lo = HexDigit(data[i + 1]);
        if (hi < 0 || lo < 0) return false;
        value.bytes.push_back(static_cast<unsigned char>(hi * 16 + lo));
      }
      return true;
  }
  return false;
}

}  // namespace

std::u16string FoldRegistryName(std::u16string_view name) {
  std::u16string folded(name);
  for (char16_t& c : folded) c = UpperUnit(c);
  return folded;
}

std::vector<std::u16string> SplitRegistryPath(std::u16string_view path) {
  std::vector<std::u16string> names;
  std::size_t start = 0;
  // For "a\b" the starts are 0, 2 and 4, and 4 is past the size of 3, which ends the loop. An
  // empty path gives no names, and Find then returns the node it was called on.
  while (start <= path.size()) {
    std::size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > start) names.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// A binary search, so it finds a child only while `children` is sorted by `folded` and the
// argument is folded too.
UserRegistry::Node* UserRegistry::Node::FindChild(std::u16string_view foldedName) const {
  auto it = std::lower_bound(
      children.begin(), children.end(), foldedName,
      [](const std::unique_ptr<Node>& n, std::u16string_view f) { return n->folded < f; });
  return it != children.end() && (*it)->folded == foldedName ? it->get() : nullptr;
}

// The first spelling is kept: asking for "FOO" after "Foo" returns the node named "Foo". Inserting
// at the lower bound keeps the order FindChild needs. Nodes are held by pointer, so references to
// other children stay valid when the vector grows.
UserRegistry::Node& UserRegistry::Node::ChildForName(std::u16string_view childName) {
  const std::u16string f = FoldRegistryName(childName);
  auto it = std::lower_bound(
      children.begin(), children.end(), f,
      [](const std::unique_ptr<Node>& n, const std::u16string& k) { return n->folded < k; });
  if (it != children.end() && (*it)->folded == f) return **it;
  auto node = std::make_unique<Node>();
  node->name = std::u16string(childName);
  node->folded = f;
  return **children.insert(it, std::move(node));
}

// Removes the child with its whole subtree; pointers into that subtree are dangling afterwards.
bool UserRegistry::Node::RemoveChild(std::u16string_view foldedName) {
  auto it = std::find_if(children.begin(), children.end(),
                         [&](const std::unique_ptr<Node>& n) { return n->folded == foldedName; });
  if (it == children.end()) return false;
  children.erase(it);
  return true;
}

UserRegistry::Node* UserRegistry::Node::Find(const std::vector<std::u16string>& names) {
  Node* node = this;
  for (const auto& n : names) {
    node = node->FindChild(FoldRegistryName(n));
    if (!node) return nullptr;
  }
  return node;
}

// The pointer leads into the `values` vector, so it must not be kept across a SetValue that adds a
// value or across a RemoveValue.
UserRegistry::Node::NamedValue* UserRegistry::Node::FindValue(std::u16string_view foldedName) {
  for (auto& v : values)
    if (v.folded == foldedName) return &v;
  return nullptr;
}

// Replacing a value changes only its data; the name keeps its first spelling and the entry its
// place in the order of creation.
void UserRegistry::Node::SetValue(std::u16string_view valueName, const RegistryValue& value) {
  const std::u16string f = FoldRegistryName(valueName);
  if (NamedValue* existing = FindValue(f)) {
    existing->value = value;
    return;
  }
  values.push_back(NamedValue{std::u16string(valueName), f, value});
}

bool UserRegistry::Node::RemoveValue(std::u16string_view foldedName) {
  auto it = std::find_if(values.begin(), values.end(),
                         [&](const NamedValue& v) { return v.folded == foldedName; });
  if (it == values.end()) return false;
  values.erase(it);
  return true;
}

std::string SerializeRegistryTree(const UserRegistry::Node& root) {
  std::string out(kHeader);
  out += '\n';
  if (!root.values.empty()) {
    // Values of the root itself sit under an empty key line.
    out += "[]\n";
    AppendValues(root, out);
  }
  std::string path;
  AppendChildren(root, path, out);
  return out;
}

bool ParseRegistryTree(std::string_view text, UserRegistry::Node& root, std::string& error) {
  // The old content goes first, and lines are applied as they are read. After a failure the root
  // therefore holds whatever came before the bad line, not its former state.
  root.values.clear();
  root.children.clear();
  std::size_t pos = 0;
  std::size_t lineNumber = 0;
  UserRegistry::Node* current = nullptr;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // The last line may lack its line break; `pos` then ends up past the text and the loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    auto fail = [&](const char* what) {
      error = "line " + std::to_string(lineNumber) + ": " + what;
      return false;
    };
    if (lineNumber == 1) {
      // The comparison is exact, so a header ending in a carriage return is refused as well.
      if (line != kHeader) return fail("not a user registry file");
      continue;
    }
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line.back() != ']' || line.size() < 2) return fail("malformed key line");
      current = &root;
      std::string_view inner = line.substr(1, line.size() - 2);
      std::size_t start = 0;
      // "[]" skips the loop and selects the root. Otherwise each pass takes one name, and an empty
      // one is an error: for "a\" the second pass starts at 2, equal to the size, finds nothing
      // there and fails.
      while (start <= inner.size() && !inner.empty()) {
        std::size_t sep = inner.find('\\', start);
        if (sep == std::string_view::npos) sep = inner.size();
        std::u16string name;
        if (sep == start || !Unescape(inner.substr(start, sep - start), name))
          return fail("malformed key name");
        // Missing parents are created on the way, so a key line does not depend on its parents
        // having lines of their own. A repeated key line selects the same node again.
        current = &current->ChildForName(name);
        start = sep + 1;
      }
      continue;
    }
    if (!current) return fail("value outside a key");
    const std::size_t tab1 = line.find('\t');
    // Without a first tab, `tab2` takes over npos, so the one check below covers both missing
    // tabs.
    const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos) return fail("malformed value line");
    RegistryValueType type;
    if (!TypeFromWord(line.substr(0, tab1), type)) return fail("unknown value type");
    std::u16string name;
    if (!Unescape(line.substr(tab1 + 1, tab2 - tab1 - 1), name))
      return fail("malformed value name");
    RegistryValue value;
    if (!ParseValueData(type, line.substr(tab2 + 1), value)) return fail("malformed value data");
    // When a name occurs twice under a key, ignoring case, the later line wins.
    current->SetValue(name, value);
  }
  // A file of zero bytes holds nothing and counts as an empty store.
  return true;
}

}  // namespace platform
