/*
 * Fills an LXMLInfo from one SAX pass. The reading functions all end in
 * LXMLInfoReader::ReadFromSource, which lends a handler to the parser, runs the pass and
 * afterwards copies the declaration and the DOCTYPE from the parser; the rest is written by the
 * handler as events arrive. In the handler, start and end events keep the open elements, the depth
 * and the namespace bindings in step, and the recorded paths and the Schematron prefix depend on
 * that. The parser is kept for the next document only if the pass ran through.
 */
#include "xml/parsers/LXMLInfo.h"

#include <algorithm>
#include <memory>
#include <new>
#include <xercesc/framework/XMLPScanToken.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "foundation/LStringInputSource.h"
#include "foundation/TextCase.h"
#include "foundation/TextFormat.h"
#include "xml/parsers/LSAXParser.h"
#include "xml/parsers/XMLParseBounds.h"
#include "xml/parsers/XMLParseSafety.h"
#include "xml/validators/LXercesValidationInputSource.h"

using namespace xercesc;

namespace {

std::u16string Text(const XMLCh* text) {
  return text ? std::u16string(text) : std::u16string();
}

bool IsNamespaceDeclaration(std::u16string_view qname) {
  return qname.substr(0, 5) == u"xmlns";
}

// The prefix a declaration binds: the text after "xmlns:", empty for the
// default namespace (any name that does not have its colon right after "xmlns").
std::u16string DeclaredPrefix(std::u16string_view qname) {
  // "xmlns:xs" has its colon at 5 and 8 characters, which gives "xs"; a bare "xmlns" has no colon
  // and gives the empty prefix.
  if (qname.find(u':') == 5 && qname.size() > 6) return std::u16string(qname.substr(6));
  return {};
}

}  // namespace

bool LXMLInfo::HasSchemaReference() const {
  return hasDoctype || (hasSchemaInstanceNamespace &&
                        (!schemaLocationNames.empty() || !noNamespaceSchemaLocationNames.empty()));
}

bool LXMLInfo::DeclaresISOSchematron() const {
  return std::find(namespaceURIs.begin(), namespaceURIs.end(), kSchematronNamespace) !=
         namespaceURIs.end();
}

bool LXMLInfo::DeclaresSchematron15() const {
  return std::find(namespaceURIs.begin(), namespaceURIs.end(), kSchematron15Namespace) !=
         namespaceURIs.end();
}

// `index` is left alone when neither row matches. A text shorter than a namespace yields a shorter
// piece and so cannot match it.
bool MatchLeadingPrefix(std::u16string_view text, int& index) {
  for (int row = 0; row < 2; ++row) {
    if (text.substr(0, kSignatureNamespaces[row].size()) == kSignatureNamespaces[row]) {
      index = row;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------

LXMLInfoSAXDocumentHandler::LXMLInfoSAXDocumentHandler(LXMLInfo& info, const char16_t* piTarget)
    : info_(info), piTarget_(piTarget ? piTarget : u"") {}

// The root stands as its bare name without a leading slash; each deeper step has its 1-based
// position among siblings of the same name. The second "b" in root "a" gives "a/b[2]".
std::u16string LXMLInfoSAXDocumentHandler::ElementPath() const {
  std::u16string path;
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    if (i > 0) {
      path += u'/';
      path += elements_[i].name;
      path += u'[' + IntToText(elements_[i].siblingIndex + 1) + u']';
    } else {
      path += elements_[i].name;
    }
  }
  return path;
}

void LXMLInfoSAXDocumentHandler::ExamineRootAttributes(
    const std::vector<LXMLInfoAttribute>& attributes) {
  // Locations are only collected in the loop and judged after it, because an attribute such as
  // xsi:schemaLocation may stand before the xmlns:xsi that decides whether its prefix counts.
  std::vector<std::pair<std::u16string, std::u16string>> locations, noNamespaceLocations;
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    const std::u16string& q = attributes[i].qname;
    const std::u16string& v = attributes[i].value;
    if (IsNamespaceDeclaration(q)) {
      bool instance = false;
      for (std::u16string_view uri : kSchemaInstanceNamespaces) instance |= EqualsNoCase(v, uri);
      if (instance) {
        // When several attributes declare an instance namespace, the last one overwrites the
        // index, URI and prefix of those before.
        info_.hasSchemaInstanceNamespace = true;
        info_.schemaInstanceAttributeIndex = static_cast<int>(i);
        info_.schemaInstanceNamespace = v;
        info_.schemaInstancePrefix = DeclaredPrefix(q);
      } else if (EqualsNoCase(v, kSchemaNamespace)) {
        info_.declaresSchemaNamespace = true;
      } else if (v == kRelaxNGNamespace) {
        info_.isRelaxNG = true;
      } else if (v == kXSLTNamespace) {
        info_.isXSLT = true;
      }
    }
    const std::size_t colon = q.find(u':');
    const std::u16string local = colon == std::u16string::npos ? q : q.substr(colon + 1);
    if (EqualsNoCase(local, u"schemaLocation")) locations.emplace_back(q, v);
    if (EqualsNoCase(local, u"noNamespaceSchemaLocation")) noNamespaceLocations.emplace_back(q, v);
    if (q == u"targetNamespace") info_.targetNamespace = v;
  }
  if (!info_.hasSchemaInstanceNamespace) return;
  const std::u16string& prefix = info_.schemaInstancePrefix;
  // An empty prefix, from an instance namespace declared as the default, accepts every collected
  // name.
  auto accepted = [&](const std::u16string& q) {
    return prefix.empty() || EqualsNoCase(std::u16string_view(q).substr(0, prefix.size()), prefix);
  };
  for (auto& [q, v] : locations) {
    if (!accepted(q)) continue;
    info_.schemaLocationNames.push_back(q);
    info_.schemaLocationValues.push_back(v);
  }
  for (auto& [q, v] : noNamespaceLocations) {
    if (!accepted(q)) continue;
    info_.noNamespaceSchemaLocationNames.push_back(q);
    info_.noNamespaceSchemaLocationValues.push_back(v);
  }
}

void LXMLInfoSAXDocumentHandler::startElement(const XMLCh* const, const XMLCh* const localname,
                                              const XMLCh* const qname, const Attributes& attrs) {
  std::vector<LXMLInfoAttribute> attributes(attrs.getLength());
  for (XMLSize_t i = 0; i < attrs.getLength(); ++i)
    attributes[i] = {Text(attrs.getQName(i)), Text(attrs.getValue(i))};
  // The qualified name is preferred because paths and sibling counts use names as written; the
  // local name only fills in when it is null or empty.
  StartElement(qname && *qname ? Text(qname) : Text(localname), attributes);
}

void LXMLInfoSAXDocumentHandler::StartElement(const std::u16string& name,
                                              const std::vector<LXMLInfoAttribute>& attributes) {
  // Raised before the bindings are recorded, so that the root's carry depth 1 and endElement can
  // find those of the closing element by the same number.
  ++depth_;
  int siblingIndex = 0;
  if (!elements_.empty()) {
    // Counted in the parent before the new element is pushed, since back() would then be the
    // element itself. The first "b" gets 0 and the next 1, whatever other names stand between
    // them.
    int& count = elements_.back().childCounts[name];
    siblingIndex = count++;
  }
  elements_.push_back({name, siblingIndex, {}});

  if (beforeRoot_) {
    // Also what IsRootSeen reports, and so what ends a progressive pass.
    beforeRoot_ = false;
    ExamineRootAttributes(attributes);
  }

  const std::u16string path = ElementPath();
  for (const auto& [q, v] : attributes) {
    if (!IsNamespaceDeclaration(q)) continue;
    const std::u16string prefix = DeclaredPrefix(q);
    info_.namespacePrefixes.push_back(prefix);
    info_.namespaceURIs.push_back(v);
    info_.namespaceXPaths.push_back(path);
    bindings_[v].emplace_back(prefix, depth_);
    int row = 2;
    // Only the first signature namespace met is recorded; later ones do not change the row.
    if (!info_.declaresSignatureNamespace && MatchLeadingPrefix(v, row)) {
      info_.declaresSignatureNamespace = true;
      info_.signatureNamespaceIndex = row;
    }
  }

  std::u16string_view local = name;
  if (const std::size_t colon = local.find(u':'); colon != std::u16string_view::npos)
    local = local.substr(colon + 1);
  // Looks at the bindings in scope, this element's included, and takes the newest one's prefix.
  // Once set, flag and prefix stay, even after that declaration goes out of scope.
  if (!info_.declaresSchematronNamespace) {
    auto found = bindings_.find(std::u16string(kSchematronNamespace));
    if (found != bindings_.end() && !found->second.empty()) {
      info_.declaresSchematronNamespace = true;
      info_.schematronPrefix = found->second.back().first;
    }
  }
  // Runs after the namespace step, so an "include" that itself declares the Schematron namespace
  // counts too.
  if (!info_.hasSchematronInclude && local == u"include")
    info_.hasSchematronInclude = info_.declaresSchematronNamespace;
}

void LXMLInfoSAXDocumentHandler::endElement(const XMLCh* const, const XMLCh* const,
                                            const XMLCh* const) {
  if (!elements_.empty()) elements_.pop_back();
  // Each list is ordered oldest first, so its depths never fall and everything from the first
  // entry at the closing depth on can be cut off: depths 1, 2, 2 become 1 when depth 2 closes.
  // Emptied lists are erased, and erase supplies the next iterator. The depth itself is lowered
  // only afterwards, as the comparison needs the closing element's number.
  for (auto it = bindings_.begin(); it != bindings_.end();) {
    auto& list = it->second;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].second >= depth_) {
        list.resize(i);
        break;
      }
    }
    it = list.empty() ? bindings_.erase(it) : std::next(it);
  }
  --depth_;
}

void LXMLInfoSAXDocumentHandler::processingInstruction(const XMLCh* const target,
                                                       const XMLCh* const data) {
  const std::u16string t = Text(target), d = Text(data);
  if (!piTarget_.empty() && piTarget_ == t) {
    info_.hasRequestedPI = true;
    // Strips quotes at both ends only: for "ab" in quotes, first is 1 and last is 2, so two
    // characters are taken. Data that is empty or all quotes gives an empty string. A later
    // instruction with the same target replaces this value.
    const std::size_t first = d.find_first_not_of(u'"');
    const std::size_t last = d.find_last_not_of(u'"');
    info_.requestedPIData = first == std::u16string::npos ? u"" : d.substr(first, last + 1 - first);
  }
  info_.processingInstructions.emplace_back(t, d);
}

// ---------------------------------------------------------------------------

namespace {

bool RunInfoPass(LSAXParser& parser, LXMLInfoSAXDocumentHandler& handler, const InputSource* source,
                 const std::u16string& path, bool progressive) {
  LXMLParseBounds bounds(ScannerOf(parser), nullptr);
  if (!progressive) {
    if (source)
      parser.parse(*source);
    else
      parser.parse(path.c_str());
    return true;
  }
  XMLPScanToken token;
  const bool started =
      source ? parser.parseFirst(*source, token) : parser.parseFirst(path.c_str(), token);
  if (!started) {
    parser.parseReset(token);
    return false;
  }
  while (!handler.IsRootSeen()) {
    // False means there is nothing more to scan. The pass still succeeds if the root was reported
    // by that same call, as can happen when the document is a single empty element.
    if (!parser.parseNext(token)) return handler.IsRootSeen();
  }
  // Ends the scan left open in mid-document, so that the parser can start on another one.
  parser.parseReset(token);
  return true;
}

}  // namespace

LXMLInfoReader::LXMLInfoReader() = default;
// Defined here, where LSAXParser is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
LXMLInfoReader::~LXMLInfoReader() = default;

void LXMLInfoReader::Clear() {
  parser_.reset();
}

bool LXMLInfoReader::ReadFromSource(std::u16string_view path, const InputSource* source,
                                    LXMLInfo& info, const char16_t* piTarget, bool progressive) {
  // Cleared before anything can fail, so that a false result never leaves values from an earlier
  // document.
  info.Clear();
  std::unique_ptr<LXMLInfoSAXDocumentHandler> handler;
  try {
    if (!parser_) {
      parser_ = std::make_unique<LSAXParser>();
      // Set once, when the parser is made; later passes with the same parser rely on these
      // settings staying in place.
      SetReadOnlyFeatures(*parser_);
    }
    // New for every pass, because it holds the depth, the open elements and whether the root was
    // seen.
    handler = std::make_unique<LXMLInfoSAXDocumentHandler>(info, piTarget);
  } catch (...) {
    // Out of memory too: the parse that follows says so in its own words.
    parser_.reset();
    return false;
  }
  LSAXParser& parser = *parser_;
  parser.ForgetDeclarations();
  // Any fatal error ends the pass, as it must for a document that is not
  // well-formed up to where the pass stops.
  LStopAtFatalErrorHandler errors;
  parser.setContentHandler(handler.get());
  parser.setDTDHandler(handler.get());
  parser.setErrorHandler(&errors);
  const std::u16string pathText(path);
  bool read = false;
  try {
    read = RunInfoPass(parser, *handler, source, pathText, progressive);
  } catch (...) {
  }
  // The handler and the error handler end with this call while the parser may live on, so it must
  // not keep pointers to them.
  parser.setContentHandler(nullptr);
  parser.setDTDHandler(nullptr);
  parser.setErrorHandler(nullptr);
  // A pass that ended early may leave the parser midway: the next one gets
  // a new parser.
  if (!read) {
    parser_.reset();
    return false;
  }
  // Declaration and DOCTYPE are copied only beyond this point: after a failed read `info` may hold
  // what the handler gathered, but neither of these.
  if (!handler->IsRootSeen()) return false;
  info.hasDoctype = parser.doctypeSeen;
  if (info.hasDoctype) {
    info.doctypePublicId = parser.doctypePublicId;
    info.doctypeSystemId = parser.doctypeSystemId;
    info.doctypeRootPrefix = parser.doctypeRootPrefix;
    info.doctypeRootName = parser.doctypeRootName;
  }
  info.xmlVersion = parser.declVersion;
  info.xmlEncoding = parser.declEncoding;
  info.xmlStandalone = parser.declStandalone;
  info.hasXMLDeclaration =
      !info.xmlVersion.empty() || !info.xmlEncoding.empty() || !info.xmlStandalone.empty();
  return true;
}

bool LXMLInfoReader::Read(const LStringInputSource* source, std::u16string_view path,
                          LXMLInfo& info, const char16_t* piTarget, bool progressive) {
  if (!source) return ReadFromSource(path, nullptr, info, piTarget, progressive);
  // Lives on the stack, which is enough because the pass is over before Read returns.
  LXercesValidationInputSource input(*source, path);
  return ReadFromSource(path, &input, info, piTarget, progressive);
}

bool ReadXMLInfoFromSource(std::u16string_view path, const InputSource* source, LXMLInfo& info,
                           const char16_t* piTarget, bool progressive) {
  // The temporary reader makes a parser for this one document and drops it; for many documents a
  // kept LXMLInfoReader saves that cost.
  return LXMLInfoReader().ReadFromSource(path, source, info, piTarget, progressive);
}

bool ReadXMLInfo(const LStringInputSource* source, std::u16string_view path, LXMLInfo& info,
                 const char16_t* piTarget, bool progressive) {
  return LXMLInfoReader().Read(source, path, info, piTarget, progressive);
}
