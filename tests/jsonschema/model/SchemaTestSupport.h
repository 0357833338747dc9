#pragma once
// Helpers of the schema model tests: parsing schema texts into trees and a
// document loader that serves texts from memory and from the test suite's
// remote documents.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "foundation/DocumentLoader.h"
#include "foundation/StringConvert.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"

namespace schema_test {

inline std::u16string U(std::string_view text) {
  return Utf8ToUtf16(text);
}
inline std::string A(std::u16string_view text) {
  return Utf16ToUtf8(text);
}

// A schema text loaded into a tree; fails the test when it is no JSON.
struct LoadedSchema {
  std::unique_ptr<LJSONSchemaNode> root;
  LJSONSchemaReferenceSets sets;
  LJSONSchemaNode* top() const {
    return root && root->GetChildCount() ? root->GetChildren()[0] : nullptr;
  }
};

inline LoadedSchema Load(std::string_view json, std::string_view location = {},
                         bool requiredAsGroup = true) {
  LoadedSchema loaded;
  bool wellFormed = false;
  auto doc = ParseJSONTextToTree(std::u16string_view(U(json)), true, wellFormed);
  EXPECT_TRUE(doc && wellFormed) << json;
  if (!doc) return loaded;
  loaded.root = CreateSchemaFromJSONDocument(doc.get(), U(location), requiredAsGroup, loaded.sets);
  return loaded;
}

// Serves documents by location from memory, counting every request.
class MemoryDocumentLoader : public LDocumentLoader {
public:
  std::map<std::u16string, std::u16string> documents;
  std::map<std::u16string, int> requests;
  // Locations below this URL prefix are read from `folder` instead.
  std::u16string remotePrefix;
  std::string remoteFolder;

  bool LoadDocument(std::u16string_view location, std::u16string& text, std::u16string& error, bool,
                    int) override {
    ++requests[std::u16string(location)];
    auto it = documents.find(std::u16string(location));
    if (it != documents.end()) {
      text = it->second;
      return true;
    }
    if (!remotePrefix.empty() && location.substr(0, remotePrefix.size()) == remotePrefix) {
      LFileDocumentLoader files;
      std::u16string path =
          U(remoteFolder) + u"/" + std::u16string(location.substr(remotePrefix.size()));
      return files.LoadDocument(path, text, error, false, 0);
    }
    error = u"not found";
    return false;
  }
};

}  // namespace schema_test
