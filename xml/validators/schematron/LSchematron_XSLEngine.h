#pragma once
// LSchematron_XSLEngine: Schematron validation done with XSLT. The schema is
// run through the includes and abstract-patterns stylesheets, compiled by an
// implementation stylesheet into a validating stylesheet, and that is
// applied to the instance; its output, SVRL or one line per finding, becomes
// the findings. All of it runs on the XSL engine's thread.
//
// A caller sets the schema (SetSchemaPath, then SelectStylesheet with the
// schema's document information) or leaves it to Validate to find the schema
// that each instance names by processing instruction. Schema path, schema
// text and compiled stylesheet path that were empty when Validate began are
// empty again when it returns. Requests of a batch (LValidateRequest::keepBatchFile)
// against a schema set before the call compile it once: with transform from
// disk, the compiled stylesheet "_xsl_<schema file name>" is written beside
// the schema, created new (never over anything that stands at that name),
// used by the following requests and deleted with the validator.

#include <memory>
#include <string>

#include "foundation/LSchematronSettings.h"
#include "foundation/LValidatorBase.h"
#include "xml/java/LXSLEngine.h"

class LXMLInfo;

class LSchematron_XSLEngine : public LValidatorBase {
public:
  // The engine and the settings are lent and must outlive the validator.
  LSchematron_XSLEngine(LXSLEngine* xslEngine, LSchematronSettings* settings);
  // Deletes a compiled stylesheet that this validator wrote for a batch.
  ~LSchematron_XSLEngine() override;

  // Findings of kind error (failed assertions, or flag "error"), warning
  // (flag "warning") and message (successful reports); the results are
  // valid when the run found nothing at all. A schema that the checks of
  // SchematronSchemaChecks.h refuse is not compiled: its errors are the
  // findings, with the file and line where they stand. Null without an XSL
  // engine, or when no schema is set and the instance names none.
  std::unique_ptr<LValidateResults> Validate(const LValidateRequest& request) override;

  // `isPath`: `value` is the schema's path; otherwise it is the schema text.
  void SetSchemaPath(const std::u16string& value, bool isPath);
  // The schema text when there is one, else the schema path.
  const std::u16string& GetSchemaPath() const;
  // The schema is used from its file (no schema text).
  bool IsDirectSchema() const { return schemaText.empty(); }
  // Chooses the implementation stylesheet and whether its output is SVRL,
  // from the schema's namespace: ISO schemas with SVRL use the stylesheet
  // "iso_svrl_for_xslt2.xsl" beside the configured ISO implementation.
  void SelectStylesheet(const LXMLInfo& schemaInfo);
  // Runs the pre-process stylesheets that the settings ask for; false, with
  // the reason in the results' general text (when given), when one is not
  // set or fails. On success the schema text is the pre-processed schema.
  bool PreProcessSchema(LValidateResults* results);
  // Compiles the (pre-processed) schema with the implementation stylesheet
  // into `stylesheetText`; false with `errorText`.
  bool CheckTransformXSLExists(std::u16string& stylesheetText, std::u16string& errorText);
  // Empties each of the three fields whose flag is true.
  void ClearSchemaState(bool path, bool text, bool compiledPath);
  // Finds the schema named by the instance's processing instruction (the
  // settings' PI name; a relative reference is taken from the instance's
  // folder) and prepares for it. False when the instance names none.
  bool PrepareSchematronForXMLInfo(const std::u16string& instancePath);

  // The compiled stylesheet's output as findings: one error per piece of
  // plain text (pieces separated as the settings' error separator says), or
  // the findings of an SVRL report. Every error is counted; valid means no
  // finding of any kind.
  void ReadPlainResults(const std::u16string& output, LValidateResults& results) const;
  static void ReadSVRLResults(const std::u16string& output, LValidateResults& results);

  const std::u16string& GetImplementationStylesheet() const { return implementationStylesheet; }
  const std::u16string& GetCompiledStylesheetPath() const { return compiledStylesheetPath; }
  bool ReadsSVRL() const { return readSVRL; }

  // Copy of the setting, set by the caller after construction.
  bool transformFromDisk = false;

private:
  // Writes the compiled stylesheet beside the schema; true when this call
  // created the file.
  bool WriteCompiledStylesheet(const std::u16string& stylesheetText);
  // "_xsl_<schema file name>" beside the schema; empty without a schema path.
  std::u16string CompiledStylesheetName() const;
  // The first error of applying the compiled stylesheet, with the line and
  // the schema it belongs to when the engine gives a line.
  std::u16string CompiledStylesheetError(const LXSLMessageList& messages) const;

  std::u16string implementationStylesheet;
  LXSLEngine* xslEngine = nullptr;          // lent
  LSchematronSettings* settings = nullptr;  // lent
  std::u16string schemaPath;
  std::u16string schemaText;
  std::u16string compiledStylesheetPath;
  bool deleteAtDestruction = false;
  bool readSVRL = true;
};

// The RelaxNG entry of the validator list: it validates nothing.
class LRelaxNGValidator : public LValidatorBase {
public:
  std::unique_ptr<LValidateResults> Validate(const LValidateRequest& /*request*/) override {
    return nullptr;
  }
};
