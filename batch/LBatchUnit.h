#pragma once
// Batch units: what one step of a batch does and to which files. Each unit
// names its files by a folder (with or without subfolders) and a list of file
// extensions; its kind mask tells the batch run and the result log what it is.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "foundation/LSchematronSettings.h"

class LBatchUnitRun;
struct LBatchRunContext;

// Kind masks of the units; every unit has kBatchUnitKindAny.
enum : std::uint32_t {
  kBatchUnitKindAny = 0x1,
  kBatchUnitKindValidation = 0x2,
  kBatchUnitKindWellFormed = 0x4,
  kBatchUnitKindJSONSyntax = 0x8,
  kBatchUnitKindJSONToXML = 0x10,
  kBatchUnitKindSign = 0x20,
  kBatchUnitKindVerify = 0x40,
  kBatchUnitKindWebService = 0x80,
  kBatchUnitKindXMLToJSON = 0x100,
  kBatchUnitKindTestSuite = 0x200,
  kBatchUnitKindSchemaTesting = 0x400,
};

// Validator kinds of a validation unit.
enum : std::int32_t {
  kValidatorSaxon = 0,
  kValidatorMSXML = 1,
  kValidatorXercesC = 2,
  kValidatorXercesCSAX = 3,
  kValidatorAltovaXML = 4,
  kValidatorXSV = 5,
  kValidatorCSEHTML = 6,
  kValidatorSchematron = 7,
  kValidatorRelaxNG = 8,
  kValidatorJSONSchema = 9,
};

// "Saxon", "MSXML", "XercesC", "XercesC-SAX", "AltovaXML", "XSV", "CSEHTML",
// "Schematron", "RelaxNG", "JSONSchema" for the kinds 0 to 9; empty otherwise.
std::u16string ValidatorKindToName(std::int32_t kind);
// The kind of one of those names, compared without regard to letter case;
// -1 for any other name.
std::int32_t ValidatorKindFromName(std::u16string_view name);

class LBatchFilesBase {
public:
  virtual ~LBatchFilesBase() = default;
  // 1 for folder settings, 2 for project settings.
  virtual int GetKind() const = 0;
  bool includeSubfolders = false;
};

class LBatchFolderSettings : public LBatchFilesBase {
public:
  int GetKind() const override { return 1; }
  std::u16string path;
};

// The starting path of another editor's project; read and written, never walked.
class LBatchXMLSpyProjectSettings : public LBatchFilesBase {
public:
  int GetKind() const override { return 2; }
  std::u16string path;
};

class LBatchUnit {
public:
  virtual ~LBatchUnit() = default;

  virtual std::uint32_t GetKindMask() const { return kBatchUnitKindAny; }
  // Reads the unit from its `batch_unit` element: the folder and project
  // settings and the file extensions (each kind reads its own attributes
  // first). False only for a null element.
  virtual bool ReadXML(const xercesc::DOMElement* element);
  // A new, unattached `batch_unit` element of `document` with the folder and
  // project settings and the extensions (each kind adds its `type` and its
  // own attributes); null for a null document. The plain unit writes no `type`.
  virtual xercesc::DOMElement* WriteXML(xercesc::DOMDocument* document) const;
  // Adds the attributes that only the result log shows; the plain unit has none.
  virtual void WriteLogAttributes(xercesc::DOMElement* /*element*/) const {}
  // This unit's work in one batch run (batch/LBatchUnitRun.h); null when the
  // unit cannot start, with the reason in `failure` when there is one. The
  // plain unit has no work.
  virtual std::unique_ptr<LBatchUnitRun> MakeRun(const LBatchRunContext& context,
                                                 std::u16string& failure);

  void AddFileExtension(const std::u16string& extension) { extensions.push_back(extension); }
  void ClearFileExtensions() { extensions.clear(); }
  LBatchFolderSettings* GetFolderSettings() const { return folderSettings.get(); }
  LBatchXMLSpyProjectSettings* GetProjectSettings() const { return projectSettings.get(); }
  const std::vector<std::u16string>& GetFileExtensions() const { return extensions; }

  std::unique_ptr<LBatchFolderSettings> folderSettings;
  std::unique_ptr<LBatchXMLSpyProjectSettings> projectSettings;
  // Without dots; empty means every file that has an extension.
  std::vector<std::u16string> extensions;
};

class LValidationBatchUnit : public LBatchUnit {
public:
  std::uint32_t GetKindMask() const override {
    return kBatchUnitKindAny | kBatchUnitKindValidation;
  }
  // "external_schema" with the external schema path, when there is one.
  void WriteLogAttributes(xercesc::DOMElement* element) const override;
  bool ReadXML(const xercesc::DOMElement* element) override;
  xercesc::DOMElement* WriteXML(xercesc::DOMDocument* document) const override;
  // A walk over the validator of the unit's kind; null for a kind without one.
  std::unique_ptr<LBatchUnitRun> MakeRun(const LBatchRunContext& context,
                                         std::u16string& failure) override;

  const std::u16string& GetExternalSchema() const { return externalSchema; }
  void SetExternalSchema(const std::u16string& path) { externalSchema = path; }
  void SetUseSchematronSettings(bool use) { useSchematronSettings = use; }

  std::int32_t validatorKind = kValidatorXercesC;
  std::u16string externalSchema;
  bool useSchematronSettings = false;
  LSchematronSettings schematronSettings;
};
