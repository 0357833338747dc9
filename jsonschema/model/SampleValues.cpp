/*
 * Turns the keywords gathered in a walk context into the text of one scalar sample and writes it
 * to a JSON value. SetSampleValueForType picks a helper by kind; the string helper first settles a
 * target length, while the two numeric helpers draw a value, apply "multipleOf" and then deal with
 * results that left the bounds or the range of a double. The helpers share no state but the
 * caller's generator, which they advance by differing numbers of draws. Adding, dropping or
 * reordering a draw therefore changes the later samples of the same seed.
 */
#include "jsonschema/model/SampleValues.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "jsonschema/model/JSONSchemaWalkContext.h"

namespace {

// Kept apart from 0, which asks for an empty string; this value lets SampleString choose a length
// itself.
constexpr int64_t kNoLength = -1;

// The target length of a string from "minLength" and "maxLength" (-1: unset).
int64_t TargetLength(int64_t minLength, int64_t maxLength, LSampleRandom& random) {
  int64_t length = kNoLength;
  if (maxLength > 0) {
    // Both ends can be drawn: 3 and 5 give 3 + (0 to 2).
    if (minLength > 0 && minLength <= maxLength)
      length = minLength + random.Next() % (maxLength - minLength + 1);
    else if (minLength < 0)
      length = 1 + random.Next() % maxLength;
    else if (minLength > maxLength)
      length = minLength + random.Next() % 5;
  } else if (maxLength == 0 && minLength < 0) {
    // The clamp to "maxLength" below turns this 1 into 0. Left unset, the length would skip that
    // clamp and SampleString would draw its own.
    length = 1;
  } else if (minLength > 0) {
    length = minLength + random.Next() % 5;
  }
  // "maxLength" wins over everything, and no sample grows without bound.
  if (length != kNoLength && maxLength >= 0) length = std::min(length, maxLength);
  // A "minLength" of 5000 ends up as 1000 here, so the cap outranks the schema's minimum.
  if (length != kNoLength) length = std::min(length, kMaxSampleStringLength);
  return length;
}

std::u16string FormatSample(int32_t formatCode) {
  switch (formatCode) {
    case kSchemaFormatDateTime:
      return u"2017-11-16T11:04:00Z";
    case kSchemaFormatEmail:
      return u"user@example.com";
    case kSchemaFormatHostname:
      return u"www.example.com";
    case kSchemaFormatIPv4:
      return u"192.168.5.0";
    case kSchemaFormatIPv6:
      return u"2001:db8:a0b:12f0::1";
    case kSchemaFormatURI:
      return u"https://www.example.com/sample.json";
    case kSchemaFormatJSONPointer:
      return u"/foo/bar";
    case kSchemaFormatUUID:
      return u"BA6A2195-CCCF-4804-8F65-94E466DC068D";
    default:
      return {};
  }
}

std::u16string SampleString(const LJSONSchemaWalkContext& context, LSampleRandom& random) {
  int64_t length = TargetLength(context.minLength, context.maxLength, random);
  if (context.formatCode != kSchemaFormatNone) {
    std::u16string text = FormatSample(context.formatCode);
    if (length != kNoLength && static_cast<size_t>(length) < text.size()) text.resize(length);
    return text;
  }
  // Draws 0 to 19, so an unconstrained string may be empty.
  if (length == kNoLength) length = random.Next() % 20;
  static constexpr std::u16string_view kWords = u"lorem ipsum ";
  std::u16string text;
  while (text.size() < static_cast<size_t>(length)) text += kWords;
  // Whole repeats overshoot and are cut back: length 15 builds 24 characters and keeps "lorem
  // ipsum lor".
  text.resize(length);
  // One draw decides the case of the whole string.
  if (random.Next() % 2 == 1)
    for (char16_t& c : text)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return text;
}

std::u16string IntegerText(double value) {
  // The limit lies just under the largest 64-bit integer, about 9.22e18; casting a double beyond
  // that range is undefined.
  if (std::fabs(value) < 9.0e18) return FormatText(u"%d", static_cast<long long>(value));
  return FormatText(u"%.0f", value);
}

// The integer sample: the drawn value, moved onto a multiple and into the
// bounds where they leave room for one.
std::u16string SampleInteger(const LJSONSchemaWalkContext& context, LSampleRandom& random) {
  const bool hasMin = context.minimumSet && std::isfinite(context.minimum);
  const bool hasMax = context.maximumSet && std::isfinite(context.maximum);
  // Rounding inwards can cross the bounds: 1.2 and 1.8 give low 2 and high 1, so no integer fits.
  const double low = hasMin ? std::ceil(context.minimum) : -HUGE_VAL;
  const double high = hasMax ? std::floor(context.maximum) : HUGE_VAL;
  double value = 1;
  if (hasMin && hasMax) {
    if (context.maximum >= context.minimum) {
      const double span = std::trunc(context.maximum - context.minimum);
      value = std::trunc(context.minimum);
      // The zero test matters because fmod by 0 gives NaN. Bounds 1.5 and 4.5 have span 3 and draw
      // 1 to 3; the clamp below lifts a 1 to 2.
      if (span != 0) value += std::fmod(random.Next(), span);
    }
  } else if (hasMin) {
    value = random.Next() + std::trunc(context.minimum);
  } else if (hasMax) {
    const double top = std::trunc(context.maximum);
    // A negative maximum ends on the bound itself: -5 draws 0 to 4, which the clamp moves to -5.
    value = top == 0 ? 0 : std::fmod(random.Next(), std::fabs(top));
  }
  // std::clamp requires low <= high, so contradictory bounds skip it.
  const bool consistent = low <= high;
  if (consistent) value = std::clamp(value, low, high);
  if (context.multipleOfSet && std::isfinite(context.multipleOf)) {
    const double step = std::fabs(std::trunc(context.multipleOf));
    if (step == 0) {
      value = consistent ? std::clamp(0.0, low, high) : 0;
    } else {
      // The drawn value serves as the multiplier, so it often leaves the bounds: 12 drawn from 11
      // to 20 with step 5 gives 60, and the candidate below brings it back to 15.
      value = std::trunc(value) * step;
      if (consistent && (value < low || value > high)) {
        // The multiple nearest the lower bound, or below the upper one.
        const double candidate =
            hasMin ? std::ceil(low / step) * step : std::floor(high / step) * step;
        // Bounds 11 to 14 with step 5 offer only 15, which is refused, and the product stays.
        if (candidate >= low && candidate <= high) value = candidate;
      }
    }
  }
  // An infinite product has no JSON number text.
  if (!std::isfinite(value)) value = 1;
  return IntegerText(value);
}

std::u16string SampleNumber(const LJSONSchemaWalkContext& context, LSampleRandom& random) {
  const bool hasMin = context.minimumSet && std::isfinite(context.minimum);
  const bool hasMax = context.maximumSet && std::isfinite(context.maximum);
  double value = 3.14;
  if (hasMin && hasMax) {
    if (context.maximum >= context.minimum) {
      // The fraction runs from 0.00 to 0.99; bounds 2 and 4 with 0.50 give 3.
      const double fraction = (random.Next() % 100) / 100.0;
      value = fraction * (context.maximum - context.minimum) + context.minimum;
    }
  } else if (hasMin) {
    const double fraction = (random.Next() % 100) / 100.0;
    value = fraction * random.Next() + context.minimum;
  } else if (hasMax) {
    const double fraction = (random.Next() % 100) / 100.0;
    value = fraction * context.maximum;
  }
  if (context.multipleOfSet && std::isfinite(context.multipleOf)) value *= context.multipleOf;
  // A span too wide for a double, or a product out of range, falls back on a bound.
  if (!std::isfinite(value)) value = hasMin ? context.minimum : hasMax ? context.maximum : 3.14;
  // With contradictory bounds the minimum wins: 5 and 3 leave 3.14 undrawn, and the next branch
  // raises it to 5.
  if (hasMin && hasMax && context.minimum <= context.maximum)
    value = std::clamp(value, context.minimum, context.maximum);
  else if (hasMin)
    value = std::max(value, context.minimum);
  else if (hasMax)
    value = std::min(value, context.maximum);
  return FormatText(u"%f", value);
}

}  // namespace

void SetSampleValueForType(const LJSONSchemaNode* schemaNode, LJSONNodeValue& value,
                           int32_t valueKind, const LJSONSchemaWalkContext& context,
                           LSampleRandom& random) {
  (void)schemaNode;  // everything the samples need is in the walk context
  switch (valueKind) {
    case kSampleString:
      value.SetValueText(SampleString(context, random));
      break;
    case kSampleInteger:
      value.SetValueText(SampleInteger(context, random));
      break;
    case kSampleNumber:
      value.SetValueText(SampleNumber(context, random));
      break;
    case kSampleBoolean:
      value.SetValueText(std::u16string(random.Next() % 2 == 1 ? u"true" : u"false"));
      break;
    case kSampleNull:
      value.SetValueText(std::u16string(u"null"));
      break;
    default:
      // Returns before the subtype is set, so an unknown kind changes neither text nor subtype.
      return;
  }
  value.SetValueSubtype(valueKind);
}
