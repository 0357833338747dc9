#pragma once
// Sample scalar values for a schema position: the values that the fixes of
// sample generation insert (a string, an integer, a number, a boolean or
// null), made to fit the position's format, length and range keywords.
//
// The values are drawn from a generator of our own with a fixed recurrence,
// so that one seed always gives the same samples.

#include <cstdint>

class LJSONNodeValue;
class LJSONSchemaNode;
class LJSONSchemaWalkContext;

// The classic linear congruential generator (multiplier 214013, increment
// 2531011) with 15-bit results.
class LSampleRandom {
public:
  explicit LSampleRandom(uint32_t seed = 1) : state(seed) {}
  void Seed(uint32_t seed) { state = seed; }
  // 0 to 32767.
  int32_t Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7fff);
  }

private:
  uint32_t state;
};

// Generated strings are never longer than this, whatever "minLength" asks.
inline constexpr int64_t kMaxSampleStringLength = 1000;

// Value kinds SetSampleValueForType makes (the JSON value subtypes).
enum : int32_t {
  kSampleString = 1,
  kSampleInteger = 2,
  kSampleNumber = 3,
  kSampleBoolean = 4,
  kSampleNull = 5,
};

// Sets the text and the value subtype of `value` to a sample of `valueKind`
// for the schema position described by `context`. Strings follow the format
// code and stay within "maxLength" (and within kMaxSampleStringLength);
// integers and numbers stay within "minimum" and "maximum" and honour
// "multipleOf" where the bounds leave room for a multiple. Other kinds leave
// the value alone.
void SetSampleValueForType(const LJSONSchemaNode* schemaNode, LJSONNodeValue& value,
                           int32_t valueKind, const LJSONSchemaWalkContext& context,
                           LSampleRandom& random);
