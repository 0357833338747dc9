#pragma once
// The kinds of batch unit beyond validation, and the factory that makes the
// unit a `batch_unit` element's `type` names. Each reads its own attributes
// and then the base unit's part; each writes the base part first.

#include <map>
#include <memory>
#include <string>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

#include "batch/LBatchUnit.h"
#include "convert/LXML2JSONSettings.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/sources/JSONSchemaSource.h"
#include "tasks/LTaskElement.h"

class LDocumentLoader;
class LJSONNode;
class LJSONSchemaNode;

// "well_formed_check": XML well-formedness of every file.
class LWellFormedBatchUnit : public LBatchUnit {
public:
  std::uint32_t GetKindMask() const override {
    return kBatchUnitKindAny | kBatchUnitKindWellFormed;
  }
  std::unique_ptr<LBatchUnitRun> MakeRun(const LBatchRunContext& context,
                                         std::u16string& failure) override;
  xercesc::DOMElement* WriteXML(xercesc::DOMDocument* document) const override;
};

// "json_syntax_check": JSON well-formedness, optionally with duplicate names.
class LJSONSyntaxBatchUnit : public LBatchUnit {
public:
  std::uint32_t GetKindMask() const override {
    return kBatchUnitKindAny | kBatchUnitKindJSONSyntax;
  }
  std::unique_ptr<LBatchUnitRun> MakeRun(const LBatchRunContext& context,
                                         std::u16string& failure) override;
  bool ReadXML(const xercesc::DOMElement* element) override;
  xercesc::DOMElement* WriteXML(xercesc::DOMDocument* document) const override;

  bool checkDuplicateProperties = true;  // "check-duplicate-properties"
};

// The units whose files become new files: where they go.
class LBatchOutputUnit : public LBatchUnit {
public:
  std::u16string outputFolder;  // "output_folder"; empty: beside each file
  bool overwrite = true;        // "overwrite"

protected:
  void ReadOutputAttributes(const xercesc::DOMElement* element, bool withFolder);
  void WriteOutputAttributes(xercesc::DOMElement* element, bool withFolder) const;
};

// "xml2json": every XML file into a JSON file.
class LXML2JSONBatchUnit : public LBatchOutputUnit {
public:
  std::uint32_t GetKindMask() const override { return kBatchUnitKindAny | kBatchUnitKindXMLToJSON; }
  std::unique_ptr<LBatchUnitRun> MakeRun(const LBatchRunContext& context,
                                         std::u16string& failure) override;
  // Also the conversion settings of its `parameters` child, which are never written.
  bool ReadXML(const xercesc::DOMElement* element) override;
  xercesc::DOMElement* WriteXML(xercesc::DOMDocument* document) const override;

  LXML2JSONSettings settings;
};

// "json2xml": every JSON file into an XML file.
class LJSON2XMLBatchUnit : public LBatchOutputUnit {
public:
  std::uint32_t GetKindMask() const override { return kBatchUnitKindAny | kBatchUnitKindJSONToXML; }
  std::unique_ptr<LBatchUnitRun> MakeRun(const LBatchRunContext& context,
                                         std::u16string& failure) override;
  bool ReadXML(const xercesc::DOMElement* element) override;
  xercesc::DOMElement* WriteXML(xercesc::DOMDocument* document) const override;
};

// The units that carry a task of their own kind, made with the unit and
// reused for every file. The unit reads the task from its own element; the
// batch run fills in the paths and the certificate of each file.
class LTaskBatchUnit : public LBatchOutputUnit {
public:
  LTaskElement* GetTask() const { return task.get(); }

  std::unique_ptr<LTaskElement> task;
};

class LDSIGSignTask;
class LDSIGVerifyTask;
class LCallWebServiceTask;

// "dsigsign": signs every file into a new file.
class LDSIGSignBatchUnit : public LTaskBatchUnit {
public:
  LDSIGSignBatchUnit();
  std::uint32_t GetKindMask() const override { return kBatchUnitKindAny | kBatchUnitKindSign; }
  std::unique_ptr<LBatchUnitRun> MakeRun(const LBatchRunContext& context,
                                         std::u16string& failure) override;
  bool ReadXML(const xercesc::DOMElement* element) override;
  xercesc::DOMElement* WriteXML(xercesc::DOMDocument* document) const override;
  LDSIGSignTask* GetSignTask() const;
};

// "dsigverify": verifies the signatures of every file; the task writes its
// own parameters.
class LDSIGVerifyBatchUnit : public LTaskBatchUnit {
public:
  LDSIGVerifyBatchUnit();
  std::uint32_t GetKindMask() const override { return kBatchUnitKindAny | kBatchUnitKindVerify; }
  std::unique_ptr<LBatchUnitRun> MakeRun(const LBatchRunContext& context,
                                         std::u16string& failure) override;
  bool ReadXML(const xercesc::DOMElement* element) override;
  xercesc::DOMElement* WriteXML(xercesc::DOMDocument* document) const override;
  LDSIGVerifyTask* GetVerifyTask() const;
};

// "call-web-service": runs its task once instead of walking files.
class LCallWebServiceBatchUnit : public LTaskBatchUnit {
public:
  LCallWebServiceBatchUnit();
  std::uint32_t GetKindMask() const override {
    return kBatchUnitKindAny | kBatchUnitKindWebService;
  }
  std::unique_ptr<LBatchUnitRun> MakeRun(const LBatchRunContext& context,
                                         std::u16string& failure) override;
  bool ReadXML(const xercesc::DOMElement* element) override;
  xercesc::DOMElement* WriteXML(xercesc::DOMDocument* document) const override;
  LCallWebServiceTask* GetWebServiceTask() const;
};

// "json-schema-test-suite": runs every test-suite file of its folder. The
// settings file carries only the base part, so a unit read from it has the
// defaults below.
class LJSONSchemaTestSuiteBatchUnit : public LBatchUnit {
public:
  std::uint32_t GetKindMask() const override { return kBatchUnitKindTestSuite; }
  std::unique_ptr<LBatchUnitRun> MakeRun(const LBatchRunContext& context,
                                         std::u16string& failure) override;
  xercesc::DOMElement* WriteXML(xercesc::DOMDocument* document) const override;

  LDocumentLoader* documentLoader = nullptr;  // lent, handed to every task
  // 0 draft-04, 1 draft-06, 2 draft-07, 3 2019-09, 4 2020-12.
  std::int32_t draft = 2;
  bool includeOptionalTests = true;  // false: files below an "optional" folder are skipped
  bool validateDataAsText = false;
};

// What a coverage test keeps of one instance file: its path (normalized,
// lower-case) and which schema positions the validation visited for which
// instance pointers.
struct LSchemaCoverageRecord {
  std::u16string path;
  std::multimap<std::u16string, LJSONSchemaHistoryRecord> instanceSchemaMap;
};

// The unit of one run of a JSON Schema test collection; built by code only,
// never read from or written to a settings file by its kind.
class LJSONSchemaTestingBatchUnit : public LBatchUnit {
public:
  std::uint32_t GetKindMask() const override { return kBatchUnitKindSchemaTesting; }
  std::unique_ptr<LBatchUnitRun> MakeRun(const LBatchRunContext& context,
                                         std::u16string& failure) override;

  LDocumentLoader* documentLoader = nullptr;    // lent, handed to every task
  LJSONSchemaSource schemaSource;               // a schema file, or a pool
  std::shared_ptr<LJSONSchemaNode> rootSchema;  // the collection's schema; null until set
  LJSONSchemaReferenceSets rootSchemaSets;      // its identifiers and anchors
  // Lent, both set or both null: the compiled schema's validator, which
  // every file of the run uses, and its loader of the schema's references.
  LJSONSchemaValidatorDraft4* validator = nullptr;
  LDocumentLoader* schemaLoader = nullptr;
  const LJSONNode* referenceResults = nullptr;  // lent; the reference run's results, or null
  bool coverage = false;
  std::u16string includePattern;
  bool includePatternIsRegularExpression = false;
  std::vector<LSchemaCoverageRecord> coverageRecords;  // filled during a coverage test
};

// A new unit of the kind the element's `type` names (compared without regard
// to letter case), with its defaults; a plain unit for any other or no type,
// null for a null element. The caller reads the element into it.
std::unique_ptr<LBatchUnit> CreateBatchUnit(const xercesc::DOMElement* element);
