#include "xml/parsers/XMLFileNames.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLFileMgr.hpp>
#include <xercesc/util/XMLString.hpp>

#include "foundation/ShownBytes.h"

using namespace xercesc;

namespace {

class LNamedFileMgr : public XMLFileMgr {
public:
  explicit LNamedFileMgr(XMLFileMgr* library) : library_(library) {}
  ~LNamedFileMgr() override { delete library_; }

  FileHandle fileOpen(const XMLCh* path, bool toWrite, MemoryManager* const manager) override {
    if (!path) return XERCES_Invalid_File_Handle;
    return library_->fileOpen(FileNameToBytes(path).c_str(), toWrite, manager);
  }
  FileHandle fileOpen(const char* path, bool toWrite, MemoryManager* const manager) override {
    return library_->fileOpen(path, toWrite, manager);
  }
  FileHandle openStdIn(MemoryManager* const manager) override {
    return library_->openStdIn(manager);
  }
  void fileClose(FileHandle f, MemoryManager* const manager) override {
    library_->fileClose(f, manager);
  }
  void fileReset(FileHandle f, MemoryManager* const manager) override {
    library_->fileReset(f, manager);
  }
  XMLFilePos curPos(FileHandle f, MemoryManager* const manager) override {
    return library_->curPos(f, manager);
  }
  XMLFilePos fileSize(FileHandle f, MemoryManager* const manager) override {
    return library_->fileSize(f, manager);
  }
  XMLSize_t fileRead(FileHandle f, XMLSize_t byteCount, XMLByte* buffer,
                     MemoryManager* const manager) override {
    return library_->fileRead(f, byteCount, buffer, manager);
  }
  void fileWrite(FileHandle f, XMLSize_t byteCount, const XMLByte* buffer,
                 MemoryManager* const manager) override {
    library_->fileWrite(f, byteCount, buffer, manager);
  }
  // The library's own form transcodes the name; this one keeps its bytes.
  XMLCh* getFullPath(const XMLCh* const srcPath, MemoryManager* const manager) override {
    if (!srcPath) return nullptr;
    char resolved[PATH_MAX];
    if (!::realpath(FileNameToBytes(srcPath).c_str(), resolved))
      return XMLString::replicate(srcPath, manager);
    return XMLString::replicate(FileNameToText(resolved).c_str(), manager);
  }
  // The library's form transcodes the folder's name at every call, which
  // costs more than reading a small document: the text is kept for as long
  // as the folder's name stays the same.
  XMLCh* getCurrentDirectory(MemoryManager* const manager) override {
    char before[PATH_MAX];
    if (!::getcwd(before, sizeof before)) return library_->getCurrentDirectory(manager);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (knownFolder_ == before) return XMLString::replicate(knownFolderText_.c_str(), manager);
    }
    XMLCh* text = library_->getCurrentDirectory(manager);
    // Kept only when the folder did not change while the library read it.
    char after[PATH_MAX];
    if (text && ::getcwd(after, sizeof after) && std::strcmp(before, after) == 0) {
      const std::lock_guard<std::mutex> lock(mutex_);
      knownFolder_ = before;
      knownFolderText_ = text;
    }
    return text;
  }
  bool isRelative(const XMLCh* const toCheck, MemoryManager* const manager) override {
    return library_->isRelative(toCheck, manager);
  }

private:
  XMLFileMgr* library_;
  std::mutex mutex_;
  std::string knownFolder_;
  std::u16string knownFolderText_;
};

}  // namespace

void InstallXMLFileNames() {
  XMLFileMgr*& manager = XMLPlatformUtils::fgFileMgr;
  // A nested start of the library keeps the manager of the first.
  if (!manager || dynamic_cast<LNamedFileMgr*>(manager)) return;
  manager = new LNamedFileMgr(manager);
}
