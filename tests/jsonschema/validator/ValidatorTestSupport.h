#pragma once
// Helpers of the validator tests: UTF-8/UTF-16 literals, the shared temporary
// folder and a document loader that serves texts from memory.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/DocumentLoader.h"
#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"

namespace validator_test {

inline std::u16string U(std::string_view text) {
  return Utf8ToUtf16(text);
}
inline std::string A(std::u16string_view text) {
  return Utf16ToUtf8(text);
}

using testsupport::TempFolder;

// Serves documents from memory by exact location and lists every request.
class MemoryDocumentLoader : public LDocumentLoader {
public:
  std::map<std::u16string, std::u16string> documents;
  std::vector<std::string> requests;

  bool LoadDocument(std::u16string_view location, std::u16string& text, std::u16string& error, bool,
                    int) override {
    requests.push_back(A(location));
    auto it = documents.find(std::u16string(location));
    if (it == documents.end()) {
      error = u"not found";
      return false;
    }
    text = it->second;
    return true;
  }
};

}  // namespace validator_test
