/*
 * Evaluates an XPath expression against a document's text by calling a Java class through JNI, and
 * ties the resulting nodes back to a DOM parsed here from the same text. EvaluateXPathOnText
 * parses the text, settles the context element and turns it into child positions, which
 * CallEvaluator passes to Java. The answer comes back as string triples, in which a node is again
 * named by child positions; LLocatedNodes follows these through the DOM. Both directions depend on
 * the two sides counting child elements alike, from 0.
 */
#include "xml/java/XPathEvaluation.h"

#include <jni.h>

#include <unordered_map>
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "xml/catalog/LXercesXMLEntityResolver.h"
#include "xml/java/LJavaVM.h"
#include "xml/java/LSaxonJavaVM.h"
#include "xml/parsers/DOMPositions.h"

namespace {

using xercesc::DOMNode;

constexpr const char* kEvaluatorClass = "QuorriXPathEvaluator";
// Three strings and an int array go in, a string array comes out. JNI looks the method up by
// exactly this signature, so it must change together with the Java method.
constexpr const char* kEvaluateSignature =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;[I)[Ljava/lang/String;";

// One item as the Java side writes it.
struct LJavaItem {
  std::u16string kind;
  std::u16string text;
  std::u16string location;  // element positions, "@name"; for an error its code
};

// The length is passed along, so the view needs no terminating null.
jstring NewString(JNIEnv* env, std::u16string_view text) {
  return env->NewString(reinterpret_cast<const jchar*>(text.data()),
                        static_cast<jsize>(text.size()));
}

// Copies the characters, so the text outlives the Java reference; a null reference gives an empty
// text.
std::u16string StringOf(JNIEnv* env, jstring value) {
  if (value == nullptr) return {};
  const jsize length = env->GetStringLength(value);
  std::u16string text(static_cast<std::size_t>(length), u'\0');
  env->GetStringRegion(value, 0, length, reinterpret_cast<jchar*>(text.data()));
  return text;
}

// Runs the Java evaluator; false, with `why`, when it cannot be called.
bool CallEvaluator(std::u16string_view text, std::u16string_view systemId,
                   std::u16string_view expression, const std::vector<int>& steps,
                   std::vector<LJavaItem>& items, std::u16string& why) {
  JNIEnv* env = LJavaVM::GetEnv();
  if (env == nullptr) {
    // Borrows the wording the transformations use; front() relies on AddNoJavaError having
    // appended a message to the empty list.
    LXSLMessageList messages;
    LSaxonJavaVM::AddNoJavaError(messages);
    why = messages.front().text;
    return false;
  }
  if (env->PushLocalFrame(64) != 0) {
    env->ExceptionClear();
    why = u"The Java machine has no room for the evaluation.";
    return false;
  }
  bool called = false;
  jclass type = env->FindClass(kEvaluatorClass);
  jmethodID evaluate =
      type ? env->GetStaticMethodID(type, "evaluate", kEvaluateSignature) : nullptr;
  // Null stands for a missing class as well as a missing method. Either lookup leaves a Java
  // exception pending, which is cleared before going on.
  if (evaluate == nullptr) {
    env->ExceptionClear();
    why = u"The XPath evaluator is not on the Java class path (quorri-xsl.jar).";
  } else {
    // An empty array stands for the document node as context.
    jintArray contextSteps = env->NewIntArray(static_cast<jsize>(steps.size()));
    if (contextSteps != nullptr && !steps.empty()) {
      std::vector<jint> values(steps.begin(), steps.end());
      env->SetIntArrayRegion(contextSteps, 0, static_cast<jsize>(values.size()), values.data());
    }
    auto result = static_cast<jobjectArray>(
        env->CallStaticObjectMethod(type, evaluate, NewString(env, text), NewString(env, systemId),
                                    NewString(env, expression), contextSteps));
    if (env->ExceptionCheck()) {
      env->ExceptionClear();
      why = u"The XPath evaluator failed in Java.";
    } else if (result != nullptr) {
      const jsize count = env->GetArrayLength(result);
      // Three strings make one item. The bound drops an incomplete triple at the end: with 7
      // strings, i takes the values 0 and 3, and the seventh string is ignored.
      for (jsize i = 0; i + 2 < count; i += 3) {
        LJavaItem item;
        std::u16string* fields[] = {&item.kind, &item.text, &item.location};
        for (jsize field = 0; field < 3; ++field) {
          auto value = static_cast<jstring>(env->GetObjectArrayElement(result, i + field));
          *fields[field] = StringOf(env, value);
          // Released at once, because a long result would otherwise pile up three references per
          // item in a frame requested for 64.
          env->DeleteLocalRef(value);
        }
        items.push_back(std::move(item));
      }
      // An error in the expression arrives as an item of kind "Error" and still counts as called.
      called = true;
    }
  }
  env->PopLocalFrame(nullptr);
  return called;
}

// The positions among the parents' child elements from the document node
// down to `element`.
std::vector<int> ElementSteps(const DOMNode* element) {
  // Walks upward and inserts at the front, so the root element's 0 ends up first: the third child
  // element of the root gives {0, 2}. Texts and comments between elements are not counted.
  std::vector<int> steps;
  for (const DOMNode* at = element; at && at->getNodeType() == DOMNode::ELEMENT_NODE;
       at = at->getParentNode()) {
    int index = 0;
    for (const DOMNode* before = at->getPreviousSibling(); before;
         before = before->getPreviousSibling())
      if (before->getNodeType() == DOMNode::ELEMENT_NODE) ++index;
    steps.insert(steps.begin(), index);
  }
  return steps;
}

// The nodes the Java side located (element positions, then "@name"), with
// the child elements of each parent listed once: results may be thousands of
// siblings.
class LLocatedNodes {
public:
  explicit LLocatedNodes(xercesc::DOMDocument* document) : document_(document) {}

  // Follows one step per slash-separated part: "0/2/@id" goes to the root element, to its third
  // child element, then to that element's attribute id. An empty location gives the document
  // itself. Null means that the location does not fit this DOM, such as an index past the last
  // child or a step that is no number.
  DOMNode* At(std::u16string_view location) {
    DOMNode* node = document_;
    std::size_t at = 0;
    while (at < location.size() && node != nullptr) {
      std::size_t end = location.find(u'/', at);
      if (end == std::u16string_view::npos) end = location.size();
      const std::u16string_view step = location.substr(at, end - at);
      at = end + 1;
      if (!step.empty() && step[0] == u'@') {
        if (node->getNodeType() != DOMNode::ELEMENT_NODE) return nullptr;
        // Copied because getAttributeNode needs a null-terminated name, which a view into the
        // location does not give.
        const std::u16string name(step.substr(1));
        return static_cast<xercesc::DOMElement*>(node)->getAttributeNode(name.c_str());
      }
      std::size_t index = 0;
      for (char16_t c : step) {
        if (c < u'0' || c > u'9') return nullptr;
        index = index * 10 + static_cast<std::size_t>(c - u'0');
      }
      const std::vector<DOMNode*>& children = ChildElements(node);
      node = index < children.size() ? children[index] : nullptr;
    }
    return node;
  }

private:
  const std::vector<DOMNode*>& ChildElements(DOMNode* parent) {
    // The list is filled on the first visit to a parent, so the DOM must not change during this
    // object's life. Adding further parents does not move stored lists, as unordered_map keeps
    // references to its elements valid.
    auto [found, added] = children_.try_emplace(parent);
    if (added)
      for (DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling())
        if (child->getNodeType() == DOMNode::ELEMENT_NODE) found->second.push_back(child);
    return found->second;
  }

  xercesc::DOMDocument* document_;
  std::unordered_map<DOMNode*, std::vector<DOMNode*>> children_;
};

}  // namespace

std::u16string CutXPathErrorText(std::u16string_view message, std::u16string_view errorCode) {
  // npos is the largest value, so std::min picks the marker that was found, or the earlier of two.
  // "Bad token [err:XPST0003]" is cut at 10, and trimming the space leaves "Bad token".
  std::size_t cut = message.find(u"[err:");
  if (!errorCode.empty()) cut = std::min(cut, message.find(errorCode));
  if (cut == std::u16string_view::npos || cut == 0) return std::u16string(message);
  std::u16string text(message.substr(0, cut));
  while (!text.empty() && (text.back() == u' ' || text.back() == u':')) text.pop_back();
  return text;
}

std::u16string CapXPathEntryText(std::u16string text) {
  // A text of exactly 1000 units stays whole; one of 1001 becomes 1003 units long with the dots.
  if (text.size() > kXPathEntryTextLimit) {
    text.resize(kXPathEntryTextLimit);
    text += u"...";
  }
  return text;
}

LXPathOutcome EvaluateXPathOnText(std::u16string_view text, std::u16string_view documentPath,
                                  std::u16string_view expression, const LXPathContext& context,
                                  std::vector<LXPathEntry>& entries) {
  std::unique_ptr<LXercesValidateResults> results;
  LTaggedNodePositionMap positions;
  LDOMDocumentPtr document = ParseXMLToTaggedDOM(text, results, &positions, true, false, false);
  // The parser can return a document although it met errors, hence the second test. An empty text
  // gives no document and ends here too.
  if (!document || (results && results->GetErrorCount() != 0)) return LXPathOutcome::NotWellFormed;

  DOMNode* node = nullptr;
  std::u16string attributeName = context.attributeName;
  if (!context.selectionPath.empty()) {
    node = FindDOMNodeByXPath(document.get(), context.selectionPath.c_str());
    // The steps sent to Java can name elements but no attributes, so evaluation starts at the
    // owner element and the attribute appears just in the description.
    if (node && node->getNodeType() == DOMNode::ATTRIBUTE_NODE) {
      attributeName = node->getNodeName();
      node = static_cast<xercesc::DOMAttr*>(node)->getOwnerElement();
    }
  } else if (context.caretOffset >= 0) {
    node = FindDOMNodeAtPosition(document.get(), text, context.caretOffset, 0, 0, &positions);
  }
  // A text or comment gives way to its parent element; outside the root element the context falls
  // back to the document node.
  if (node && node->getNodeType() != DOMNode::ELEMENT_NODE) {
    DOMNode* parent = node->getParentNode();
    node = parent && parent->getNodeType() == DOMNode::ELEMENT_NODE ? parent : nullptr;
  }
  std::u16string description = u"Document";
  if (node) BuildXPathForDOMNode(document.get(), node, attributeName, description, true);
  LXPathEntry info;
  info.kind = kXPathEntryInfo;
  info.text = u"Context: " + description;
  entries.push_back(std::move(info));

  std::vector<LJavaItem> items;
  std::u16string why;
  const std::u16string systemId =
      documentPath.empty() ? std::u16string()
                           : LSaxonJavaVM::SystemIdForPath(std::u16string(documentPath).c_str());
  if (!CallEvaluator(text, systemId, expression, node ? ElementSteps(node) : std::vector<int>(),
                     items, why)) {
    LXPathEntry error;
    error.kind = kXPathEntryError;
    error.text = why;
    entries.push_back(std::move(error));
    return LXPathOutcome::NoJava;
  }
  LLocatedNodes located(document.get());
  for (LJavaItem& item : items) {
    LXPathEntry entry;
    if (item.kind == u"Error") {
      entry.kind = kXPathEntryError;
      // For an error the third field holds the error code, not a node's place.
      entry.text = CutXPathErrorText(item.text, item.location);
      entry.detail = item.location;
      entries.push_back(std::move(entry));
      // Items after an error are dropped, so the error entry is the last one.
      break;
    }
    entry.kind = item.kind == u"Node"       ? kXPathEntryNode
                 : item.kind == u"Function" ? kXPathEntryFunction
                                            : kXPathEntryValue;
    entry.text = CapXPathEntryText(std::move(item.text));
    // A node that cannot be found again is still listed, with an empty nodePath.
    if (entry.kind == kXPathEntryNode)
      if (DOMNode* found = located.At(item.location))
        BuildXPathForDOMNode(document.get(), found, u"", entry.nodePath, false);
    entries.push_back(std::move(entry));
  }
  return LXPathOutcome::Evaluated;
}
