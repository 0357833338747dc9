#include "jsonschema/model/SchemaURI.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/PathUtils.h"

namespace {

// The expression of RFC 3986, appendix B.
constexpr char16_t kURIPattern[] = u"^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\\?([^#]*))?(#(.*))?";

// Limits that keep a pathological text from running away; the expression has
// no nested repetition, so real references stay far below them.
constexpr uint32_t kMatchLimit = 1000000;
constexpr uint32_t kDepthLimit = 10000;

struct CompiledPattern {
  pcre2_code_16* code = nullptr;
  pcre2_match_context_16* context = nullptr;
  CompiledPattern() {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(kURIPattern), PCRE2_ZERO_TERMINATED, 0,
                            &error, &offset, nullptr);
    context = pcre2_match_context_create_16(nullptr);
    if (context) {
      pcre2_set_match_limit_16(context, kMatchLimit);
      pcre2_set_depth_limit_16(context, kDepthLimit);
    }
  }
  ~CompiledPattern() {
    pcre2_match_context_free_16(context);
    pcre2_code_free_16(code);
  }
};

// Compiled once; a compiled pattern may be used by several threads at once.
const CompiledPattern& URIPattern() {
  static const CompiledPattern pattern;
  return pattern;
}

struct MatchDataDeleter {
  void operator()(pcre2_match_data_16* data) const { pcre2_match_data_free_16(data); }
};

std::u16string Group(std::u16string_view text, const PCRE2_SIZE* ovector, int count, int group) {
  if (group >= count || ovector[2 * group] == PCRE2_UNSET) return {};
  return std::u16string(
      text.substr(ovector[2 * group], ovector[2 * group + 1] - ovector[2 * group]));
}

std::u16string ToSlashes(std::u16string text) {
  for (char16_t& c : text)
    if (c == u'\\') c = u'/';
  return text;
}

}  // namespace

bool SplitURIWithRegex(std::u16string_view text, std::u16string& scheme, std::u16string& base,
                       bool& hasFragment, std::u16string& fragment) {
  const CompiledPattern& pattern = URIPattern();
  if (!pattern.code || !pattern.context) return false;
  std::unique_ptr<pcre2_match_data_16, MatchDataDeleter> data(
      pcre2_match_data_create_from_pattern_16(pattern.code, nullptr));
  if (!data) return false;
  // The pattern is compiled without UTF mode: it only looks at ASCII
  // delimiters, and code units are matched one by one, so ill-formed UTF-16
  // in a document cannot upset the matcher. The whole text must match.
  const char16_t* subject = text.data() ? text.data() : u"";
  int rc = pcre2_match_16(pattern.code, reinterpret_cast<PCRE2_SPTR16>(subject), text.size(), 0,
                          PCRE2_ANCHORED | PCRE2_ENDANCHORED, data.get(), pattern.context);
  if (rc == PCRE2_ERROR_NOMATCH) return true;
  if (rc < 0) return false;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer_16(data.get());
  scheme = Group(text, ovector, rc, 2);
  // The query names the resource as much as the path does ("status?c=200").
  base = Group(text, ovector, rc, 1) + Group(text, ovector, rc, 3) + Group(text, ovector, rc, 5) +
         Group(text, ovector, rc, 6);
  hasFragment = !Group(text, ovector, rc, 8).empty();
  fragment = Group(text, ovector, rc, 9);
  return true;
}

bool HasURIScheme(std::u16string_view text) {
  std::u16string scheme, base, fragment;
  bool hasFragment = false;
  if (!SplitURIWithRegex(text, scheme, base, hasFragment, fragment)) return false;
  return scheme.size() >= 2;
}

std::u16string JoinReferenceToBase(std::u16string_view base, std::u16string_view reference) {
  std::u16string ref = ToSlashes(std::u16string(reference));
  if (HasURIScheme(ref)) return ref;
  // An absolute path keeps the scheme and host of a URL base.
  if (!ref.empty() && ref[0] == u'/' && (ref.size() < 2 || ref[1] != u'/')) {
    const size_t authority = base.find(u"://");
    if (authority != std::u16string_view::npos && HasURIScheme(base)) {
      const size_t path = base.find(u'/', authority + 3);
      return std::u16string(base.substr(0, path)) + ref;
    }
  }
  // "./name" is "name".
  while (ref.size() > 2 && ref[0] == u'.' && ref[1] == u'/') ref.erase(0, 2);
  std::u16string folder;
  std::u16string scheme, location, fragment;
  bool hasFragment = false;
  const bool split = SplitURIWithRegex(base, scheme, location, hasFragment, fragment);
  // Only the path tells whether the base names a host alone.
  location.resize(std::min(location.size(), location.find(u'?')));
  if (split && scheme.size() >= 2 && location.size() > scheme.size() + 3 &&
      location.compare(scheme.size() + 1, 2, u"//") == 0 &&
      location.find(u'/', scheme.size() + 3) == std::u16string::npos) {
    // "http://host" without a path: the reference goes below the host.
    folder = location + u"/";
  } else {
    SplitPathFileAndFolder(base, folder);
  }
  // The path functions keep the root '/' of absolute paths and the "//" of
  // URLs, and put no separator in front of a path joined to an empty folder,
  // so nothing needs to be taken off the result.
  return ToSlashes(ResolveRelativePath(folder, ref));
}
