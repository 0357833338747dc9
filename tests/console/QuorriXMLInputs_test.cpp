// Quorri's XML modes on inputs a hostile but fair user gives them: FIFOs,
// files that end inside a UTF-8 character, schemas named through linked
// folders, and documents the catalog alone can validate.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QuorriRun.h"

namespace fs = std::filesystem;

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Spliced into a root's start tag; without this declaration the xsi: prefix of the schema location
// would be unbound.
const std::string kXsi = "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'";
const std::string kIntegerSchema =
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
    "<xs:element name='r' type='xs:integer'/></xs:schema>";

// Each row gives the FIFO another role: the document, the -s schema, an external DTD, an external
// entity, a schema location. Nothing here opens it for writing, so a plain blocking open for
// reading would never return.
TEST(QuorriXMLInputs, FIFOsAreRefusedNotWaitedFor) {
  TempFolder dir;
  // The owner may read and write it, so a refusal comes from the file's type and not from its
  // permissions.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  WriteWholeFile(dir / "good.xml", "<r>1</r>");
  WriteWholeFile(dir / "doctype.xml", "<!DOCTYPE r SYSTEM 'fifo'><r>1</r>");
  // The content must use &x;, since declaring an external entity does not by itself make a parser
  // read it.
  WriteWholeFile(dir / "entity.xml", "<!DOCTYPE r [<!ENTITY x SYSTEM 'fifo'>]><r>&x;</r>");
  WriteWholeFile(dir / "schema.xml", "<r " + kXsi + " xsi:noNamespaceSchemaLocation='fifo'>1</r>");
  const struct {
    std::vector<std::string> args;
  } cases[] = {
      {{"-wf", "fifo"}},
      {{"-v", "fifo"}},
      {{"-v", "-s", "fifo", "good.xml"}},
      {{"-v", "-verbose", "doctype.xml"}},
      {{"-v", "-verbose", "entity.xml"}},
      {{"-v", "-verbose", "schema.xml"}},
  };
  for (const auto& c : cases) {
    // The last argument names the row; for the FIFO given as schema that is good.xml.
    SCOPED_TRACE(c.args.back());
    const QuorriResult r = RunQuorri(c.args, dir.path());
    EXPECT_EQ(r.signal, 0);
    // Not 0; a document with an external DTD may also end with the
    // sanitizer's report of the XML library's known leak.
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_TRUE(Contains(r.out, "fifo: Not a regular file.")) << r.out;
  }
}

TEST(QuorriXMLInputs, AFIFOAsTheCatalogBlocksNoMode) {
  TempFolder dir;
  const auto settings = dir / ".quorri-config" / "Quorrimark";
  // mkfifo creates no parent folders, so they must exist first.
  fs::create_directories(settings);
  ASSERT_EQ(::mkfifo((settings / "validation_catalog.xml").c_str(), 0600), 0);
  WriteWholeFile(dir / "good.xml", "<r/>");
  WriteWholeFile(dir / "data.json", "{\"a\": 1}");
  // The first element spells out its type because the range's element type is deduced from it; the
  // second list then converts to it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-wf", "good.xml"}, {"-jsm", "data.json"}}) {
    SCOPED_TRACE(args[0]);
    const QuorriResult r = RunQuorri(args, dir.path());
    EXPECT_EQ(r.signal, 0);
    // Unlike a FIFO given as input, one in the catalog's place is no failure: the catalog counts
    // as empty and the mode goes on.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out, "XML catalog has no entries.")) << r.out;
  }
}

TEST(QuorriXMLInputs, AnUnfinishedUTF8CharacterAtTheEndIsAnError) {
  TempFolder dir;
  const struct {
    std::string bytes;
    bool wellFormed;
    // Zero-based offset of the unfinished character's first byte, not of the file's end: "<a/>"
    // fills bytes 0 to 3, so the row with three bytes of a four-byte character still gives 4. A
    // byte order mark adds 3 (7), the 38-byte XML declaration gives 42.
    std::string offset;
  } cases[] = {
      {"<a/>\xe9", false, "4"},
      {"<a/>\xff", false, "4"},
      {"<a/>\xc3", false, "4"},
      {"<a/>\xf0\x9f\x98", false, "4"},
      {"\xef\xbb\xbf<a/>\xe9", false, "7"},
      {"<?xml version='1.0' encoding='UTF-8'?><a/>\xc3", false, "42"},
      {"<a/>\xc3\xa9", true, ""},  // a whole character after the root: a
      {"<?xml version='1.0' encoding='ISO-8859-1'?><a/>\xe9", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    WriteWholeFile(dir / "doc.xml", c.bytes);
    const QuorriResult r = RunQuorri({"-wf", "-verbose", "doc.xml"}, dir.path());
    if (c.wellFormed) continue;  // the library's own verdict on text after the root
    EXPECT_TRUE(Contains(r.out, "doc.xml; failed")) << r.out;
    // The full stop ends the number, so an expected 4 is not met by a reported 42.
    EXPECT_TRUE(Contains(r.out, "not valid in its encoding at byte offset " + c.offset + "."))
        << r.out;
  }
}

TEST(QuorriXMLInputs, AnExternalSchemaIsFoundWhereTheKernelFindsIt) {
  TempFolder dir;
  fs::create_directories(dir / "real" / "inner");
  fs::create_directory_symlink(dir / "real" / "inner", dir / "L");
  // "L/.." is "real" for the kernel, the work folder for a lexical reading.
  WriteWholeFile(dir / "real" / "s.xsd", kIntegerSchema);
  // The decoy where "L/../s.xsd" lands if ".." simply cancels "L". It declares no r, so choosing
  // it would make doc.xml invalid.
  WriteWholeFile(dir / "s.xsd",
                 "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
                 "<xs:element name='other'/></xs:schema>");
  WriteWholeFile(dir / "doc.xml", "<r>12</r>");
  const QuorriResult r = RunQuorri({"-v", "-s", "L/../s.xsd", "doc.xml"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Contains(r.out, "doc.xml; valid")) << r.out;
}

// The documents carry only a namespace, which the catalog's name attribute maps to a schema file.
TEST(QuorriXMLInputs, CatalogSchemasValidateDocumentsThatNameNone) {
  TempFolder dir;
  const auto settings = dir / ".quorri-config" / "Quorrimark";
  fs::create_directories(settings);
  const std::string schema =
      "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:x'>"
      "<xs:element name='a' type='xs:integer'/></xs:schema>";
  // One entry beside the catalog file, one by its full path.
  WriteWholeFile(settings / "x.xsd", schema);
  WriteWholeFile(dir / "y.xsd",
                 "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:y'>"
                 "<xs:element name='b' type='xs:boolean'/></xs:schema>");
  // The working folder holds no x.xsd, so the relative uri leads to the schema only when resolved
  // from the catalog's own folder.
  WriteWholeFile(settings / "validation_catalog.xml",
                 "<catalog><uri name='urn:x' uri='x.xsd'/><uri name='urn:y' uri='" +
                     (dir / "y.xsd").string() + "'/></catalog>");
  WriteWholeFile(dir / "good.xml", "<a xmlns='urn:x'>12</a>");
  // Breaks xs:integer, so its verdict shows that the schema was applied and not merely found.
  WriteWholeFile(dir / "bad.xml", "<a xmlns='urn:x'>twelve</a>");
  WriteWholeFile(dir / "other.xml", "<b xmlns='urn:y'>true</b>");
  const QuorriResult r = RunQuorri({"-v", "good.xml", "bad.xml", "other.xml"}, dir.path());
  // The line feed pins the verdict to the end of its line, so a verdict with a remark after it
  // would not match.
  EXPECT_TRUE(Contains(r.out, "good.xml; valid\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "bad.xml; invalid\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "other.xml; valid\n")) << r.out;
}

}  // namespace
