#include "xml/validators/PatternStepBound.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <xercesc/util/XercesVersion.hpp>
#include <xercesc/util/regx/Op.hpp>
#include <xercesc/util/regx/RegularExpression.hpp>
#include <xercesc/validators/datatype/InvalidDatatypeValueException.hpp>

#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"

// The names below are the library's symbols as its 3.2 series exports them.
static_assert(XERCES_VERSION_MAJOR == 3 && XERCES_VERSION_MINOR == 2,
              "the matcher's symbol names are those of Xerces-C 3.2");

namespace {

using xercesc::MemoryManager;
using xercesc::RegularExpression;

// The library's own definition of `name`, found behind this program's.
void* Library(const char* name) {
  void* found = dlsym(RTLD_NEXT, name);
  if (!found) {
    std::fprintf(stderr, "The XML library's regular expression matcher has no symbol %s.\n", name);
    std::abort();
  }
  return found;
}

constexpr const char* kMatches =
    "_ZNK11xercesc_3_217RegularExpression7matchesEPKDsmmPNS_5MatchEPNS_13MemoryManagerE";

// The library's definitions of the functions this file stands in for.
struct LLibraryMatcher {
  void* matches = Library(kMatches);
  void* matchChar = Library("_ZNK11xercesc_3_217RegularExpression9matchCharEPNS0_7ContextEiRmb");
  void* matchDot = Library("_ZNK11xercesc_3_217RegularExpression8matchDotEPNS0_7ContextERm");
  void* matchRange =
      Library("_ZNK11xercesc_3_217RegularExpression10matchRangeEPNS0_7ContextEPKNS_2OpERmb");
  void* matchString =
      Library("_ZNK11xercesc_3_217RegularExpression11matchStringEPNS0_7ContextEPKDsRmb");
  void* matchUnion =
      Library("_ZNK11xercesc_3_217RegularExpression10matchUnionEPNS0_7ContextEPKNS_2OpEm");
};

const LLibraryMatcher& TheLibrary() {
  static const LLibraryMatcher library;
  return library;
}

// `function` of the library as a plain function whose first argument is
// the object (how the platform's C++ calls members).
template <typename Function>
Function As(void* function) {
  return reinterpret_cast<Function>(function);
}

// One match in progress on this thread.
struct LPatternMatch {
  const XMLCh* pattern = nullptr;
  std::u16string_view value;
  std::size_t steps = 0;
  std::size_t limit = 0;
  MemoryManager* memory = nullptr;
};

thread_local LPatternMatch* tMatch = nullptr;

// The value as the message shows it: its start when it is long.
std::u16string Shown(std::u16string_view value) {
  constexpr std::size_t kShown = 64;
  if (value.size() <= kShown) return std::u16string(value);
  return std::u16string(value.substr(0, kShown)) + u"...";
}

[[noreturn]] void Refuse(const LPatternMatch& match) {
  const std::u16string value = Shown(match.value);
  const std::u16string reason = FormatText(
      u"for the pattern facet '%s': matching it took more than %d steps, so it is refused",
      std::u16string(match.pattern ? match.pattern : u""), static_cast<long long>(match.limit));
  // "value '{0}' is invalid {1}"
  throw xercesc::InvalidDatatypeValueException(
      __FILE__, __LINE__, xercesc::XMLExcepts::VALUE_Invalid_Name, value.c_str(), reason.c_str(),
      nullptr, nullptr, match.memory);
}

// Counts one step of the match in progress.
void Step() {
  LPatternMatch* match = tMatch;
  if (match && ++match->steps > match->limit) Refuse(*match);
}

// The pattern the library gives xs:integer and every type derived from it.
constexpr std::u16string_view kIntegerPattern = u"[+\\-]?[0-9]+";

// True when `value` is ASCII digits after an optional sign, which is when
// the integer pattern matches the whole of it. Setting up the library's
// matcher costs more than reading such a value.
bool IsPlainInteger(std::u16string_view value) {
  if (!value.empty() && (value.front() == u'+' || value.front() == u'-')) value.remove_prefix(1);
  return !value.empty() &&
         std::all_of(value.begin(), value.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

XERCES_CPP_NAMESPACE_BEGIN

// The library's exported functions: its own calls between them go through
// the dynamic linker, which binds them to these definitions.

bool RegularExpression::matches(const XMLCh* const matchString, const XMLSize_t start,
                                const XMLSize_t end, Match* const pMatch,
                                MemoryManager* const manager) const {
  using Function = bool (*)(const RegularExpression*, const XMLCh*, XMLSize_t, XMLSize_t, Match*,
                            MemoryManager*);
  LPatternMatch match;
  match.pattern = fPattern;
  if (matchString && end > start)
    match.value = std::u16string_view(matchString + start, end - start);
  // A schema pattern matches the whole value; the values it accepts most
  // often are answered here. Everything else goes to the library's matcher.
  if (!pMatch && fOptions == XMLSCHEMA_MODE && fPattern && fPattern == kIntegerPattern &&
      IsPlainInteger(match.value))
    return true;
  match.limit = kXMLPatternStepLimit + kXMLPatternStepsPerCharacter * match.value.size();
  match.memory = manager;
  struct Restore {
    LPatternMatch* outer;
    ~Restore() { tMatch = outer; }
  } restore{tMatch};
  tMatch = &match;
  return As<Function>(TheLibrary().matches)(this, matchString, start, end, pMatch, manager);
}

bool RegularExpression::matchChar(Context* const context, const XMLInt32 ch, XMLSize_t& offset,
                                  const bool ignoreCase) const {
  using Function = bool (*)(const RegularExpression*, Context*, XMLInt32, XMLSize_t&, bool);
  Step();
  return As<Function>(TheLibrary().matchChar)(this, context, ch, offset, ignoreCase);
}

bool RegularExpression::matchDot(Context* const context, XMLSize_t& offset) const {
  using Function = bool (*)(const RegularExpression*, Context*, XMLSize_t&);
  Step();
  return As<Function>(TheLibrary().matchDot)(this, context, offset);
}

bool RegularExpression::matchRange(Context* const context, const Op* const op, XMLSize_t& offset,
                                   const bool ignoreCase) const {
  using Function = bool (*)(const RegularExpression*, Context*, const Op*, XMLSize_t&, bool);
  Step();
  return As<Function>(TheLibrary().matchRange)(this, context, op, offset, ignoreCase);
}

bool RegularExpression::matchString(Context* const context, const XMLCh* const literal,
                                    XMLSize_t& offset, const bool ignoreCase) const {
  using Function = bool (*)(const RegularExpression*, Context*, const XMLCh*, XMLSize_t&, bool);
  Step();
  return As<Function>(TheLibrary().matchString)(this, context, literal, offset, ignoreCase);
}

int RegularExpression::matchUnion(Context* const context, const Op* const op,
                                  XMLSize_t offset) const {
  using Function = int (*)(const RegularExpression*, Context*, const Op*, XMLSize_t);
  Step();
  return As<Function>(TheLibrary().matchUnion)(this, context, op, offset);
}

XERCES_CPP_NAMESPACE_END

bool InstallXMLPatternStepBound() {
  TheLibrary();
  // The definition every caller reaches is the first in the program's
  // search order: this program's when the bound is in force.
  return dlsym(RTLD_DEFAULT, kMatches) != TheLibrary().matches;
}
