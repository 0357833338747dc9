#include "xml/validators/IntegerValueCheck.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XercesVersion.hpp>
#include <xercesc/validators/datatype/DatatypeValidatorFactory.hpp>
#include <xercesc/validators/datatype/DecimalDatatypeValidator.hpp>
#include <xercesc/validators/schema/SchemaSymbols.hpp>

// The name below is the library's symbol as its 3.2 series exports it.
static_assert(XERCES_VERSION_MAJOR == 3 && XERCES_VERSION_MINOR == 2,
              "the check's symbol name is that of Xerces-C 3.2");

namespace {

using xercesc::DatatypeValidator;
using xercesc::DecimalDatatypeValidator;
using xercesc::MemoryManager;
using xercesc::SchemaSymbols;
using xercesc::ValidationContext;

constexpr const char* kCheckContent =
    "_ZN11xercesc_3_224DecimalDatatypeValidator12checkContentEPKDsPNS_17ValidationContextEbPNS_"
    "13MemoryManagerE";

using LibraryCheck = void (*)(DecimalDatatypeValidator*, const XMLCh*, ValidationContext*, bool,
                              MemoryManager*);

// The library's own definition, found behind this program's.
LibraryCheck TheLibrary() {
  static const LibraryCheck check = [] {
    void* found = dlsym(RTLD_NEXT, kCheckContent);
    if (!found) {
      std::fprintf(stderr, "The XML library has no symbol %s.\n", kCheckContent);
      std::abort();
    }
    return reinterpret_cast<LibraryCheck>(found);
  }();
  return check;
}

constexpr std::int64_t kNoLow = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kNoHigh = std::numeric_limits<std::int64_t>::max();

// The bounds of the built-in types derived from xs:integer. Within 18
// digits xs:long and xs:unsignedLong have none but their sign. xs:decimal
// itself has no facets at all: every value of its lexical form is valid.
struct LIntegerType {
  const XMLCh* name;
  std::int64_t low;
  std::int64_t high;
  bool integer = true;
};
const LIntegerType kIntegerTypes[] = {
    {SchemaSymbols::fgDT_DECIMAL, kNoLow, kNoHigh, false},
    {SchemaSymbols::fgDT_INTEGER, kNoLow, kNoHigh},
    {SchemaSymbols::fgDT_NONPOSITIVEINTEGER, kNoLow, 0},
    {SchemaSymbols::fgDT_NEGATIVEINTEGER, kNoLow, -1},
    {SchemaSymbols::fgDT_LONG, kNoLow, kNoHigh},
    {SchemaSymbols::fgDT_INT, -2147483648LL, 2147483647LL},
    {SchemaSymbols::fgDT_SHORT, -32768, 32767},
    {SchemaSymbols::fgDT_BYTE, -128, 127},
    {SchemaSymbols::fgDT_NONNEGATIVEINTEGER, 0, kNoHigh},
    {SchemaSymbols::fgDT_ULONG, 0, kNoHigh},
    {SchemaSymbols::fgDT_UINT, 0, 4294967295LL},
    {SchemaSymbols::fgDT_USHORT, 0, 65535},
    {SchemaSymbols::fgDT_UBYTE, 0, 255},
    {SchemaSymbols::fgDT_POSITIVEINTEGER, 1, kNoHigh},
};

// The built-in type of the table that `validator` is, or null when it is
// another type (a type of a schema may derive from a built-in one and share its
// name, but only the built-in one is in the library's table of them).
const LIntegerType* BuiltInIntegerType(const DatatypeValidator* validator) {
  const XMLCh* name = validator->getTypeLocalName();
  if (!name) return nullptr;
  for (const LIntegerType& type : kIntegerTypes) {
    if (name[0] != type.name[0] || !xercesc::XMLString::equals(name, type.name)) continue;
    xercesc::DVHashTable* builtIns = xercesc::DatatypeValidatorFactory::getBuiltInRegistry();
    return builtIns && builtIns->get(type.name) == validator ? &type : nullptr;
  }
  return nullptr;
}

// The value of `text` when it is ASCII digits after an optional sign, with
// at most 18 digits after its leading zeros.
bool ReadPlainInteger(const XMLCh* text, std::int64_t& value) {
  if (!text) return false;
  bool negative = false;
  if (*text == u'+' || *text == u'-') negative = *text++ == u'-';
  if (*text == 0) return false;
  while (*text == u'0') ++text;
  std::int64_t magnitude = 0;
  int digits = 0;
  for (; *text; ++text) {
    if (*text < u'0' || *text > u'9' || ++digits > 18) return false;
    magnitude = magnitude * 10 + (*text - u'0');
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

// Whether `text` is ASCII digits after an optional sign, with a fraction of
// ASCII digits after a "." or none: a decimal the library reads as valid.
bool IsPlainDecimal(const XMLCh* text) {
  if (!text) return false;
  if (*text == u'+' || *text == u'-') ++text;
  const auto digits = [&text] {
    const XMLCh* start = text;
    while (*text >= u'0' && *text <= u'9') ++text;
    return text != start;
  };
  if (!digits()) return false;
  if (*text == u'.' && (++text, !digits())) return false;
  return *text == 0;
}

}  // namespace

XERCES_CPP_NAMESPACE_BEGIN

// The library's exported check: its calls of it (through the type's table
// of virtual functions) are bound by the dynamic linker to this definition.
void DecimalDatatypeValidator::checkContent(const XMLCh* const content,
                                            ValidationContext* const context, bool asBase,
                                            MemoryManager* const manager) {
  // A plain value meets the integer pattern, the only facet a built-in
  // type checks for a type derived from it; as the type itself it must
  // also lie within its bounds. A plain decimal is a value of xs:decimal.
  std::int64_t value = 0;
  if (const LIntegerType* type = BuiltInIntegerType(this)) {
    if (!type->integer) {
      if (IsPlainDecimal(content)) return;
    } else if (ReadPlainInteger(content, value) &&
               (asBase || (value >= type->low && value <= type->high))) {
      return;
    }
  }
  TheLibrary()(this, content, context, asBase, manager);
}

XERCES_CPP_NAMESPACE_END

bool InstallXMLIntegerValueCheck() {
  TheLibrary();
  return dlsym(RTLD_DEFAULT, kCheckContent) != reinterpret_cast<void*>(TheLibrary());
}
