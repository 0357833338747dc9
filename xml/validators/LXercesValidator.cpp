#include "xml/validators/LXercesValidator.h"

#include <algorithm>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/validators/schema/SchemaGrammar.hpp>

#include "foundation/DocumentLoader.h"
#include "foundation/LStringInputSource.h"
#include "foundation/PathUtils.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "platform/FileIdentity.h"
#include "xml/catalog/LXMLCatalog.h"
#include "xml/parsers/LXMLInfo.h"
#include "xml/parsers/XMLInputFiles.h"
#include "xml/parsers/XMLParseBounds.h"
#include "xml/parsers/XMLParseSafety.h"
#include "xml/parsers/XMLPrologReader.h"
#include "xml/validators/IntegerValueCheck.h"
#include "xml/validators/LXercesValidationInputSource.h"
#include "xml/validators/PatternStepBound.h"

using namespace xercesc;

namespace {

constexpr std::u16string_view kNoNamespacesInCatalogMode =
    u"Unable to validate file. No schema/DTD reference and no usage of namespaces found in XML "
    u"instance to validate against the XML catalog.";
constexpr std::u16string_view kCatalogMode =
    u"No schema reference found in XML file. Schema files from the XML catalog are available for "
    u"validation.";
constexpr std::u16string_view kNoSchema =
    u"No schema reference found in XML file and no external schema is set. You can also add "
    u"schema files to the XML catalog to validate files without a schema/DTD reference.";
constexpr std::u16string_view kTargetNamespaceMismatch =
    u"Unable to validate XML instance file against this schema.\nReason: The schema defines a "
    u"target namespace and the XML instance uses the noNamespaceSchemaLocation attribute to "
    u"reference a schema.";

// Documents up to this size are read whole, once, for every pass over them;
// larger ones are read by the parser as it goes.
constexpr std::uint64_t kWholeReadLimit = 4 << 20;

int MaximumFindings(const LValidateRequest& request) {
  return request.maximumFindings;
}
bool ReuseCachedGrammars(const LValidateRequest& request) {
  return request.reuseCachedGrammars;
}

void AddMessage(LXercesValidateResults& results, std::u16string_view text) {
  auto finding = std::make_unique<LXercesValidateResult>();
  finding->kind = kValidateResultMessage;
  finding->SetDescription(text);
  results.AddFinding(std::move(finding));
}

std::unique_ptr<LXercesValidateResults> NewResults(const LValidateRequest& request,
                                                   LValidateFindingSink* findingSink) {
  auto results = std::make_unique<LXercesValidateResults>();
  results->path = request.path;
  results->saxHandler.maximum = MaximumFindings(request);
  results->findingSink = findingSink;
  return results;
}

// Says in the general text how many findings went unlisted.
void NoteDroppedFindings(LXercesValidateResults& results) {
  if (results.droppedFindings <= 0) return;
  results.general += FormatText(
      u"%d further findings were not listed: at most %d findings are listed for a document.\n",
      results.droppedFindings, results.saxHandler.maximum);
}

// The library drops the bytes of an unfinished UTF-8 character at the end
// of a file unseen; they are an error like any other byte that is not text.
// `bytes` is the whole file when it was read so (`read`).
void ReportUnfinishedUTF8(LXercesValidateResults& results, const std::u16string& path,
                          const std::string& bytes, bool read) {
  if (!read && PathIsURL(path)) return;
  const std::int64_t offset =
      read ? FindUnfinishedUTF8AtEndOfBytes(bytes) : FindUnfinishedUTF8AtEnd(path);
  if (offset < 0) return;
  auto finding = std::make_unique<LXercesValidateResult>();
  finding->kind = kValidateResultError;
  finding->byteOffset = offset;
  finding->SetDescription(
      FormatText(u"The text is not valid in its encoding at byte offset %d.", offset));
  results.AddFinding(std::move(finding));
}

// A path as one item of a schema-location list, where blanks separate items.
std::u16string SchemaLocationItem(const std::u16string& path) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  if (std::none_of(path.begin(), path.end(), blank)) return path;
  if (!path.empty() && path.front() == u'/') return FileURLFromPath(path);
  std::u16string item;
  for (char16_t c : path) item += c == u' ' ? std::u16string(u"%20") : std::u16string(1, c);
  return item;
}

// Runs a parse, turning the library's exceptions into the general text;
// true when the parse returned. `label` ("Xerces " or empty) leads the
// exception names of the messages.
template <class Parse>
bool ParseCatching(LXercesValidateResults& results, const std::u16string& path, Parse parse,
                   std::u16string_view label) {
  try {
    parse();
    return true;
  } catch (const OutOfMemoryException&) {
    results.general +=
        FormatText(u"Error during parsing: %s\n%sMemory Exception message is:\n %s\n", path, label,
                   u"OutOfMemory");
  } catch (const XMLException& e) {
    results.general += FormatText(u"Error during parsing: %s\n%sXML Exception message is:\n %s\n",
                                  path, label, e.getMessage());
  } catch (const SAXParseException& e) {
    results.general += FormatText(u"Error during parsing: %s\n%sSAX Exception message is:\n %s\n",
                                  path, label, e.getMessage());
  } catch (const DOMException& e) {
    results.general +=
        FormatText(u"DOM Error during parsing: %s\nDOMException code is: %d\n", path, e.code);
    XMLCh message[2048] = {};
    if (DOMImplementation::loadDOMExceptionMsg(e.code, message, 2047))
      results.general += FormatText(u"\nMessage is: %s", message);
  } catch (...) {
    results.general += FormatText(u"Unexpected exception during parsing: %s\n", path);
  }
  return false;
}

// Parses the document from the text source, else from the bytes read, else
// by its path.
template <class Parser>
void ParseDocument(Parser& parser, const LStringInputSource* text, const InputSource* bytes,
                   const std::u16string& path) {
  if (text) {
    LXercesValidationInputSource source(*text, path);
    parser.parse(source);
  } else if (bytes) {
    parser.parse(*bytes);
  } else {
    parser.parse(path.c_str());
  }
}

}  // namespace

LXercesValidator::LXercesValidator(const LStringInputSource* presetSource)
    : presetSource_(presetSource) {}

LXercesValidator::~LXercesValidator() {
  ReleaseDOMParser();
}

bool LXercesValidator::CatalogHasEntries() const {
  return catalog && catalog->HasEntries();
}

void LXercesValidator::SeedGrammarPool() {
  SchemaGrammar* grammar = grammarPool_->createSchemaGrammar();
  const std::u16string placeholder(kPlaceholderNamespace);
  grammar->setTargetNamespace(placeholder.c_str());
  grammar->setGrammarDescription(grammarPool_->createSchemaDescription(placeholder.c_str()));
  if (!grammarPool_->cacheGrammar(grammar)) delete grammar;
}

bool LXercesValidator::Initialize(LXMLCatalog* xmlCatalog, LDocumentLoader* loader,
                                  bool grammarCaching) {
  InstallXMLPatternStepBound();
  InstallXMLIntegerValueCheck();
  documentLoader = loader;
  entityResolver_.documentLoader = loader;
  entityResolver_.catalog = xmlCatalog;
  catalog = xmlCatalog;
  try {
    if (!grammarPool_) grammarPool_ = std::make_unique<LXercesGrammarPool>();
    if ((CatalogHasEntries() || grammarCaching) && !ownPool_) {
      ownPool_ = true;
      SeedGrammarPool();
    }
    domImplementation_ = DOMImplementationRegistry::getDOMImplementation(u"LS");
    if (!domParser_)
      domParser_ = std::make_unique<XercesDOMParser>(nullptr, XMLPlatformUtils::fgMemoryManager,
                                                     grammarPool_.get());
    if (!saxParser_)
      saxParser_ = std::make_unique<SAXParser>(nullptr, XMLPlatformUtils::fgMemoryManager,
                                               grammarPool_.get());
  } catch (const XMLException&) {
  } catch (const std::bad_alloc&) {
  }
  if (domParser_) domParser_->setSecurityManager(GetXMLSecurityManager());
  if (saxParser_) saxParser_->setSecurityManager(GetXMLSecurityManager());
  EnableGrammarCaching();
  // Always installed, catalog or not: it decides what may be read at all.
  if (domParser_) domParser_->setXMLEntityResolver(&entityResolver_);
  if (saxParser_) saxParser_->setXMLEntityResolver(&entityResolver_);
  return domImplementation_ && domParser_ && saxParser_;
}

void LXercesValidator::EnableGrammarCaching() {
  if (domParser_) {
    domParser_->setDoNamespaces(true);
    domParser_->setDoSchema(true);
    domParser_->setValidationScheme(XercesDOMParser::Val_Always);
    domParser_->setValidationSchemaFullChecking(true);
  }
  if (saxParser_) {
    saxParser_->setDoNamespaces(true);
    saxParser_->setDoSchema(true);
    saxParser_->setValidationScheme(SAXParser::Val_Always);
    saxParser_->setValidationSchemaFullChecking(true);
  }
}

std::unique_ptr<LValidateResults> LXercesValidator::Validate(const LValidateRequest& request) {
  // Both roads parse with the SAX parser.
  if (!domImplementation_ || !saxParser_ || (!saxMode_ && !domParser_)) return nullptr;
  auto results = NewResults(request, findingSink);

  // The text to read: the validator's own source, else the request's text.
  std::unique_ptr<LStringInputSource> requestText;
  const LStringInputSource* text = presetSource_;
  if (!text && request.text) {
    requestText = std::make_unique<LStringInputSource>(*request.text);
    text = requestText.get();
  }

  // Only regular files are read: a FIFO would keep the parser waiting. A
  // small one is read once, here, for every pass.
  std::string bytes;
  std::unique_ptr<InputSource> bytesSource;
  if (!text) {
    const XMLFileRead read =
        ReadSmallXMLFile(request.path, kWholeReadLimit, bytes, results->general);
    if (read == XMLFileRead::kRefused) return results;
    if (read == XMLFileRead::kRead) bytesSource = MakeFileBytesInputSource(bytes, request.path);
  }
  const auto readInfo = [&](LXMLInfo& info, bool progressive) {
    if (!bytesSource) return infoReader_.Read(text, request.path, info, nullptr, progressive);
    return (progressive && ReadXMLInfoFromPrologBytes(bytes, info)) ||
           infoReader_.ReadFromSource(request.path, bytesSource.get(), info, nullptr, progressive);
  };

  // The root element says whether a schema or a DTD is named; every
  // namespace of the document matters only when the catalog has to decide.
  LXMLInfo info;
  bool infoRead = readInfo(info, true);
  if (infoRead) results->schemaDtdRef = info.HasSchemaReference();
  // A document that is not there gets that said, not a note on its schema.
  if (!infoRead && !text && !PathIsURL(request.path) && !PathExists(request.path)) {
    results->general = FormatText(u"File does not exist: %s", request.path);
    return results;
  }
  const bool externalSchema = !request.externalSchema.empty();
  if (!results->schemaDtdRef && !externalSchema && CatalogHasEntries()) {
    infoRead = readInfo(info, false);
    if (infoRead) results->schemaDtdRef = info.HasSchemaReference();
  }

  // A document without DOCTYPE is never DTD-validated.
  domParser_->setSkipDTDValidation(!info.hasDoctype);
  saxParser_->setSkipDTDValidation(!info.hasDoctype);
  results->isSchema = IsSchemaFileExtension(request.path);
  results->externalSchema = externalSchema;

  if (results->isSchema) {
    LoadGrammarNoCache(request, &info, results.get());
  } else {
    if (!results->schemaDtdRef && !externalSchema) {
      if (!CatalogHasEntries()) {
        AddMessage(*results, kNoSchema);
        return results;
      }
      const bool onlyInstanceNamespace =
          info.hasSchemaInstanceNamespace && info.namespaceURIs.size() == 1;
      if (info.namespaceURIs.empty() || onlyInstanceNamespace) {
        AddMessage(*results, kNoNamespacesInCatalogMode);
        return results;
      }
      AddMessage(*results, kCatalogMode);
    }
    const GrammarKey key = KeyOfGrammars(request, info, infoRead);
    if (saxMode_)
      RunSAXRoad(request, info, text, bytesSource.get(), key, *results);
    else
      RunDOMRoad(request, info, text, bytesSource.get(), key, *results);
  }
  if (results->done && !text)
    ReportUnfinishedUTF8(*results, request.path, bytes, bytesSource != nullptr);
  NoteDroppedFindings(*results);
  results->valid = results->done && results->GetErrorCount() == 0;
  return results;
}

LXercesValidator::GrammarKey LXercesValidator::KeyOfGrammars(const LValidateRequest& request,
                                                             const LXMLInfo& info,
                                                             bool infoRead) const {
  GrammarKey key;
  // A DOCTYPE brings a grammar and entities of the document's own.
  if (!ReuseCachedGrammars(request) || !infoRead || info.hasDoctype || !grammarPool_) return key;
  const bool hints =
      !info.schemaLocationValues.empty() || !info.noNamespaceSchemaLocationValues.empty();
  if (request.externalSchema.empty() && !hints) return key;
  std::u16string& text = key.text;
  text = u"external\n" + request.externalSchema;
  if (!request.externalSchema.empty())
    key.locations.push_back(SchemaLocationItem(request.externalSchema));
  // The parser reads pairs of namespace and location.
  for (const std::u16string& value : info.schemaLocationValues) {
    text += u"\nlocations\n" + value;
    bool location = false;
    std::size_t at = 0;
    while ((at = value.find_first_not_of(u" \t\r\n", at)) != std::u16string::npos) {
      const std::size_t end = std::min(value.find_first_of(u" \t\r\n", at), value.size());
      if (location) key.locations.push_back(value.substr(at, end - at));
      location = !location;
      at = end;
    }
  }
  for (const std::u16string& value : info.noNamespaceSchemaLocationValues) {
    text += u"\nno-namespace\n" + value;
    key.locations.push_back(value);
  }
  // Relative locations are found from the document's folder.
  if (hints || IsRelativePath(request.externalSchema)) {
    std::u16string folder;
    SplitPathFileAndFolder(request.path, folder);
    text += u"\nfolder\n" + folder;
  }
  return key;
}

bool LXercesValidator::IsCurrent(const LRunGrammarSet& set) const {
  if (catalog) {
    if (set.userCatalog != std::shared_ptr<const void>(catalog->GetUserEntries()) ||
        set.standardCatalog != std::shared_ptr<const void>(catalog->GetStandardEntries()) ||
        set.standardSchemasFolder != catalog->GetStandardSchemasFolder())
      return false;
  } else if (set.userCatalog || set.standardCatalog) {
    return false;
  }
  for (const auto& [path, identity] : set.files) {
    // The external schema's identity was read for this document a moment ago.
    platform::FileIdentity now = schemaIdentity_;
    if (path != schemaIdentityPath_ && !platform::ReadFileIdentity(FileNameToBytes(path), now))
      return false;
    if (!(now == identity)) return false;
    // A schema opened in the editor since is read from there.
    std::u16string text, error;
    if (documentLoader &&
        documentLoader->LoadDocument(path, text, error, kOpenDocumentsOnly, kNoSizeLimit))
      return false;
  }
  return true;
}

// The parser remembers the grammars it took from the pool from one parse to
// the next; a parse that uses kept grammars must see only those of its set,
// and no later parse may see a set that is gone. The library forgets them
// when its cached grammars are reset, which here leaves the pool as it is.
template <class Parser>
void LXercesValidator::ForgetGrammarsTaken(Parser& parser) {
  grammarPool_->keepOnClear = true;
  parser.resetCachedGrammarPool();
  grammarPool_->keepOnClear = false;
}

template <class Parser>
void LXercesValidator::BeginKeptGrammars(Parser& parser, const GrammarKey& key, bool ownGrammars) {
  keptGrammarsInParse_ = false;
  LRunGrammarSet* set = nullptr;
  if (!key.text.empty() && grammarPool_) set = grammarPool_->FindRunSet(key.text);
  if (set && !IsCurrent(*set)) {
    grammarPool_->DropRunSet(set);
    set = nullptr;
  }
  schemaIdentityPath_.clear();
  if (key.text.empty() || !grammarPool_) return;
  if (!set) {
    fillingSet_ = std::make_unique<LRunGrammarSet>();
    fillingSet_->key = key.text;
    if (catalog) {
      fillingSet_->userCatalog = catalog->GetUserEntries();
      fillingSet_->standardCatalog = catalog->GetStandardEntries();
      fillingSet_->standardSchemasFolder = catalog->GetStandardSchemasFolder();
    }
    readRecord_ = LXMLReadRecord();
    entityResolver_.record = &readRecord_;
  }
  ForgetGrammarsTaken(parser);
  grammarPool_->BeginRunParse(set ? set : fillingSet_.get(), !set, ownGrammars);
  parser.useCachedGrammarInParse(true);
  parser.cacheGrammarFromParse(!set);
  keptGrammarsInParse_ = true;
}

template <class Parser>
void LXercesValidator::EndKeptGrammars(Parser& parser, const GrammarKey& key,
                                       const LXercesValidateResults& results) {
  if (!keptGrammarsInParse_) return;
  keptGrammarsInParse_ = false;
  grammarPool_->EndRunParse();
  ForgetGrammarsTaken(parser);
  parser.cacheGrammarFromParse(false);
  entityResolver_.record = nullptr;
  if (!fillingSet_) return;
  // Kept only when reading the schemas again would report nothing either,
  // everything read came from files whose identity is known, and no schema
  // was read for a location deeper in the document (another document with
  // the same key need not name it).
  bool keep = results.done && results.droppedFindings == 0 && results.findingsElsewhere == 0 &&
              readRecord_.onlyLocalFiles && !fillingSet_->grammars.empty();
  for (const std::u16string& location : readRecord_.documentSchemaLocations)
    if (std::find(key.locations.begin(), key.locations.end(), location) == key.locations.end())
      keep = false;
  if (keep) {
    fillingSet_->files = std::move(readRecord_.schemaFiles);
    grammarPool_->KeepRunSet(std::move(fillingSet_));
  } else {
    grammarPool_->DiscardRunSet(std::move(fillingSet_));
  }
}

template <class Parser>
bool LXercesValidator::ApplyExternalSchema(Parser& parser, const LValidateRequest& request,
                                           const LXMLInfo& info, LXercesValidateResults& results) {
  // A location set for an earlier run must not stay for this one.
  parser.setExternalSchemaLocation(static_cast<const XMLCh*>(nullptr));
  parser.setExternalNoNamespaceSchemaLocation(static_cast<const XMLCh*>(nullptr));
  schemaIdentityPath_.clear();
  if (request.externalSchema.empty()) return true;

  // A run that keeps grammars opens the schema and reads its root again only
  // when the file changed: the same file was found readable before.
  platform::FileIdentity identity;
  const bool known = ReuseCachedGrammars(request) && !PathIsURL(request.externalSchema) &&
                     platform::ReadFileIdentity(FileNameToBytes(request.externalSchema), identity);
  const bool unchanged =
      known && request.externalSchema == externalSchemaPath_ && identity == externalSchemaIdentity_;
  if (!unchanged && !IsReadableAsXMLFile(request.externalSchema, results.general)) {
    results.done = false;
    return false;
  }
  if (known) {
    schemaIdentityPath_ = request.externalSchema;
    schemaIdentity_ = identity;
  }
  if (!unchanged) {
    LXMLInfo schemaInfo;
    externalSchemaRead_ = ReadXMLInfo(nullptr, request.externalSchema, schemaInfo, nullptr, true);
    externalSchemaNamespace_ = schemaInfo.targetNamespace;
    externalSchemaPath_ = known ? request.externalSchema : std::u16string();
    externalSchemaIdentity_ = identity;
  }
  const bool schemaRead = externalSchemaRead_;
  const bool hasTargetNamespace = schemaRead && !externalSchemaNamespace_.empty();
  if (hasTargetNamespace && !info.noNamespaceSchemaLocationValues.empty()) {
    results.done = false;
    results.general = std::u16string(kTargetNamespaceMismatch);
    return false;
  }
  const std::u16string location = SchemaLocationItem(request.externalSchema);
  if (!info.schemaLocationValues.empty() || hasTargetNamespace) {
    std::u16string space = externalSchemaNamespace_;
    if (!hasTargetNamespace) {
      const std::u16string& first = info.schemaLocationValues.front();
      const std::size_t blank = first.find(u' ');
      if (blank != std::u16string::npos) space = first.substr(0, blank);
    }
    parser.setExternalSchemaLocation((space + u" " + location).c_str());
  } else {
    parser.setExternalNoNamespaceSchemaLocation(location.c_str());
  }
  return true;
}

void LXercesValidator::RunDOMRoad(const LValidateRequest& request, const LXMLInfo& info,
                                  const LStringInputSource* text, const InputSource* bytes,
                                  const GrammarKey& key, LXercesValidateResults& results) {
  // Nothing of the road needs the document's tree: its findings come from
  // the same scanner and handler, so it parses with the SAX parser, which
  // builds none, and keeps its own texts.
  domParser_->resetDocumentPool();
  SAXParser& parser = *saxParser_;
  const bool catalogGrammars = CatalogHasEntries() && ReuseCachedGrammars(request);
  parser.useCachedGrammarInParse(catalogGrammars);
  parser.setErrorHandler(&results.saxHandler);
  if (ApplyExternalSchema(parser, request, info, results)) {
    entityResolver_.BeginParse(info.doctypeSystemId, &results.saxHandler);
    BeginKeptGrammars(parser, key, catalogGrammars);
    results.done = ParseCatching(
        results, request.path,
        [&] {
          LXMLParseBounds bounds(ScannerOf(parser), &results.saxHandler);
          ParseDocument(parser, text, bytes, request.path);
        },
        u"");
    EndKeptGrammars(parser, key, results);
    entityResolver_.EndParse();
  }
  parser.setErrorHandler(nullptr);
  if (!ReuseCachedGrammars(request)) parser.resetCachedGrammarPool();
}

void LXercesValidator::RunSAXRoad(const LValidateRequest& request, const LXMLInfo& info,
                                  const LStringInputSource* text, const InputSource* bytes,
                                  const GrammarKey& key, LXercesValidateResults& results) {
  SAXParser& parser = *saxParser_;
  const bool catalogGrammars = CatalogHasEntries() && ReuseCachedGrammars(request);
  parser.useCachedGrammarInParse(catalogGrammars);
  parser.setErrorHandler(&results.saxHandler);
  if (ApplyExternalSchema(parser, request, info, results)) {
    entityResolver_.BeginParse(info.doctypeSystemId, &results.saxHandler);
    BeginKeptGrammars(parser, key, catalogGrammars);
    results.done = ParseCatching(
        results, request.path,
        [&] {
          LXMLParseBounds bounds(ScannerOf(parser), &results.saxHandler);
          ParseDocument(parser, text, bytes, request.path);
        },
        u"Xerces ");
    EndKeptGrammars(parser, key, results);
    entityResolver_.EndParse();
    if (!ReuseCachedGrammars(request)) parser.resetCachedGrammarPool();
  }
  parser.setErrorHandler(nullptr);
}

std::unique_ptr<LXercesValidateResults> LXercesValidator::CheckWellFormed(
    const LValidateRequest& request) {
  if (!domImplementation_) return nullptr;
  auto results = NewResults(request, findingSink);
  results->wellFormedMode = true;
  // One reader checks one document after another: making one costs more
  // than checking a small document.
  if (!wellFormedReader_) {
    try {
      wellFormedReader_.reset(
          XMLReaderFactory::createXMLReader(XMLPlatformUtils::fgMemoryManager, nullptr));
      // Set once: each setting is looked up by name, which costs more than
      // checking a small document.
      SAX2XMLReader* made = wellFormedReader_.get();
      made->setFeature(XMLUni::fgSAX2CoreValidation, false);
      made->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
      made->setFeature(XMLUni::fgXercesLoadSchema, false);
      made->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
      made->setFeature(XMLUni::fgXercesContinueAfterFatalError, true);
      made->setProperty(XMLUni::fgXercesSecurityManager, GetXMLSecurityManager());
    } catch (const XMLException&) {
    } catch (const std::bad_alloc&) {
    }
  }
  if (!wellFormedReader_) return results;
  SAX2XMLReader* reader = wellFormedReader_.get();
  std::unique_ptr<LStringInputSource> requestText;
  const LStringInputSource* text = presetSource_;
  if (!text && request.text) {
    requestText = std::make_unique<LStringInputSource>(*request.text);
    text = requestText.get();
  }
  std::string bytes;
  std::unique_ptr<InputSource> bytesSource;
  if (!text) {
    const XMLFileRead read =
        ReadSmallXMLFile(request.path, kWholeReadLimit, bytes, results->general);
    if (read == XMLFileRead::kRefused) return results;
    if (read == XMLFileRead::kRead) bytesSource = MakeFileBytesInputSource(bytes, request.path);
  }
  reader->setErrorHandler(&results->saxHandler);
  // Only the document itself is checked: no external entity is read.
  reader->setEntityResolver(nullptr);
  static_cast<SAX2XMLReaderImpl*>(reader)->setXMLEntityResolver(GetNoExternalEntityResolver());
  results->done = ParseCatching(
      *results, request.path,
      [&] {
        LXMLParseBounds bounds(ScannerOf(*static_cast<SAX2XMLReaderImpl*>(reader)),
                               &results->saxHandler);
        ParseDocument(*reader, text, bytesSource.get(), request.path);
      },
      u"");
  reader->setErrorHandler(nullptr);
  // A parse that ended in an exception may leave the reader midway: the
  // next document gets a new one.
  if (!results->done) wellFormedReader_.reset();
  if (results->done && !text)
    ReportUnfinishedUTF8(*results, request.path, bytes, bytesSource != nullptr);
  // Warnings (a second declaration of an attribute list, say) are allowed
  // by XML and do not make a document ill-formed.
  results->wellFormed = results->done && results->GetErrorCount() == 0;
  NoteDroppedFindings(*results);
  return results;
}

Grammar* LXercesValidator::LoadGrammar(const LValidateRequest& request, const LXMLInfo*,
                                       LXercesValidateResults* results, bool cache) {
  if (!results) return nullptr;
  std::unique_ptr<SAXParser> temporary;
  SAXParser* parser = saxParser_.get();
  if (!cache) {
    try {
      temporary = std::make_unique<SAXParser>(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr);
    } catch (const XMLException&) {
    } catch (const std::bad_alloc&) {
    }
    parser = temporary.get();
  }
  if (!parser) return nullptr;
  parser->setDoNamespaces(true);
  parser->setDoSchema(true);
  parser->setValidationScheme(SAXParser::Val_Always);
  parser->setValidationSchemaFullChecking(true);
  parser->setSecurityManager(GetXMLSecurityManager());
  parser->setErrorHandler(&results->saxHandler);
  parser->setXMLEntityResolver(&entityResolver_);
  const Grammar::GrammarType type =
      HasFileExtension(request.path, u"dtd") ? Grammar::DTDGrammarType : Grammar::SchemaGrammarType;
  std::unique_ptr<LStringInputSource> requestText;
  const LStringInputSource* text = presetSource_;
  if (!text && request.text) {
    requestText = std::make_unique<LStringInputSource>(*request.text);
    text = requestText.get();
  }
  Grammar* grammar = nullptr;
  entityResolver_.BeginParse(u"", &results->saxHandler);
  results->done = ParseCatching(
      *results, request.path,
      [&] {
        LXMLParseBounds bounds(ScannerOf(*parser), &results->saxHandler);
        if (text) {
          LXercesValidationInputSource source(*text, request.path);
          grammar = parser->loadGrammar(source, type, cache);
        } else {
          grammar = parser->loadGrammar(request.path.c_str(), type, cache);
        }
      },
      u"Xerces ");
  entityResolver_.EndParse();
  parser->setErrorHandler(nullptr);
  return cache ? grammar : nullptr;
}

void LXercesValidator::ClearGrammarCache() {
  if (domParser_) domParser_->resetCachedGrammarPool();
  if (saxParser_) saxParser_->resetCachedGrammarPool();
  if (grammarPool_) grammarPool_->clear();
}

Grammar* LXercesValidator::RetrieveGrammar(const char16_t* namespaceURI) {
  if (!ownPool_) return nullptr;
  URIGrammarDescription description(namespaceURI ? namespaceURI : u"");
  return grammarPool_->retrieveGrammar(&description);
}

XSModel* LXercesValidator::GetXSModel() {
  if (!ownPool_) return nullptr;
  bool changed = false;
  return grammarPool_->getXSModel(changed);
}

XMLStringPool* LXercesValidator::GetURIStringPool() {
  return ownPool_ ? grammarPool_->getURIStringPool() : nullptr;
}

void LXercesValidator::ReleaseDOMParser() {
  if (domParser_) domParser_->resetDocumentPool();
  domParser_.reset();
  saxParser_.reset();
  wellFormedReader_.reset();
  infoReader_.Clear();
  fillingSet_.reset();
  grammarPool_.reset();
  ownPool_ = false;
}
