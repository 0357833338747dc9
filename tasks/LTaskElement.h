#pragma once
// LTaskElement: one self-contained piece of work (a transformation, a
// conversion, signing or verifying a document, ...) that can be read from and
// written to a `task` element and run. The element has the form
//
//   <task type="json2xml"><parameters json_input="..." .../></task>
//
// where `type` names the kind of task and the attributes of `parameters` are
// its settings. Tasks report through their own results record or, where they
// have a single reason to give, through the message text.

#include <cstdint>
#include <string>
#include <string_view>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

class LXSLEngine;

// Type codes of the task classes. Codes 7, 10 and 11 are built only by code
// and never read from or written to an element.
enum : std::int32_t {
  kTaskTypeNone = 0,
  kTaskTypeTransformXSL = 1,         // "transformxsl"
  kTaskTypeXS3PSchemaDoc = 2,        // "xs3p_schemadoc"
  kTaskTypeDSIGSign = 3,             // "dsigsign"
  kTaskTypeDSIGVerify = 4,           // "dsigverify"
  kTaskTypeXMLToJSON = 5,            // "xml2json"
  kTaskTypeJSONToXML = 6,            // "json2xml"
  kTaskTypeJSONToCSV = 7,            // no type name
  kTaskTypeCallWebService = 8,       // "call-web-service"
  kTaskTypeJSONSchemaTestSuite = 9,  // "json-schema-test-suite" (as a unit type only)
  kTaskTypeXMLPrettyPrint = 10,      // no type name
  kTaskTypeJSONSchemaTesting = 11,   // no type name
};

class LTaskElement {
public:
  LTaskElement(const LTaskElement&) = delete;
  LTaskElement& operator=(const LTaskElement&) = delete;
  virtual ~LTaskElement() = default;

  // Reads the task's settings from `element` (a `task` element, or the
  // `batch_unit` element of a unit that carries the task).
  virtual bool Load(const xercesc::DOMElement* element) = 0;
  // Performs the task; true on success.
  virtual bool Run() = 0;
  // Writes the `type` attribute and the `parameters` child into `element`,
  // creating the nodes in `document`. Tasks that are never written keep this
  // one, which writes nothing.
  virtual void Save(xercesc::DOMDocument* document, xercesc::DOMElement* element) const;

  // A new "task" element of `document` filled by Save, not attached to the
  // tree; null for a null document.
  xercesc::DOMElement* CreateXML(xercesc::DOMDocument* document) const;

  std::int32_t GetTaskType() const { return typeCode_; }
  const std::u16string& GetMessage() const { return message_; }
  void SetMessage(std::u16string message) { message_ = std::move(message); }
  // The folder against which relative paths of the parameters resolve: the
  // folder of the batch settings file the task was read from, or empty.
  const std::u16string& GetBaseFolder() const { return baseFolder_; }
  void SetBaseFolder(std::u16string folder) { baseFolder_ = std::move(folder); }
  // A path of the parameters as the task reads or writes it: a relative one
  // resolved against the base folder (as it is without one); an absolute
  // path, a UNC path or a URL stays as it is.
  std::u16string ResolvePath(std::u16string_view path) const;

  // Reads the boolean attribute `name` of `element` into `flag`: "true" in
  // any letter case or "1" is true, any other non-empty value false; an
  // absent or empty attribute leaves `flag` as it was. Nothing for a null
  // element.
  static void ReadBoolParameter(const xercesc::DOMElement* element, std::u16string_view name,
                                bool& flag);

protected:
  explicit LTaskElement(std::int32_t typeCode) : typeCode_(typeCode) {}

private:
  // The reason of the last failure, for the tasks that give one.
  std::u16string message_;
  const std::int32_t typeCode_;
  std::u16string baseFolder_;
};

// Tasks that run stylesheets take the XSLT engine lent by whoever runs them;
// the task engine hands its engine to the XSL transformation task this way.
class LXSLEngineTaskInterface {
public:
  virtual void SetXSLEngine(LXSLEngine* engine) = 0;

protected:
  ~LXSLEngineTaskInterface() = default;
};

// The node's local name, or its node name when it has none, without
// everything up to and including the first ':'. Empty for a null node.
std::u16string GetNodeLocalName(const xercesc::DOMNode* node);

// The first element named `name` among the descendants of `element`, in
// document order, or null. Readers of the program's XML files look for their
// elements this way, not only among the children.
xercesc::DOMElement* FindDescendantElement(const xercesc::DOMElement* element,
                                           std::u16string_view name);

// The value of the attribute `name`; empty when it is absent.
std::u16string GetAttributeText(const xercesc::DOMElement* element, std::u16string_view name);

// Sets the attribute `name` to "true" or "false".
void SetBoolAttribute(xercesc::DOMElement* element, std::u16string_view name, bool value);
