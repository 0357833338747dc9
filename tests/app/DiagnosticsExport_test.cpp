/*
 * Checks which default file name a signature diagnostics report gets. The name comes from the open
 * document's display name when the exported results are that document's own verification, else
 * from the exported results' path, and from a fixed word when that path is empty too. Two small
 * builders make the results that the table rows pass in, and one loop runs the rows.
 */
#include "app/sign/DiagnosticsExport.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"

namespace {

// The findings carry no text, so results made here differ by status, path and number of findings.
// The number decides for results without a path: 2 against 2 gives untitled-dsig-diagnostics.html,
// 2 against 3 the fixed signature-diagnostics name.
std::shared_ptr<LValidateResults> Results(int status, const std::u16string& path, int findings) {
  auto results = std::make_shared<LValidateResults>();
  results->status = status;
  results->path = path;
  results->done = true;
  for (int i = 0; i < findings; ++i) {
    auto finding = std::make_unique<LValidateResult>();
    finding->kind = kValidateResultMessage;
    results->Add(std::move(finding));
  }
  return results;
}

std::shared_ptr<LValidateResults> Verification(const std::u16string& path, int findings = 0) {
  return Results(kValidateStatusSignatureVerification, path, findings);
}

TEST(DiagnosticsReportDefaultName, TakesTheDocumentNameOnlyForItsOwnVerification) {
  struct Case {
    const char* name;
    std::shared_ptr<LValidateResults> exported;
    std::shared_ptr<LValidateResults> document;
    std::u16string documentPath;
    std::u16string displayName;
    std::u16string expected;
  };
  // Just the last extension is cut, so /data/a.b.xml keeps a.b, and .xml stays whole because
  // cutting it would leave no name. The folder stays when the exported path is used.
  const Case cases[] = {
      {"same file, other case and separators", Verification(u"/DATA/order.xml"),
       Verification(u"\\data\\Order.xml"), u"/data/Order.xml", u"Order.xml",
       u"Order-dsig-diagnostics.html"},
      {"both without path, same findings", Verification(u"", 2), Verification(u"", 2), u"",
       u"untitled.xml", u"untitled-dsig-diagnostics.html"},
      {"both without path, other findings", Verification(u"", 2), Verification(u"", 3), u"",
       u"untitled.xml", u"signature-diagnostics-dsig-diagnostics.html"},
      {"exported path is the display name", Verification(u"ORDER.XML"), Verification(u"/x/y.xml"),
       u"/data/order.xml", u"order.xml", u"order-dsig-diagnostics.html"},
      {"another file: the exported path", Verification(u"/data/other.xml"),
       Verification(u"/data/order.xml"), u"/data/order.xml", u"order.xml",
       u"/data/other-dsig-diagnostics.html"},
      {"the document's results are no verification", Verification(u"/data/Order.xml"),
       Results(kValidateStatusValidation, u"/data/Order.xml", 0), u"/data/Order.xml", u"Order.xml",
       u"/data/Order-dsig-diagnostics.html"},
      {"no document", Verification(u"/data/a.b.xml"), nullptr, u"", u"",
       u"/data/a.b-dsig-diagnostics.html"},
      {"a name that is only an extension", Verification(u".xml"), nullptr, u"", u"",
       u".xml-dsig-diagnostics.html"},
      {"nothing to name it by", Verification(u""), nullptr, u"", u"",
       u"signature-diagnostics-dsig-diagnostics.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf16ToUtf8(DiagnosticsReportDefaultName(*c.exported, c.document.get(),
                                                       c.documentPath, c.displayName)),
              Utf16ToUtf8(c.expected));
  }
}

}  // namespace
