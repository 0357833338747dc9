#pragma once
// Helpers of the validator tests: UTF-8/UTF-16 literals and a temporary folder
// that is removed afterwards.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/StringConvert.h"
#include "jsonschema/model/DocumentLoader.h"

namespace validator_test {

inline std::u16string U(std::string_view text) {
  return Utf8ToUtf16(text);
}
inline std::string A(std::u16string_view text) {
  return Utf16ToUtf8(text);
}

class TempFolder {
public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "validator-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // Writes `bytes` to the relative path (folders created) and returns its full path.
  std::string Write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path file = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }

private:
  std::string path_;
};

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
