#pragma once
// The persisted fields of the options record, in the order of the options
// file, with their names in the older registry form. One table serves the
// options file writer and reader and the registry reader, so a new option is
// added in one place.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/LAppOptions.h"

enum class OptionKind { Bool, Number, Text, TextList, IntList, Time, Nested };

template <class Owner>
struct OptionField {
  using TextList = std::vector<std::u16string>;
  using IntList = std::vector<std::int32_t>;

  OptionField(const char* k, const char* r, bool c, bool Owner::*m)
      : kind(OptionKind::Bool), key(k), registryName(r), counted(c), b(m) {}
  OptionField(const char* k, const char* r, bool c, std::uint32_t Owner::*m)
      : kind(OptionKind::Number), key(k), registryName(r), counted(c), n(m) {}
  OptionField(const char* k, const char* r, bool c, std::u16string Owner::*m)
      : kind(OptionKind::Text), key(k), registryName(r), counted(c), t(m) {}
  OptionField(const char* k, const char* r, bool c, TextList Owner::*m)
      : kind(OptionKind::TextList), key(k), registryName(r), counted(c), tl(m) {}
  OptionField(const char* k, const char* r, bool c, IntList Owner::*m)
      : kind(OptionKind::IntList), key(k), registryName(r), counted(c), il(m) {}
  OptionField(const char* k, const char* r, bool c, std::int64_t Owner::*m)
      : kind(OptionKind::Time), key(k), registryName(r), counted(c), time(m) {}
  // The place of the nested Schematron object in the options file.
  static OptionField Nested(const char* k) {
    OptionField f(k, nullptr, false, static_cast<bool Owner::*>(nullptr));
    f.kind = OptionKind::Nested;
    return f;
  }

  OptionKind kind;
  const char* key;           // key in the options file
  const char* registryName;  // value name in the registry form; null: none
  bool counted;              // its absence counts against a registry load
  bool Owner::*b = nullptr;
  std::uint32_t Owner::*n = nullptr;
  std::u16string Owner::*t = nullptr;
  TextList Owner::*tl = nullptr;
  IntList Owner::*il = nullptr;
  std::int64_t Owner::*time = nullptr;
};

// The top-level options in file order; the Nested entry marks where the
// Schematron object goes.
const std::vector<OptionField<LAppOptions>>& AppOptionFields();
// The twelve persisted Schematron settings in the order of the nested object.
const std::vector<OptionField<LSchematronSettings>>& SchematronOptionFields();
