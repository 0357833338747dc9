#include "xml/validators/schematron/SchematronSchemaChecks.h"

#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "foundation/LStringInputSource.h"
#include "foundation/TextFormat.h"
#include "xml/XMLNamespaces.h"
#include "xml/parsers/LSAXParser.h"
#include "xml/parsers/XMLInputFiles.h"
#include "xml/parsers/XMLParseBounds.h"
#include "xml/parsers/XMLParseSafety.h"

using namespace xercesc;

namespace {

// Inclusions nested deeper than this are taken for a cycle, as the includes
// stylesheet takes them.
constexpr int kInclusionDepthLimit = 40;
// Elements looked into below one another, across inclusions: the walks are
// recursive, and a schema means nothing at such depths.
constexpr int kElementDepthLimit = 4000;

// One element of either Schematron namespace, with the attributes the checks
// read and where its start tag stands.
struct LSchElement {
  std::u16string name;  // local name
  bool iso = false;
  std::u16string id, letName, rule, abstract, href, documents;
  bool hasDocuments = false;
  const std::u16string* file = nullptr;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  std::vector<LSchElement*> children;  // after inclusions are resolved
};

std::u16string_view Text(const XMLCh* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

// Builds the elements of one file; elements of other namespaces and what
// they hold are left out.
class LSchTreeHandler : public DefaultHandler {
public:
  LSchTreeHandler(std::deque<LSchElement>& store, const std::u16string* file)
      : store_(store), file_(file) {}

  void setDocumentLocator(const Locator* const locator) override { locator_ = locator; }

  void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const,
                    const Attributes& attrs) override {
    const std::u16string_view ns = Text(uri);
    if (foreignDepth_ > 0 || (ns != kSchematronNamespace && ns != kSchematron15Namespace)) {
      ++foreignDepth_;
      return;
    }
    LSchElement& element = store_.emplace_back();
    element.name = Text(localname);
    element.iso = ns == kSchematronNamespace;
    element.file = file_;
    if (locator_) {
      element.line = static_cast<std::uint32_t>(locator_->getLineNumber());
      element.column = static_cast<std::uint32_t>(locator_->getColumnNumber());
    }
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
      if (!Text(attrs.getURI(i)).empty()) continue;
      const std::u16string_view name = Text(attrs.getLocalName(i));
      const std::u16string value(Text(attrs.getValue(i)));
      if (name == u"id")
        element.id = value;
      else if (name == u"name")
        element.letName = value;
      else if (name == u"rule")
        element.rule = value;
      else if (name == u"abstract")
        element.abstract = value;
      else if (name == u"href")
        element.href = value;
      else if (name == u"documents") {
        element.documents = value;
        element.hasDocuments = true;
      }
    }
    if (!open_.empty()) open_.back()->children.push_back(&element);
    if (!root_) root_ = &element;
    open_.push_back(&element);
  }

  void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
    if (foreignDepth_ > 0) {
      --foreignDepth_;
      return;
    }
    if (!open_.empty()) open_.pop_back();
  }

  LSchElement* Root() const { return root_; }

private:
  std::deque<LSchElement>& store_;
  const std::u16string* file_;
  const Locator* locator_ = nullptr;
  std::vector<LSchElement*> open_;
  LSchElement* root_ = nullptr;
  int foreignDepth_ = 0;
};

std::u16string Trimmed(std::u16string_view text) {
  constexpr std::u16string_view kBlanks = u" \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::u16string_view::npos) return {};
  return std::u16string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

class LSchematronSchemaChecker {
public:
  explicit LSchematronSchemaChecker(LValidateResults& results) : results_(results) {}

  std::size_t Run(const std::u16string& schemaPath, const std::u16string& schemaText) {
    LSchElement* root =
        schemaText.empty() ? Load(schemaPath, 0) : Parse(schemaPath, &schemaText, 0);
    root_ = root;
    if (root) Check(*root, nullptr, false, 0);
    return added_;
  }

private:
  // Reads one file (or the schema text) into elements, its inclusions
  // resolved; null when it cannot be read.
  LSchElement* Parse(const std::u16string& path, const std::u16string* text, int depth) {
    const std::u16string* file = &files_.emplace_back(path);
    LSchTreeHandler handler(store_, file);
    try {
      LSAXParser parser;
      LStopAtFatalErrorHandler errors;
      parser.setContentHandler(&handler);
      parser.setErrorHandler(&errors);
      parser.setFeature(XMLUni::fgSAX2CoreValidation, false);
      parser.setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
      parser.setFeature(XMLUni::fgXercesLoadSchema, false);
      parser.setFeature(XMLUni::fgXercesLoadExternalDTD, false);
      parser.setProperty(XMLUni::fgXercesSecurityManager, GetXMLSecurityManager());
      parser.setXMLEntityResolver(GetNoExternalEntityResolver());
      LXMLParseBounds bounds(ScannerOf(parser), nullptr);
      if (text) {
        LStringInputSource source(*text);
        if (!path.empty()) source.setSystemId(path.c_str());
        parser.parse(source);
      } else {
        parser.parse(path.c_str());
      }
    } catch (...) {
      // Not well-formed or not readable: the compilation says why.
      return nullptr;
    }
    LSchElement* root = handler.Root();
    if (root) ResolveInclusions(*root, depth);
    return root;
  }

  LSchElement* Load(const std::u16string& path, int depth) {
    const auto known = loaded_.find(path);
    if (known != loaded_.end()) return known->second;
    std::u16string error;
    if (path.empty() || !IsReadableAsXMLFile(path, error)) return nullptr;
    // A file that is being read further up includes itself: left as it is.
    loaded_[path] = nullptr;
    LSchElement* root = Parse(path, nullptr, depth);
    loaded_[path] = root;
    return root;
  }

  // The element an href of an element of `file` names: the root of the file,
  // or the element of the fragment's id.
  LSchElement* Target(const std::u16string& href, const std::u16string& file, LSchElement* own,
                      int depth) {
    const std::u16string reference = Trimmed(href);
    const std::size_t hash = reference.find(u'#');
    const std::u16string location = reference.substr(0, hash);
    const std::u16string fragment =
        hash == std::u16string::npos ? std::u16string() : reference.substr(hash + 1);
    LSchElement* document = own;
    if (!location.empty()) {
      const std::u16string path = LocalPathOfSystemId(location, file);
      document = path.empty() ? nullptr : Load(path, depth + 1);
    }
    if (!document || fragment.empty()) return document;
    return FindById(*document, fragment, 0);
  }

  static LSchElement* FindById(LSchElement& element, const std::u16string& id, int depth) {
    if (element.id == id) return &element;
    if (depth > kElementDepthLimit) return nullptr;
    for (LSchElement* child : element.children) {
      if (LSchElement* found = FindById(*child, id, depth + 1)) return found;
    }
    return nullptr;
  }

  // Puts in place of every include the element it names (the children of a
  // schema) and in place of every extends with an href the children of the
  // element it names, as the includes stylesheet does.
  void ResolveInclusions(LSchElement& root, int depth) {
    std::vector<LSchElement*> pending{&root};
    while (!pending.empty()) {
      LSchElement* element = pending.back();
      pending.pop_back();
      std::vector<LSchElement*> children;
      for (LSchElement* child : element->children) {
        const bool include = child->name == u"include";
        const bool extendsFile = child->name == u"extends" && !Trimmed(child->href).empty();
        LSchElement* target = nullptr;
        if ((include || extendsFile) && depth < kInclusionDepthLimit)
          target = Target(child->href, *child->file, &root, depth);
        if (!target || target == element) {
          children.push_back(child);
          pending.push_back(child);
        } else if (extendsFile || target->name == u"schema") {
          children.insert(children.end(), target->children.begin(), target->children.end());
        } else {
          children.push_back(target);
        }
      }
      element->children = std::move(children);
    }
  }

  void Add(const LSchElement& at, const std::u16string& description) {
    // A file included twice would report its errors twice.
    if (!reported_.emplace(at.file, at.line, at.column, description).second) return;
    auto finding = std::make_unique<LValidateResult>();
    finding->kind = kValidateResultError;
    finding->file = at.file ? *at.file : std::u16string();
    finding->line = at.line;
    finding->column = at.column;
    finding->description = description;
    results_.AddFinding(std::move(finding));
    ++added_;
  }

  std::u16string Where(const LSchElement& element, const LSchElement& seenFrom) const {
    const std::u16string file = element.file ? *element.file : std::u16string();
    if (seenFrom.file && file == *seenFrom.file) return FormatText(u"line %u", element.line);
    return FormatText(u"line %u of %s", element.line, EscapeHTMLText(file));
  }

  // The lets among `elements`, each checked against those seen in its scope
  // before; `seen` keeps the first of each name.
  void CheckLets(const std::vector<LSchElement*>& elements,
                 std::map<std::u16string, const LSchElement*>& seen) {
    for (const LSchElement* element : elements) {
      if (element->name != u"let") continue;
      const std::u16string name = Trimmed(element->letName);
      const auto [first, added] = seen.emplace(name, element);
      if (added) continue;
      Add(*element, FormatText(u"Duplicate let \"%s\": the variable is declared on %s already, "
                               u"in the same scope.",
                               EscapeHTMLText(name), Where(*first->second, *element)));
    }
  }

  static bool IsAbstract(const LSchElement& element) {
    return Trimmed(element.abstract) == u"true";
  }

  // The lets of the schema, of every pattern and of a phase are one scope:
  // they are all variables of the whole document. Lets of rules, and of
  // abstract patterns before they are instantiated, have their own.
  void CheckSchemaLets(const LSchElement& schema) {
    std::map<std::u16string, const LSchElement*> global;
    CheckLets(schema.children, global);
    for (const LSchElement* child : schema.children) {
      if (child->name == u"pattern" && !IsAbstract(*child)) CheckLets(child->children, global);
    }
    for (const LSchElement* child : schema.children) {
      if (child->name != u"phase") continue;
      std::map<std::u16string, const LSchElement*> phase = global;
      CheckLets(child->children, phase);
    }
  }

  // `inSchema`: the element is a child of the schema element, whose lets,
  // pattern lets and phase lets CheckSchemaLets looks at.
  void Check(LSchElement& element, LSchElement* pattern, bool inSchema, int depth) {
    if (visits_++ > kVisitLimit || depth > kElementDepthLimit) return;
    if (element.hasDocuments) {
      const std::u16string named = element.id.empty() ? u"A " + element.name
                                                      : FormatText(u"The %s \"%s\"", element.name,
                                                                   EscapeHTMLText(element.id));
      Add(element, FormatText(u"%s names subordinate documents (documents=\"%s\"): subordinate "
                              u"documents are not supported.",
                              named, EscapeHTMLText(element.documents)));
    }
    const bool checkedWithSchema =
        inSchema &&
        (element.name == u"phase" || (element.name == u"pattern" && !IsAbstract(element)));
    if (element.name == u"schema") {
      CheckSchemaLets(element);
    } else if (!checkedWithSchema) {
      std::map<std::u16string, const LSchElement*> own;
      CheckLets(element.children, own);
    }
    if (element.name == u"rule" && element.iso) CheckExtends(element, pattern);
    LSchElement* childPattern = element.name == u"pattern" ? &element : pattern;
    for (LSchElement* child : element.children)
      Check(*child, childPattern, element.name == u"schema", depth + 1);
  }

  void CheckExtends(const LSchElement& rule, const LSchElement* pattern) {
    for (const LSchElement* child : rule.children) {
      if (child->name != u"extends" || !Trimmed(child->href).empty()) continue;
      const std::u16string id = Trimmed(child->rule);
      bool found = false;
      if (pattern) {
        for (const LSchElement* sibling : pattern->children) {
          if (sibling->name == u"rule" && IsAbstract(*sibling) && Trimmed(sibling->id) == id)
            found = true;
        }
      }
      if (found) continue;
      const LSchElement* elsewhere = root_ ? FindById(*root_, id, 0) : nullptr;
      Add(*child,
          FormatText(elsewhere && elsewhere->name == u"rule"
                         ? u"The rule extends \"%s\", which is not an abstract rule of the same "
                           u"pattern."
                         : u"The rule extends \"%s\", which is not found: no abstract rule of the "
                           u"same pattern has this id.",
                     EscapeHTMLText(id)));
    }
  }

  static constexpr std::size_t kVisitLimit = 1000000;

  LValidateResults& results_;
  std::deque<LSchElement> store_;
  std::list<std::u16string> files_;
  std::map<std::u16string, LSchElement*> loaded_;
  std::set<std::tuple<const std::u16string*, std::uint32_t, std::uint32_t, std::u16string>>
      reported_;
  LSchElement* root_ = nullptr;
  std::size_t added_ = 0;
  std::size_t visits_ = 0;
};

}  // namespace

std::size_t CheckSchematronSchema(const std::u16string& schemaPath,
                                  const std::u16string& schemaText, LValidateResults& results) {
  LSchematronSchemaChecker checker(results);
  return checker.Run(schemaPath, schemaText);
}
