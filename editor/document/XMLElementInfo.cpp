// The schema half of an XML caret context: the element at the caret is
// resolved to a declaration of the XML Schema or DTD grammar that the
// document's validator holds, and described as plain records (the element,
// the children its content model allows, the attributes it may carry).
#include <algorithm>
#include <set>
#include <xercesc/framework/XMLDTDDescription.hpp>
#include <xercesc/framework/XMLSchemaDescription.hpp>
#include <xercesc/framework/psvi/XSAnnotation.hpp>
#include <xercesc/framework/psvi/XSAttributeDeclaration.hpp>
#include <xercesc/framework/psvi/XSAttributeUse.hpp>
#include <xercesc/framework/psvi/XSComplexTypeDefinition.hpp>
#include <xercesc/framework/psvi/XSElementDeclaration.hpp>
#include <xercesc/framework/psvi/XSModel.hpp>
#include <xercesc/framework/psvi/XSModelGroup.hpp>
#include <xercesc/framework/psvi/XSNamedMap.hpp>
#include <xercesc/framework/psvi/XSNamespaceItem.hpp>
#include <xercesc/framework/psvi/XSParticle.hpp>
#include <xercesc/framework/psvi/XSSimpleTypeDefinition.hpp>
#include <xercesc/sax2/ContentHandler.hpp>
#include <xercesc/util/XMLStringTokenizer.hpp>
#include <xercesc/validators/DTD/DTDElementDecl.hpp>
#include <xercesc/validators/DTD/DTDGrammar.hpp>
#include <xercesc/validators/common/ContentSpecNode.hpp>
#include <xercesc/validators/schema/SchemaGrammar.hpp>

#include "editor/document/DocumentValidationServices.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/XMLCaretContext.h"

using namespace xercesc;

// Turns the names held for the open elements of a caret context into text and describes the
// innermost element from the validator's grammar. CollectXMLElementInfo picks the validator, looks
// the element's name up through the declaration search and then takes either the XML Schema or the
// DTD path to fill the same records. The search walks the open elements for namespace bindings and
// records them in the context, and the schema path later uses those bindings to prefix the child
// names. The open elements must therefore be in place, innermost first, before the collection
// starts. The strings are copied out of the grammar, so the filled records hold no pointers into
// it.
std::u16string LCaretPathName::ToText() const {
  if (!text.empty()) return text;
  std::string bytes;
  // The characters are held last first, each as up to four UTF-8 bytes
  // with the first byte lowest.
  for (auto c = characters.rbegin(); c != characters.rend(); ++c)
    for (std::uint32_t packed = *c; packed != 0; packed >>= 8)
      bytes += static_cast<char>(packed & 0xFF);
  // Decodes the UTF-8 bytes by hand. For the bytes C3 A9, the lead gives length 2 and the mask
  // 0x1F, which leaves 3, and (3 << 6) | 0x29 is 0xE9.
  std::u16string result;
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    // A sequence cut off by the end of the bytes keeps the bits read so far; the step over the
    // full length then ends the outer loop.
    for (int k = 1; k < length && i + k < bytes.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    i += length;
    // Code points above the 16-bit range become a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
    // which gives 0xD83D and 0xDE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      result += static_cast<char16_t>(0xD800 + (code >> 10));
      result += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      result += static_cast<char16_t>(code);
    }
  }
  return result;
}

// A name that already has its text is returned as it stands. One built from the scanned characters
// loses its tag marks wherever they occur, so "</item>" gives "item".
std::u16string CaretPathNameToTagName(const LCaretPathName& name) {
  if (!name.text.empty()) return name.text;
  std::u16string text = name.ToText();
  std::erase_if(text, [](char16_t c) { return c == u'<' || c == u'>' || c == u'/'; });
  return text;
}

namespace {

// Maps a null string to an empty one, so the optional names of the grammar can be passed in
// without a check at each call.
std::u16string Text(const XMLCh* text) {
  return text ? std::u16string(text) : std::u16string();
}

std::vector<std::u16string> Texts(const StringList* list) {
  std::vector<std::u16string> texts;
  if (list)
    for (XMLSize_t i = 0; i < list->size(); ++i) texts.push_back(Text(list->elementAt(i)));
  return texts;
}

// Takes the documentation of an annotation: the text of its last
// "documentation" element, its last non-empty piece.
class LXSAnnotationHandler : public ContentHandler {
public:
  // Keeps a reference to the record, which must outlive the handler; the one use creates both
  // handler and call in the same block.
  explicit LXSAnnotationHandler(LXMLElementInfo& info) : info_(info) {}

  // Strips line feeds from both ends and then the leading blanks, so "\n  Size in mm\n" is kept as
  // "Size in mm". Trailing blanks and tabs stay. A piece that is empty after this leaves the
  // earlier one in place, so the white space between tags does not wipe the text.
  void characters(const XMLCh* const chars, const XMLSize_t /*length*/) override {
    std::u16string text = Text(chars);
    while (!text.empty() && text.back() == u'\n') text.pop_back();
    const size_t start = text.find_first_not_of(u'\n');
    text.erase(0, start == std::u16string::npos ? text.size() : start);
    const size_t blank = text.find_first_not_of(u' ');
    text.erase(0, blank == std::u16string::npos ? text.size() : blank);
    if (!text.empty()) kept_ = std::move(text);
  }
  void endElement(const XMLCh* const /*uri*/, const XMLCh* const localname,
                  const XMLCh* const /*qname*/) override {
    // The local name is compared, so the prefix that the schema uses for its own namespace does
    // not matter. A later documentation element overwrites an earlier one.
    if (Text(localname) == u"documentation") info_.documentation = kept_;
  }
  void endDocument() override {}
  void ignorableWhitespace(const XMLCh* const, const XMLSize_t) override {}
  void processingInstruction(const XMLCh* const, const XMLCh* const) override {}
  void setDocumentLocator(const Locator* const) override {}
  void startDocument() override {}
  void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const,
                    const Attributes&) override {}
  void startPrefixMapping(const XMLCh* const, const XMLCh* const) override {}
  void endPrefixMapping(const XMLCh* const) override {}
  void skippedEntity(const XMLCh* const) override {}

private:
  LXMLElementInfo& info_;
  std::u16string kept_;
};

// Clears the record first, so values of the element described before cannot show through.
// `particle` is null when the element is described by itself and not as part of a content model;
// the occurrence bounds then keep what Clear gave them.
void FillElementInfoFromSchema(const XSParticle* particle, XSElementDeclaration* declaration,
                               LXMLElementInfo& info) {
  info.Clear();
  if (particle) {
    info.minOccurs = static_cast<std::int32_t>(particle->getMinOccurs());
    // An unbounded particle has no usable maximum, so maxOccurs keeps its cleared value to stand
    // for that.
    if (!particle->getMaxOccursUnbounded())
      info.maxOccurs = static_cast<std::int32_t>(particle->getMaxOccurs());
  }
  info.name = Text(declaration->getName());
  info.namespaceURI = Text(declaration->getNamespace());
  if (XSAnnotation* annotation = declaration->getAnnotation()) {
    LXSAnnotationHandler handler(info);
    // The annotation is replayed as SAX events during this call, and the handler writes the
    // documentation into `info` before it goes out of scope.
    annotation->writeAnnotation(&handler);
  }
  XSTypeDefinition* type = declaration->getTypeDefinition();
  // The category has to be tested before the downcast. Elements of a complex type get no
  // enumeration, patterns or type name here.
  if (type && type->getTypeCategory() == XSTypeDefinition::SIMPLE_TYPE) {
    auto* simple = static_cast<XSSimpleTypeDefinition*>(type);
    info.enumeration = Texts(simple->getLexicalEnumeration());
    info.patterns = Texts(simple->getLexicalPattern());
    if (!simple->getAnonymous() && simple->getName()) info.typeName = Text(simple->getName());
  }
}

// The raw name keeps a prefix written in the DTD. The content model is taken as one formatted
// string for display, apart from the child list that CollectDTDContentModel builds.
void FillElementInfoFromDTD(const DTDElementDecl& declaration, LXMLElementInfo& info) {
  info.Clear();
  info.name = Text(declaration.getElementName()->getRawName());
  if (const XMLCh* model = declaration.getFormattedContentModel()) info.contentModel = Text(model);
}

void AddChildElementInfo(const XSParticle* particle, XSElementDeclaration* declaration,
                         std::vector<LXMLElementInfo>& children, bool inherited) {
  LXMLElementInfo info;
  FillElementInfoFromSchema(particle, declaration, info);
  info.inherited = inherited;
  children.push_back(std::move(info));
}

// `skip` holds the declarations a base type gave already: the content of a
// type derived by extension repeats its base's content.
void CollectModelGroupElements(XSModel* model, XSModelGroup* group, LXMLCaretContext& context,
                               int depth, bool inherited, const std::set<const void*>& skip,
                               std::set<const void*>& added) {
  // Noted even for an element that is skipped below, so a derived type that repeats its base's
  // elements still reports its compositor.
  bool metElement = false;
  XSParticleList* particles = group->getParticles();
  for (XMLSize_t i = 0; particles && i < particles->size(); ++i) {
    XSParticle* particle = particles->elementAt(i);
    switch (particle->getTermType()) {
      case XSParticle::TERM_ELEMENT: {
        metElement = true;
        XSElementDeclaration* element = particle->getElementTerm();
        if (skip.count(element)) break;
        // Goes into `added` and not into `skip`, so an element that one type's content names twice
        // is listed twice; the caller merges the set once the type is done.
        added.insert(element);
        // A substitution group head stands for its members.
        bool members = false;
        const XMLCh* space = element->getNamespace();
        // A declaration without a namespace is looked up under the empty one.
        if (XSNamespaceItem* item = model->getNamespaceItem(space ? space : u"")) {
          XSNamedMap<XSObject>* globals = item->getComponents(XSConstants::ELEMENT_DECLARATION);
          for (XMLSize_t k = 0; globals && k < globals->getLength(); ++k) {
            auto* member = static_cast<XSElementDeclaration*>(globals->item(k));
            // Tests for direct membership. With a head "shape" and the members "circle" and
            // "square", the two members are listed and "shape" is not.
            if (member->getSubstitutionGroupAffiliation() != element) continue;
            // The particle is the head's, since a member takes the head's place in the content and
            // so has the same occurrence bounds.
            AddChildElementInfo(particle, member, context.childElements, inherited);
            members = true;
          }
        }
        if (!members) AddChildElementInfo(particle, element, context.childElements, inherited);
        break;
      }
      case XSParticle::TERM_MODELGROUP:
        // A negative depth is handed on unchanged and means no limit, 0 stops at this group, and a
        // positive one counts down. With depth 1 the nested groups are entered, but not the groups
        // inside those.
        if (depth != 0)
          CollectModelGroupElements(model, particle->getModelGroupTerm(), context,
                                    depth > 0 ? depth - 1 : depth, inherited, skip, added);
        break;
      default:
        break;
    }
  }
  // Written after the nested groups have run, so a group with direct elements overrides what its
  // inner groups stored.
  if (metElement) context.compositor = static_cast<std::int32_t>(group->getCompositor());
}

void CollectComplexTypeContent(XSModel* model, XSTypeDefinition* type, LXMLCaretContext& context,
                               bool inherited) {
  // Base types first; anyType is its own base and ends the chain. The chain
  // is walked without recursion.
  std::vector<XSComplexTypeDefinition*> chain;
  // Collects the type and its bases, derived type first. A base that is a simple type ends the
  // walk through the loop condition, and the size test stops a chain after 257 entries.
  for (XSTypeDefinition* t = type; t && t->getTypeCategory() == XSTypeDefinition::COMPLEX_TYPE;) {
    chain.push_back(static_cast<XSComplexTypeDefinition*>(t));
    XSTypeDefinition* base = t->getBaseType();
    if (!base || base == t || chain.size() > 256) break;
    t = base;
  }
  std::set<const void*> fromBases;
  // The reversed walk puts the outermost base first. The declarations of a base must be known
  // before the type that extends it is read, or the repeated content would be listed twice.
  for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
    XSComplexTypeDefinition* complex = *step;
    // Marks the children found in a base type as inherited, and those of the element's own type as
    // not, unless the caller asked for it.
    const bool fromBase = inherited || complex != type;
    std::set<const void*> added;
    XSParticle* particle = complex->getParticle();
    if (particle && particle->getTermType() == XSParticle::TERM_MODELGROUP)
      CollectModelGroupElements(model, particle->getModelGroupTerm(), context, -1, fromBase,
                                fromBases, added);
    XSAttributeUseList* uses = complex->getAttributeUses();
    for (XMLSize_t i = 0; uses && i < uses->size(); ++i) {
      XSAttributeUse* use = uses->elementAt(i);
      XSAttributeDeclaration* declaration = use->getAttrDeclaration();
      // Compares declaration objects and not names, as the content model walk does.
      if (!declaration || fromBases.count(declaration)) continue;
      added.insert(declaration);
      LXMLAttributeInfo attribute;
      attribute.name = Text(declaration->getName());
      attribute.required = use->getRequired();
      if (XSAnnotation* annotation = declaration->getAnnotation())
        attribute.documentation = Text(annotation->getAnnotationString());
      if (XSSimpleTypeDefinition* simple = declaration->getTypeDefinition())
        attribute.enumerationValues = Texts(simple->getLexicalEnumeration());
      context.attributes.push_back(std::move(attribute));
    }
    // Merged after both the elements and the attributes of this type, so the set acts on the types
    // derived from it and not on the type itself.
    fromBases.insert(added.begin(), added.end());
  }
}

// Lists the element names of a DTD content model in reading order without removing repeats: (a, (b
// | c), a) gives a, b, c, a.
void CollectDTDContentModel(const ContentSpecNode* node, std::vector<LXMLElementInfo>& children) {
  // An explicit stack keeps the content model's order: first, then second.
  std::vector<const ContentSpecNode*> pending{node};
  while (!pending.empty()) {
    const ContentSpecNode* current = pending.back();
    pending.pop_back();
    if (!current) continue;
    const QName* name = current->getElement();
    // Nodes without a name, or with an empty one, add no child; the walk still goes on to their
    // operands.
    if (name && name->getLocalPart() && *name->getLocalPart()) {
      LXMLElementInfo child;
      child.name = Text(name->getLocalPart());
      children.push_back(std::move(child));
    }
    // Compares the low four bits alone, so node kinds that differ just in higher bits are walked
    // the same way.
    switch (current->getType() & 0x0F) {
      case ContentSpecNode::ZeroOrOne:
      case ContentSpecNode::ZeroOrMore:
      case ContentSpecNode::OneOrMore:
        pending.push_back(current->getFirst());
        break;
      case ContentSpecNode::Choice:
      case ContentSpecNode::Sequence:
      case ContentSpecNode::All:
        // The stack returns the last entry first, so the second operand is pushed before the
        // first. Either may be null, which the check after the pop takes care of.
        pending.push_back(current->getSecond());
        pending.push_back(current->getFirst());
        break;
      default:
        break;
    }
  }
}

// Asks the model whether it has a component for the declaration. A null model or an unknown
// declaration gives false, so the callers can cast without a further test.
bool IsElementDeclaration(XSModel* model, XMLElementDecl* declaration) {
  XSObject* object = model ? model->getXSObject(declaration) : nullptr;
  return object && object->getType() == XSConstants::ELEMENT_DECLARATION;
}

XSElementDeclaration* SchemaComponentOf(XSModel* model, XMLElementDecl* declaration) {
  if (!declaration || declaration->getObjectType() != XMLElementDecl::Schema) return nullptr;
  return IsElementDeclaration(model, declaration)
             ? static_cast<XSElementDeclaration*>(model->getXSObject(declaration))
             : nullptr;
}

// Bundles what the lookups share during one CollectXMLElementInfo call. It holds references and a
// borrowed grammar pointer and owns none of them.
struct LDeclarationSearch {
  LQuorriDocument& document;
  LXercesValidator& validator;
  // The grammar the document's own validator loaded: the fallback for a key
  // the pool does not know (DTDs are kept by their root name).
  Grammar* documentGrammar;
  LXMLCaretContext& context;
};

// Finds the declarations for a qualified name and, on the way, records the namespace bindings in
// scope. `grammar` is set together with a non-empty `found`; otherwise both come back empty.
void FindXMLElementDeclarations(LDeclarationSearch& search, const std::u16string& qualifiedName,
                                std::vector<XMLElementDecl*>& found, Grammar*& grammar) {
  found.clear();
  grammar = nullptr;
  const size_t colon = qualifiedName.find(u':');
  const std::u16string prefix =
      colon == std::u16string::npos ? std::u16string() : qualifiedName.substr(0, colon);
  const std::u16string localName =
      colon == std::u16string::npos ? qualifiedName : qualifiedName.substr(colon + 1);
  // The attribute that binds the name's prefix: "p:item" looks for "xmlns:p", and plain "item"
  // looks for the default "xmlns".
  const std::u16string wanted = prefix.empty() ? u"xmlns" : u"xmlns:" + prefix;

  bool known = false;
  std::u16string space;
  for (const LCaretPathEntry& entry : search.context.openElements) {
    for (size_t i = 0; i < entry.attributeNames.size() && i < entry.attributeValues.size(); ++i) {
      const std::u16string name = entry.attributeNames[i].ToText();
      std::u16string value = entry.attributeValues[i].ToText();
      std::erase(value, u'"');
      // The open elements run from the innermost outwards, so the first match is the nearest
      // binding and outer ones are shadowed by it.
      if (!known && name == wanted) {
        space = value;
        known = true;
      }
      if (name.rfind(u"xmlns", 0) == 0) {
        const size_t at = name.find(u':');
        const std::u16string bound = at == std::u16string::npos ? u"" : name.substr(at + 1);
        // The default namespace is stored with an empty prefix. As emplace does not replace an
        // entry, the innermost prefix bound to a namespace is the one kept, and a second search
        // for the parent changes nothing.
        search.context.namespacePrefixes.emplace(value, bound);
      }
    }
  }

  XSModel* model = search.validator.GetXSModel();
  if (!model) return;
  XMLStringPool* uris = search.validator.GetURIStringPool();
  bool haveId = false;
  unsigned int uriId = 0;
  if (known && !space.empty() && uris) {
    uriId = uris->getId(space.c_str());
    haveId = true;
  }
  // The grammar key falls back in steps: the namespace bound in the document, then the document's
  // target namespace, then the location of its DTD.
  std::u16string key = space;
  if (key.empty()) key = search.document.schemaTargetNamespace;
  if (key.empty() && search.document.xmlSchemaLocationIsDTD)
    key = search.document.xmlSchemaLocation;
  Grammar* candidate = search.validator.RetrieveGrammar(key.c_str());
  if (!candidate) candidate = search.documentGrammar;
  if (!candidate) return;

  if (candidate->getGrammarType() == Grammar::SchemaGrammarType) {
    auto* schema = static_cast<SchemaGrammar*>(candidate);
    // Without a binding in the document, the grammar's own target namespace qualifies the name.
    if (!haveId && uris) uriId = uris->getId(Text(schema->getTargetNamespace()).c_str());
    // Global declarations first, then the local ones of every scope.
    for (const unsigned int scope : {static_cast<unsigned int>(Grammar::TOP_LEVEL_SCOPE),
                                     static_cast<unsigned int>(Grammar::UNKNOWN_SCOPE)}) {
      XMLElementDecl* declaration =
          schema->getElemDecl(uriId, localName.c_str(), qualifiedName.c_str(), scope);
      if (declaration && IsElementDeclaration(model, declaration)) {
        found.push_back(declaration);
        grammar = candidate;
        // The first hit in these two scopes ends the search with one candidate, so the
        // scope-by-scope walk below is not reached.
        return;
      }
    }
    // With no namespace bound for the name, the local declarations are looked up as unqualified
    // ones.
    if (!known && uris) uriId = uris->getId(u"");
    for (unsigned int scope = 0; scope < schema->getScopeCount(); ++scope) {
      XMLElementDecl* declaration =
          schema->getElemDecl(uriId, localName.c_str(), qualifiedName.c_str(), scope);
      // The same local name may be declared in several types, so hits from different scopes are
      // gathered and FindXMLElementDeclaration chooses between them.
      if (declaration && IsElementDeclaration(model, declaration)) found.push_back(declaration);
    }
    if (!found.empty()) grammar = candidate;
    return;
  }
  if (candidate->getGrammarType() == Grammar::DTDGrammarType) {
    // A DTD has no namespaces, so the URI id is 0 and no schema component is asked for.
    XMLElementDecl* declaration =
        candidate->getElemDecl(0, localName.c_str(), qualifiedName.c_str(),
                               static_cast<unsigned int>(Grammar::UNKNOWN_SCOPE));
    if (declaration) {
      found.push_back(declaration);
      grammar = candidate;
    }
  }
}

// A single candidate is returned without looking at the parent. When there are several and the
// parent does not settle it, the result is null and not an arbitrary pick.
XMLElementDecl* FindXMLElementDeclaration(LDeclarationSearch& search, const std::u16string& name,
                                          const LCaretPathEntry* parent, Grammar*& grammar) {
  std::vector<XMLElementDecl*> candidates;
  FindXMLElementDeclarations(search, name, candidates, grammar);
  if (candidates.size() == 1) return candidates.front();
  if (candidates.empty()) return nullptr;
  // A local name declared in several types: the one inside the parent's type.
  std::vector<XMLElementDecl*> parents;
  FindXMLElementDeclarations(search, parent ? CaretPathNameToTagName(parent->tagName) : u"",
                             parents, grammar);
  XSModel* model = search.validator.GetXSModel();
  for (XMLElementDecl* candidate : candidates) {
    XSElementDeclaration* element = SchemaComponentOf(model, candidate);
    if (!element) continue;
    XSComplexTypeDefinition* enclosing = element->getEnclosingCTDefinition();
    for (XMLElementDecl* parentDeclaration : parents) {
      XSElementDeclaration* parentElement = SchemaComponentOf(model, parentDeclaration);
      // A local declaration belongs to the complex type it was written in. If "name" is declared
      // in two types, the one whose enclosing type is the parent element's type matches.
      if (parentElement && enclosing && parentElement->getTypeDefinition() == enclosing)
        return candidate;
    }
  }
  return nullptr;
}

}  // namespace

// Returns false before touching the context when there is no validator or no open element. After
// that the lists are emptied first, so a failed lookup leaves no children or attributes of an
// earlier element.
bool LQuorriDocument::CollectXMLElementInfo(LXMLCaretContext& context) {
  LDocumentValidationServices* services = ValidationServices();
  if (!services) return false;
  LXercesValidator* validator = nullptr;
  Grammar* documentGrammar = nullptr;
  if (useBuiltInGrammars) {
    // The built-in grammars belong to the shared schema validator, so there is no document grammar
    // to fall back on.
    validator = services->SchemaValidator();
  } else if (xmlGrammar) {
    validator = xmlGrammar->validator.get();
    documentGrammar = xmlGrammar->grammar;
  }
  if (!validator || context.openElements.empty()) return false;
  // Stands for no compositor until a group with elements is met.
  context.compositor = -1;
  context.childElements.clear();
  context.attributes.clear();

  LDeclarationSearch search{*this, *validator, documentGrammar, context};
  const std::u16string name = CaretPathNameToTagName(context.openElements.front().tagName);
  const LCaretPathEntry* parent =
      context.openElements.size() > 1 ? &context.openElements[1] : nullptr;
  Grammar* grammar = nullptr;
  XMLElementDecl* declaration = FindXMLElementDeclaration(search, name, parent, grammar);
  if (!declaration) return false;

  if (declaration->getObjectType() == XMLElementDecl::Schema) {
    XSModel* model = validator->GetXSModel();
    if (XSElementDeclaration* element = SchemaComponentOf(model, declaration)) {
      // No particle is passed, as the element at the caret is described on its own.
      FillElementInfoFromSchema(nullptr, element, context.element);
      CollectComplexTypeContent(model, element->getTypeDefinition(), context, false);
      for (LXMLElementInfo& child : context.childElements) {
        if (child.namespaceURI.empty()) continue;
        const auto bound = context.namespacePrefixes.find(child.namespaceURI);
        // Names a child the way the document would write it: "item" of a namespace bound to "p"
        // becomes "p:item". A default binding leaves the name bare. This must follow the lookup,
        // which fills the prefixes.
        if (bound != context.namespacePrefixes.end() && !bound->second.empty())
          child.name = bound->second + u":" + child.name;
      }
    }
  } else if (declaration->getObjectType() == XMLElementDecl::DTD) {
    const auto& dtd = static_cast<const DTDElementDecl&>(*declaration);
    FillElementInfoFromDTD(dtd, context.element);
    context.attributes.clear();
    XMLAttDefList& definitions = dtd.getAttDefList();
    for (XMLSize_t i = 0; i < definitions.getAttDefCount(); ++i) {
      const XMLAttDef& definition = definitions.getAttDef(i);
      LXMLAttributeInfo attribute;
      attribute.name = Text(definition.getFullName());
      attribute.required = definition.getDefaultType() == XMLAttDef::Required ||
                           definition.getDefaultType() == XMLAttDef::Required_And_Fixed;
      const std::u16string values = Text(definition.getEnumeration());
      // Splits the enumeration at white space. "red green" gives two values; the last one has no
      // blank behind it, so the npos of the search is cut to the length.
      for (size_t at = 0; at < values.size();) {
        const size_t start = values.find_first_not_of(u" \t\r\n", at);
        if (start == std::u16string::npos) break;
        const size_t end = std::min(values.find_first_of(u" \t\r\n", start), values.size());
        attribute.enumerationValues.push_back(values.substr(start, end - start));
        at = end;
      }
      context.attributes.push_back(std::move(attribute));
    }
    const ContentSpecNode* content = dtd.getContentSpec();
    if (content && content->getType() != ContentSpecNode::Leaf)
      CollectDTDContentModel(content, context.childElements);
  }

  // Reports where the grammar came from: the first location hint of a schema, or the system id of
  // a DTD. Without either, the context's location is left as it was.
  if (grammar && grammar->getGrammarDescription()) {
    if (grammar->getGrammarType() == Grammar::SchemaGrammarType) {
      auto* description = static_cast<XMLSchemaDescription*>(grammar->getGrammarDescription());
      const RefArrayVectorOf<XMLCh>* hints = description->getLocationHints();
      if (hints && hints->size() > 0) context.grammarLocation = Text(hints->elementAt(0));
    } else if (grammar->getGrammarType() == Grammar::DTDGrammarType) {
      auto* description = static_cast<XMLDTDDescription*>(grammar->getGrammarDescription());
      if (description->getSystemId() && *description->getSystemId())
        context.grammarLocation = Text(description->getSystemId());
    }
  }
  return true;
}
