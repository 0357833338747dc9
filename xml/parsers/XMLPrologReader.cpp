#include "xml/parsers/XMLPrologReader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/TextCase.h"
#include "xml/XMLNamespaces.h"
#include "xml/parsers/LXMLInfo.h"

namespace {

// Past this many attributes or bytes of start tag the library's pass reads
// the document, with the bounds it keeps.
constexpr std::size_t kMostAttributes = 64;
constexpr std::size_t kMostBytes = 16384;
// The library decodes text ahead of what it reads, and fails at a byte it
// cannot decode there: up to this many bytes must decode.
constexpr std::size_t kDecodedAhead = 131072;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// A cursor over the bytes that fails for good at the first thing it does not
// read itself.
class LPrologCursor {
public:
  explicit LPrologCursor(std::string_view bytes) : bytes_(bytes.substr(0, kMostBytes)) {}

  bool AtEnd() const { return at_ >= bytes_.size(); }
  std::size_t Offset() const { return at_; }
  char Peek(std::size_t ahead = 0) const {
    return at_ + ahead < bytes_.size() ? bytes_[at_ + ahead] : '\0';
  }
  bool StartsWith(std::string_view text) const { return bytes_.substr(at_, text.size()) == text; }
  void Skip(std::size_t count) { at_ += count; }
  // True when at least one blank was skipped.
  bool SkipBlanks() {
    const std::size_t start = at_;
    while (!AtEnd() && IsBlank(bytes_[at_])) ++at_;
    return at_ > start;
  }

  // An ASCII name of one part, or of a prefix and a local part.
  bool ReadQName(std::string& name) {
    name.clear();
    for (int part = 0; part < 2; ++part) {
      if (!IsNameStart(Peek())) return false;
      while (IsNameChar(Peek())) name += bytes_[at_++];
      if (Peek() != ':') return true;
      if (part == 1) return false;
      name += bytes_[at_++];
    }
    return false;
  }

  // A quoted value of plain characters, with blanks as the library
  // normalises them (a CR LF pair is one line end, so one space).
  bool ReadValue(std::u16string& value) {
    value.clear();
    const char quote = Peek();
    if (quote != '"' && quote != '\'') return false;
    ++at_;
    for (;;) {
      if (AtEnd()) return false;
      const char c = bytes_[at_++];
      if (c == quote) return true;
      if (c == '\r') {
        if (Peek() == '\n') ++at_;
        value += u' ';
      } else if (c == '\n' || c == '\t') {
        value += u' ';
      } else if (c >= 0x20 && c <= 0x7E && c != '<' && c != '&') {
        value += static_cast<char16_t>(c);
      } else {
        return false;
      }
    }
  }

  // A comment whose opening "<!--" is next, with plain characters only.
  bool SkipComment() {
    Skip(4);
    for (;;) {
      if (AtEnd()) return false;
      if (StartsWith("--")) {
        if (Peek(2) != '>') return false;
        Skip(3);
        return true;
      }
      const char c = bytes_[at_++];
      if (!IsBlank(c) && (c < 0x20 || c > 0x7E)) return false;
    }
  }

private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// Well-formed UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF,
// nothing cut off), or plain ASCII only when `ascii`.
bool Decodes(std::string_view bytes, bool ascii) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = at + bytes.size();
  while (at < end) {
    // ASCII, most documents' whole head, eight bytes at a time.
    if (end - at >= 8) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, at, sizeof eight);
      if ((eight & 0x8080808080808080u) == 0) {
        at += 8;
        continue;
      }
    }
    const unsigned char first = *at;
    if (first < 0x80) {
      ++at;
      continue;
    }
    if (ascii) return false;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (first >= 0xC2 && first <= 0xDF) {
      length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
      length = 3;
      if (first == 0xE0) low = 0xA0;
      if (first == 0xED) high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
      length = 4;
      if (first == 0xF0) low = 0x90;
      if (first == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (static_cast<std::size_t>(end - at) < length || at[1] < low || at[1] > high) return false;
    for (std::size_t i = 2; i < length; ++i)
      if ((at[i] & 0xC0) != 0x80) return false;
    at += length;
  }
  return true;
}

std::u16string Widened(std::string_view text) {
  return std::u16string(text.begin(), text.end());
}

// The pseudo-attribute `name` of a declaration, with the blanks before it.
bool ReadDeclarationPart(LPrologCursor& cursor, std::string_view name, std::u16string& value) {
  LPrologCursor before = cursor;
  if (!cursor.SkipBlanks() || !cursor.StartsWith(name)) {
    cursor = before;
    return false;
  }
  cursor.Skip(name.size());
  cursor.SkipBlanks();
  if (cursor.Peek() != '=') return false;
  cursor.Skip(1);
  cursor.SkipBlanks();
  return cursor.ReadValue(value);
}

bool IsEncodingName(std::u16string_view name) {
  if (name.empty() ||
      !((name[0] >= u'a' && name[0] <= u'z') || (name[0] >= u'A' && name[0] <= u'Z')))
    return false;
  for (char16_t c : name)
    if (c > 0x7F || !IsNameChar(static_cast<char>(c))) return false;
  return true;
}

// The declaration whose "<?xml " is next. Only version 1.0 in an encoding
// whose first 128 characters are ASCII, and none but UTF-8 after a UTF-8
// byte-order mark.
bool ReadDeclaration(LPrologCursor& cursor, bool byteOrderMark, LXMLInfo& info) {
  cursor.Skip(5);
  std::u16string version, encoding, standalone;
  if (!ReadDeclarationPart(cursor, "version", version) || version != u"1.0") return false;
  const bool hasEncoding = ReadDeclarationPart(cursor, "encoding", encoding);
  if (hasEncoding) {
    if (!IsEncodingName(encoding)) return false;
    const bool utf8 = EqualsNoCase(encoding, u"UTF-8");
    const bool ascii = EqualsNoCase(encoding, u"ISO-8859-1") || EqualsNoCase(encoding, u"US-ASCII");
    if (!utf8 && (byteOrderMark || !ascii)) return false;
  }
  if (ReadDeclarationPart(cursor, "standalone", standalone) && standalone != u"yes" &&
      standalone != u"no")
    return false;
  cursor.SkipBlanks();
  if (!cursor.StartsWith("?>")) return false;
  cursor.Skip(2);
  info.xmlVersion = version;
  info.xmlEncoding = encoding;
  info.xmlStandalone = standalone;
  info.hasXMLDeclaration = true;
  return true;
}

std::string_view PrefixOf(std::string_view qname) {
  const std::size_t colon = qname.find(':');
  return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
}

std::string_view LocalOf(std::string_view qname) {
  const std::size_t colon = qname.find(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// The namespace rules of the root's start tag, all decided from that tag
// alone: every prefix used is declared there (or is "xml" on an attribute),
// no declaration binds a reserved prefix or name, and no two attributes can
// be one.
bool NamespacesAreSound(const std::string& element, const std::vector<std::string>& names,
                        const std::vector<LXMLInfoAttribute>& attributes) {
  std::vector<std::string_view> declared;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names[i];
    const std::u16string& value = attributes[i].value;
    if (value == kXMLNamespace || value == kXMLNSNamespace) return false;
    if (name == "xmlns") continue;
    if (PrefixOf(name) != "xmlns") continue;
    const std::string_view prefix = LocalOf(name);
    if (value.empty() || EqualsNoCase(Widened(prefix.substr(0, 3)), u"xml")) return false;
    declared.push_back(prefix);
  }
  const auto isDeclared = [&](std::string_view prefix) {
    for (std::string_view known : declared)
      if (known == prefix) return true;
    return false;
  };
  if (element == "xmlns" || PrefixOf(element) == "xml" || PrefixOf(element) == "xmlns")
    return false;
  if (!PrefixOf(element).empty() && !isDeclared(PrefixOf(element))) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view prefix = PrefixOf(names[i]);
    if (prefix == "xmlns") {
      if (LocalOf(names[i]) == "xmlns") return false;
    } else if (!prefix.empty() && prefix != "xml" && !isDeclared(prefix)) {
      return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (names[j] == names[i]) return false;
      // Two prefixes may name one namespace.
      if (!prefix.empty() && !PrefixOf(names[j]).empty() && LocalOf(names[j]) == LocalOf(names[i]))
        return false;
    }
  }
  return true;
}

bool ReadProlog(std::string_view bytes, LXMLInfo& info) {
  LPrologCursor cursor(bytes);
  const bool byteOrderMark = cursor.StartsWith("\xEF\xBB\xBF");
  if (byteOrderMark) cursor.Skip(3);
  if (cursor.StartsWith("<?xml") && IsBlank(cursor.Peek(5)) &&
      !ReadDeclaration(cursor, byteOrderMark, info))
    return false;
  if (!Decodes(bytes.substr(0, kDecodedAhead),
               !info.xmlEncoding.empty() && !EqualsNoCase(info.xmlEncoding, u"UTF-8")))
    return false;
  for (;;) {
    cursor.SkipBlanks();
    if (!cursor.StartsWith("<!--")) break;
    if (!cursor.SkipComment()) return false;
  }
  if (cursor.Peek() != '<') return false;
  cursor.Skip(1);
  std::string element;
  if (!cursor.ReadQName(element)) return false;
  std::vector<std::string> names;
  std::vector<LXMLInfoAttribute> attributes;
  for (;;) {
    const bool blank = cursor.SkipBlanks();
    if (cursor.StartsWith(">")) break;
    // After an empty root the library reads on to the end of the document.
    if (cursor.StartsWith("/>")) {
      for (char c : bytes.substr(cursor.Offset() + 2))
        if (!IsBlank(c)) return false;
      break;
    }
    if (!blank || attributes.size() == kMostAttributes) return false;
    std::string name;
    if (!cursor.ReadQName(name)) return false;
    cursor.SkipBlanks();
    if (cursor.Peek() != '=') return false;
    cursor.Skip(1);
    cursor.SkipBlanks();
    LXMLInfoAttribute attribute{Widened(name), {}};
    if (!cursor.ReadValue(attribute.value)) return false;
    names.push_back(std::move(name));
    attributes.push_back(std::move(attribute));
  }
  if (!NamespacesAreSound(element, names, attributes)) return false;
  LXMLInfoSAXDocumentHandler handler(info, nullptr);
  handler.StartElement(Widened(element), attributes);
  return true;
}

}  // namespace

bool ReadXMLInfoFromPrologBytes(std::string_view bytes, LXMLInfo& info) {
  info.Clear();
  if (ReadProlog(bytes, info)) return true;
  info.Clear();
  return false;
}
