// Fuzz target: the quick pass that reads the facts of an XML document, over
// UTF-16 text or (odd option byte) raw bytes that the parser decodes, stopping
// after the root's start tag or reading the whole document. The pass opens and
// fetches nothing the document names. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "foundation/LStringInputSource.h"
#include "fuzz/FuzzInput.h"
#include "xml/parsers/LXMLInfo.h"

// The XML library loses a few small declarations of every document with a
// DOCTYPE that names an external DTD, also when the DTD is never read.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:xercesc_3_2::IGXMLScanner::scanDocTypeDecl\n"
         "leak:xercesc_3_2::XMLScanner::scanProlog\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    xercesc::XMLPlatformUtils::Initialize();
    return true;
  }();
  (void)started;
  if (size == 0) return 0;
  const bool progressive = (data[0] & 2) != 0;
  const char16_t* piTarget = (data[0] & 4) != 0 ? u"xml-model" : nullptr;
  LXMLInfo info;
  if (data[0] & 1) {
    const xercesc::MemBufInputSource source(data + 1, size - 1, "doc.xml");
    ReadXMLInfoFromSource(u"doc.xml", &source, info, piTarget, progressive);
  } else {
    const FuzzInput input = ReadFuzzInput(data, size);
    const LStringInputSource source(input.text);
    ReadXMLInfo(&source, u"doc.xml", info, piTarget, progressive);
  }
  return 0;
}
