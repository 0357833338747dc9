/*
 * Turns bytes into choices and joins the chosen pieces directly into JSON text.
 * LSchemaPairGenerator::Make settles the draft first, because the keyword choices depend on it,
 * then builds the shared definition, the root keywords and last the instance. All of them draw
 * from one LSchemaPairBytes cursor, so adding or removing a draw changes what the later bytes of a
 * stored input mean. A depth that falls with each nested schema or value ends the recursion.
 */
#pragma once
// Makes a JSON Schema and an instance from a run of bytes, for the
// differential checks of the tree walk against the streaming run: every
// keyword of the five drafts, nested combinators, references into "$defs",
// dynamic and recursive anchors, and the unevaluated keywords over "allOf",
// "if" and references. Member names, strings and numbers come from small
// sets, so that the instance meets what the schema names. The same bytes
// always give the same pair; when the bytes run out every choice is 0.

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

class LSchemaPairBytes {
public:
  // Keeps the pointer without copying, so the buffer must outlive this object.
  LSchemaPairBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // A choice below `count` (at least 1).
  uint32_t Pick(uint32_t count) {
    // A count of 0 or 1 uses up no byte, which also keeps the modulo from dividing by zero. With
    // the single byte 7, Pick(5) gives 2 and every later Pick gives 0.
    if (count <= 1 || at_ >= size_) return 0;
    return data_[at_++] % count;
  }
  bool Flip() { return Pick(2) == 1; }

private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

struct LSchemaPair {
  std::string schema;
  std::string instance;
};

class LSchemaPairGenerator {
public:
  // Drafts in the order Pick chooses them.
  static constexpr int kDraft04 = 0, kDraft06 = 1, kDraft07 = 2, kDraft2019 = 3, kDraft2020 = 4;

  // Holds a reference: `bytes` must outlive the generator, and a second Make goes on from where
  // the first stopped.
  explicit LSchemaPairGenerator(LSchemaPairBytes& bytes) : bytes_(bytes) {}

  // With no bytes at all this gives a draft-04 schema whose only definition is "d":{} and the
  // instance 0.
  LSchemaPair Make() {
    draft_ = static_cast<int>(bytes_.Pick(5));
    // Indexed by draft_, so the order must match the kDraft constants.
    static const char* const kURIs[] = {
        "http://json-schema.org/draft-04/schema#", "http://json-schema.org/draft-06/schema#",
        "http://json-schema.org/draft-07/schema#", "https://json-schema.org/draft/2019-09/schema",
        "https://json-schema.org/draft/2020-12/schema"};
    LSchemaPair pair;
    std::string members = "\"$schema\":\"" + std::string(kURIs[draft_]) + "\"";
    const char* defs = draft_ >= kDraft2019 ? "$defs" : "definitions";
    // "d" is written in every schema, so the local references that Keyword makes to it have a
    // target.
    members += ",\"" + std::string(defs) + "\":{\"d\":" + Schema(2) + "}";
    if (draft_ == kDraft2019 && bytes_.Flip()) members += ",\"$recursiveAnchor\":true";
    // The only place that declares the anchor "e"; when the flip is false, a "$dynamicRef" to "#e"
    // finds no such anchor. The draft is tested first, so other drafts spend no byte here.
    if (draft_ == kDraft2020 && bytes_.Flip()) members += ",\"$dynamicAnchor\":\"e\"";
    const std::string keywords = Keywords(3);
    if (!keywords.empty()) members += "," + keywords;
    pair.schema = "{" + members + "}";
    pair.instance = Value(4);
    return pair;
  }

private:
  // A schema: mostly an object of keywords, sometimes a boolean (draft-06 on).
  std::string Schema(int depth) {
    // Once the bytes are used up, this makes each further schema `false` from draft-06 on, while
    // draft-04 gets {}.
    if (draft_ >= kDraft06 && bytes_.Pick(8) == 0) return bytes_.Flip() ? "true" : "false";
    return "{" + Keywords(depth) + "}";
  }

  // Joins up to three keywords, or up to two at depth 0. Draws are independent, so the same name
  // can come twice in one object.
  std::string Keywords(int depth) {
    std::string out;
    const uint32_t count = bytes_.Pick(depth > 0 ? 4 : 3);
    for (uint32_t i = 0; i < count; ++i) {
      const std::string keyword = Keyword(depth);
      // An empty result still counts as one of the draws; skipping it here avoids a stray comma.
      if (keyword.empty()) continue;
      if (!out.empty()) out += ",";
      out += keyword;
    }
    return out;
  }

  // Nothing is escaped: `value` must already be JSON text, so string values bring their own
  // quotes.
  std::string Pair(const char* name, const std::string& value) {
    return "\"" + std::string(name) + "\":" + value;
  }

  // One to three schemas, never an empty list, which the combinators do not allow.
  std::string SchemaList(int depth) {
    std::string out = "[" + Schema(depth);
    for (uint32_t n = bytes_.Pick(3); n > 0; --n) out += "," + Schema(depth);
    return out + "]";
  }

  // Returns one member, several joined by commas, or an empty string for no keyword. Schema is
  // called only while depth is above 0; at depth 0 a case falls back to a fixed value or to
  // nothing, and that ends the recursion.
  std::string Keyword(int depth) {
    const int below = depth - 1;
    const bool nested = depth > 0;
    // Values 37 to 39 reach the default and give no keyword. Many cases ignore the draft, so
    // "dependentSchemas", for one, can also appear under draft-04.
    switch (bytes_.Pick(40)) {
      case 0: {
        static const char* const kTypes[] = {
            "\"object\"", "\"array\"",   "\"string\"", "\"integer\"",
            "\"number\"", "\"boolean\"", "\"null\"",   "[\"object\",\"array\"]"};
        return Pair("type", kTypes[bytes_.Pick(8)]);
      }
      case 1:
        return nested
                   ? Pair("properties", "{\"a\":" + Schema(below) + ",\"b\":" + Schema(below) + "}")
                   : Pair("properties", "{\"a\":{\"type\":\"integer\"}}");
      case 2:
        // Matches the instance names "c" and "ca", but not the "a" and "b" that "properties"
        // covers.
        return Pair("patternProperties", "{\"^c\":" + (nested ? Schema(below) : "{}") + "}");
      case 3:
        return Pair("additionalProperties", nested && bytes_.Flip() ? Schema(below) : "false");
      case 4:
        return Pair("required", bytes_.Flip() ? "[\"a\"]" : "[\"a\",\"b\"]");
      case 5:
        // Limits run from 0 to 2 while instance containers draw 0 to 3 entries, so limits can be
        // both met and missed.
        return Pair(bytes_.Flip() ? "minProperties" : "maxProperties",
                    std::to_string(bytes_.Pick(3)));
      case 6:
        // The list form of "items" is kept to drafts up to 2019-09; for 2020-12 the next case
        // writes "prefixItems" instead.
        if (draft_ <= kDraft2019 && bytes_.Flip())
          return Pair("items", nested ? SchemaList(below) : "[{}]");
        return Pair("items", nested ? Schema(below) : "{\"type\":\"integer\"}");
      case 7:
        if (draft_ == kDraft2020) return Pair("prefixItems", nested ? SchemaList(below) : "[{}]");
        return Pair("additionalItems", nested && bytes_.Flip() ? Schema(below) : "false");
      case 8:
        return Pair("contains", nested ? Schema(below) : "{\"type\":\"integer\"}");
      case 9:
        return Pair(bytes_.Flip() ? "minContains" : "maxContains", std::to_string(bytes_.Pick(3)));
      case 10:
        return Pair(bytes_.Flip() ? "minItems" : "maxItems", std::to_string(bytes_.Pick(3)));
      case 11:
        return Pair("uniqueItems", bytes_.Flip() ? "true" : "false");
      case 12: {
        std::string items = "[" + Value(1);
        for (uint32_t n = bytes_.Pick(3); n > 0; --n) items += "," + Value(1);
        return Pair("enum", items + "]");
      }
      case 13:
        return Pair("const", Value(2));
      case 14:
        return nested ? Pair("not", Schema(below)) : std::string();
      case 15:
        return nested ? Pair("allOf", SchemaList(below)) : std::string();
      case 16:
        return nested ? Pair("anyOf", SchemaList(below)) : std::string();
      case 17:
        return nested ? Pair("oneOf", SchemaList(below)) : std::string();
      case 18:
        if (!nested) return {};
        return Pair("if", Schema(below)) + "," + Pair("then", Schema(below)) +
               (bytes_.Flip() ? "," + Pair("else", Schema(below)) : std::string());
      case 19:
        if (!nested) return {};
        return Pair("dependencies",
                    "{\"a\":" + (bytes_.Flip() ? std::string("[\"b\"]") : Schema(below)) + "}");
      case 20:
        return nested ? Pair("dependentSchemas", "{\"a\":" + Schema(below) + "}") : std::string();
      case 21:
        return Pair("dependentRequired", "{\"a\":[\"b\"]}");
      case 22:
        // Of the names a, b, c and ca, the length limit rejects only "ca"; the pattern rejects "c"
        // and "ca".
        return Pair("propertyNames",
                    bytes_.Flip() ? "{\"maxLength\":1}" : "{\"pattern\":\"^[ab]\"}");
      case 23:
        return Pair(bytes_.Flip() ? "minimum" : "maximum", std::to_string(bytes_.Pick(3)));
      case 24:
        // Draft-04 has a boolean here that modifies "minimum" or "maximum"; later drafts have a
        // number.
        return Pair(bytes_.Flip() ? "exclusiveMinimum" : "exclusiveMaximum",
                    draft_ == kDraft04 ? "true" : std::to_string(bytes_.Pick(3)));
      case 25:
        // The scalar 2.5 is a multiple of 0.5 but not of 2, so the two choices tell it apart.
        return Pair("multipleOf", bytes_.Flip() ? "2" : "0.5");
      case 26:
        return Pair(bytes_.Flip() ? "minLength" : "maxLength", std::to_string(bytes_.Pick(3)));
      case 27:
        // "^a" matches both strings Value can make, "b$" only "ab".
        return Pair("pattern", bytes_.Flip() ? "\"^a\"" : "\"b$\"");
      case 28:
        // "#" is the root schema, so a reference can lead back to a schema that is still being
        // evaluated.
        return Pair("$ref", bytes_.Flip()
                                ? "\"#\""
                                : (draft_ >= kDraft2019 ? "\"#/$defs/d\"" : "\"#/definitions/d\""));
      case 29:
        if (draft_ == kDraft2019) return Pair("$recursiveRef", "\"#\"");
        if (draft_ == kDraft2020) return Pair("$dynamicRef", bytes_.Flip() ? "\"#e\"" : "\"#\"");
        return {};
      case 30:
        return Pair("unevaluatedProperties", nested && bytes_.Flip() ? Schema(below) : "false");
      case 31:
        return Pair("unevaluatedItems", nested && bytes_.Flip() ? Schema(below) : "false");
      case 32:
        // The unevaluated keywords next to what they read through.
        if (!nested) return {};
        // "a" is evaluated inside "allOf", and the unevaluated keyword beside it has to take that
        // into account. Both members are returned as one string, which Keywords adds as a single
        // entry.
        return Pair("allOf", "[{\"properties\":{\"a\":" + Schema(below) + "}}]") + "," +
               Pair(bytes_.Flip() ? "unevaluatedProperties" : "unevaluatedItems",
                    bytes_.Flip() ? "false" : Schema(below));
      case 33:
        if (!nested) return {};
        // "b" counts as evaluated only if the instance has "a", since otherwise "then" does not
        // apply.
        return Pair("if", "{\"required\":[\"a\"]}") + "," +
               Pair("then", "{\"properties\":{\"b\":" + Schema(below) + "}}") + "," +
               Pair("unevaluatedProperties", "false");
      case 34:
        if (!nested) return {};
        return Pair("prefixItems", "[" + Schema(below) + "]") + "," +
               Pair("unevaluatedItems", bytes_.Flip() ? "false" : Schema(below));
      case 35:
        return Pair("format", bytes_.Flip() ? "\"date\"" : "\"ipv4\"");
      case 36:
        // Names a document that the generator does not make, to exercise a reference leading out
        // of the schema.
        return Pair("$ref", "\"missing.json\"");
      default:
        return {};
    }
  }

  // An instance value; names from a, b, c and strings from a small set.
  std::string Value(int depth) {
    // Kinds 0 to 7 are scalars, 8 is an object and 9 an array. At depth 0 only scalars can be
    // drawn, so Value(4) nests at most four containers.
    const uint32_t kind = bytes_.Pick(depth > 0 ? 10 : 8);
    static const char* const kScalars[] = {"0", "1", "2", "2.5", "\"a\"", "\"ab\"", "true", "null"};
    if (kind < 8) return kScalars[kind];
    static const char* const kNames[] = {"a", "b", "c", "ca"};
    const uint32_t count = bytes_.Pick(4);
    std::string out;
    if (kind == 8) {
      out = "{";
      for (uint32_t i = 0; i < count; ++i) {
        if (i) out += ",";
        // Names are drawn with repeats, so an object may hold the same member twice.
        out += "\"" + std::string(kNames[bytes_.Pick(4)]) + "\":" + Value(depth - 1);
      }
      return out + "}";
    }
    out = "[";
    for (uint32_t i = 0; i < count; ++i) {
      if (i) out += ",";
      out += Value(depth - 1);
    }
    return out + "]";
  }

  LSchemaPairBytes& bytes_;
  int draft_ = 0;
};

}  // namespace testsupport
