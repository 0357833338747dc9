/*
 * Runs the XSV program so that it writes an XML log, then reads that log with a SAX2 reader and
 * turns it into results. LogPath gives both the file named on the command line and the one read
 * back, so the two agree. While parsing, the handler writes straight into the results: the "xsv"
 * element sets the verdict, and each "invalid" element becomes one finding, built up over its
 * start tag, text and end tag.
 */
#include "xml/validators/external/LXSVValidator.h"

#include <filesystem>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "foundation/ExternalPrograms.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "xml/catalog/LXercesXMLEntityResolver.h"
#include "xml/parsers/XMLParseSafety.h"
#include "xml/validators/external/ExternalValidatorResults.h"

using namespace xercesc;

namespace {

// Gives an empty view for null, from which a string view must not be built.
std::u16string_view Text(const XMLCh* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

// Reads a sign and then digits: " -12" gives -12, and text without digits gives 0. The check on
// value stops after nine significant digits, which keeps the sum within a 32-bit long.
long Number(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long value = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 100000000)
    value = value * 10 + (text[i++] - u'0');
  return negative ? -value : value;
}

// The document as a URL for XSV: a local path as its file URL; a URL as it is.
std::u16string DocumentURL(const std::u16string& path) {
  std::u16string url = path;
  // Backslashes are turned first, so the tests below and the conversion see "C:/a/b.xml" for
  // "C:\a\b.xml".
  for (char16_t& c : url)
    if (c == u'\\') c = u'/';
  if (url.rfind(u"file:", 0) == 0 || PathIsURL(url)) return url;
  return FileURLFromPath(url);
}

}  // namespace

std::u16string LXSVValidator::LogPath(const std::u16string& documentPath) const {
  std::u16string folder;
  const std::u16string name = SplitPathFileAndFolder(documentPath, folder);
  std::u16string extension;
  const std::u16string base = SplitFileExtension(name, extension);
  // A separator is added only where the folder does not end in one: "/tmp" and "/tmp/" both give
  // "/tmp/a_xsvlog.xml" for a document whose base name is "a".
  std::u16string path = logFolder;
  if (path.empty() || (path.back() != u'/' && path.back() != u'\\')) path += u'/';
  return path + base + u"_xsvlog.xml";
}

std::vector<std::u16string> LXSVValidator::CommandLine(const std::u16string& documentPath) const {
  return {AppendPathComponent(xsvFolder, u"xsv.exe"), u"-o", LogPath(documentPath),
          DocumentURL(documentPath)};
}

std::unique_ptr<LValidateResults> LXSVValidator::Validate(const LValidateRequest& request) {
  auto results = std::make_unique<LXSVValidateResults>();
  FillExternalValidatorResults(*results, request.path);
  if (!results->schemaDtdRef && !results->isSchema) return results;

  const std::vector<std::u16string> arguments = CommandLine(request.path);
  const std::u16string log = LogPath(request.path);
  // A log of an earlier run must not pass for this run's verdict.
  std::error_code ec;
  // The error code overload does not throw when the removal fails, and having no earlier log is no
  // error.
  std::filesystem::remove(Utf16ToUtf8(log), ec);
  std::unique_ptr<std::string> output;
  // After a successful run the verdict comes from the log alone; the captured output is used only
  // when the run fails.
  if (RunProgramWithPipe(arguments, output, true, request.timeout))
    ReadXSVLog(*results, log);
  else if (output)
    results->general = Utf8ToUtf16(*output);
  else
    results->general = FormatText(u"Unable to execute: %s", arguments.front());
  return results;
}

void ReadXSVLog(LValidateResults& results, const std::u16string& logPath) {
  auto reader = std::make_unique<SAX2XMLReaderImpl>();
  LXSVSAXDocumentHandler handler(results);
  reader->setContentHandler(&handler);
  // The log is read for its elements alone, so neither validation nor an external DTD is wanted.
  reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
  reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
  // Namespace declarations are then reported as attributes too; the handler passes over names it
  // does not know.
  reader->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, true);
  reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
  // The security manager limits entity expansion while the log is parsed.
  reader->setProperty(XMLUni::fgXercesSecurityManager, GetXMLSecurityManager());
  reader->setXMLEntityResolver(GetNoExternalEntityResolver());
  try {
    // A log that cannot be read or breaks off raises nothing to the caller; findings added before
    // that point stay in the results.
    reader->parse(logPath.c_str());
  } catch (const SAXException&) {
  } catch (const XMLException&) {
  } catch (const OutOfMemoryException&) {
  } catch (...) {
  }
}

void LXSVSAXDocumentHandler::startElement(const XMLCh* const /*uri*/,
                                          const XMLCh* const /*localname*/,
                                          const XMLCh* const qname, const Attributes& attrs) {
  const std::u16string_view name = Text(qname);
  if (name == u"xsv") {
    // The counts start at -1, so a missing attribute does not pass for zero errors.
    long schemaErrors = -1;
    long instanceErrors = -1;
    bool assessed = false;
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
      const std::u16string_view attribute = Text(attrs.getQName(i));
      const std::u16string_view value = Text(attrs.getValue(i));
      if (attribute == u"instanceErrors") instanceErrors = Number(value);
      if (attribute == u"instanceAssessed") assessed = value == u"true";
      if (attribute == u"schemaErrors") schemaErrors = Number(value);
    }
    // The two flags are set apart: schemaErrors="1" with instanceErrors="0" and an assessed
    // instance gives valid but not done, so valid has to be read together with done.
    results_.done = schemaErrors == 0 && assessed;
    results_.valid = assessed && instanceErrors == 0;
  } else if (name == u"invalid") {
    inError_ = true;
    finding_ = std::make_unique<LValidateResult>();
    finding_->kind = kValidateResultError;
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
      const std::u16string_view attribute = Text(attrs.getQName(i));
      const long value = Number(Text(attrs.getValue(i)));
      // Negative numbers, and values that are no number, become 0. The conversion runs for each
      // attribute, but only "char" and "line" use it.
      const std::uint32_t position = value > 0 ? static_cast<std::uint32_t>(value) : 0;
      if (attribute == u"char") finding_->column = position;
      if (attribute == u"line") finding_->line = position;
    }
  }
}

void LXSVSAXDocumentHandler::characters(const XMLCh* const chars, const XMLSize_t length) {
  // Text outside an "invalid" element is ignored, and once text_ holds something, later calls for
  // the same element add nothing.
  if (!inError_ || !text_.empty() || !chars) return;
  // The parser's buffer is good only during this call, so the text is copied before trimming.
  std::u16string text(chars, length);
  while (!text.empty() && text.back() == u'\n') text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && text[start] == u'\n') ++start;
  while (start < text.size() && text[start] == u' ') ++start;
  // "\n\n  Bad value\n" is stored as "Bad value". A piece with nothing but line breaks and spaces
  // leaves text_ empty, so the next piece gets its turn.
  if (start < text.size()) text_ = text.substr(start);
}

void LXSVSAXDocumentHandler::endElement(const XMLCh* const /*uri*/,
                                        const XMLCh* const /*localname*/,
                                        const XMLCh* const qname) {
  // End tags of elements nested in "invalid" are passed over, so the finding stays open until its
  // own end tag.
  if (Text(qname) != u"invalid") return;
  inError_ = false;
  if (finding_) {
    while (!text_.empty() && text_.back() == u'\n') text_.pop_back();
    finding_->description = text_;
    results_.AddFinding(std::move(finding_));
  }
  // Without this the next element would keep the old description, as characters() takes text only
  // while text_ is empty.
  text_.clear();
}
