/*
 * Supplies the option defaults and finds the resource files that the options point to. The
 * constructor sets the defaults that differ from the field initialisers. SetDefaultResourcePaths
 * belongs after loading, because it fills only what is still empty and does not look whether most
 * targets exist. UseSchemasFolder does look on disk, and so can also replace a stored meta-schema
 * path that leads nowhere.
 */
#include "foundation/LAppOptions.h"

#include "foundation/PathUtils.h"
#include "foundation/Utilities.h"

LAppOptions::LAppOptions() {
  // The options record runs the includes pre-process always, unlike a bare
  // Schematron settings record.
  Schematron.SchematronInclPreProcessAlways = true;
  SchemastoreOrgUrl = u"https://www.schemastore.org/api/json/catalog.json";
}

std::u16string GetResourceFolderForProgram(std::u16string_view programFolder) {
  std::u16string folder(programFolder);
  // An empty folder stays empty; with a separator added it would become "/", the root of the file
  // system.
  if (folder.empty()) return folder;
  if (folder.back() != u'/' && folder.back() != u'\\') folder += u'/';
  // For "/opt/app/bin/" this looks in the "share" folder beside "bin". The ".." stays in the
  // returned path.
  const std::u16string installed = folder + u"../share/quorrimark/";
  if (PathExists(installed)) return installed;
  return folder;
}

void LAppOptions::SetDefaultResourcePaths(std::u16string_view programFolder,
                                          std::u16string_view programFilesFolder) {
  const std::u16string folder = GetResourceFolderForProgram(programFolder);
  // The relative name is appended directly, which relies on `folder` ending in a separator. A
  // value that is already set, by the user or by a loaded file, is left alone.
  auto fill = [&](std::u16string& option, std::u16string_view relative) {
    if (option.empty()) option = folder + std::u16string(relative);
  };
  fill(Schematron.SchematronXSLImplText,
       u"Schematron/isoXSL/iso_schematron_skeleton_for_xslt1.xsl");
  fill(Schematron.Schematron1_5XSLImplText, u"Schematron/isoXSL/schematron1-5_text.xsl");
  fill(Schematron.SchematronPreProcessXSL, u"Schematron/isoXSL/iso_dsdl_include.xsl");
  fill(Schematron.SchematronAbstractXSL, u"Schematron/isoXSL/iso_abstract_expand.xsl");
  if (Schematron.SchematronPIName.empty()) Schematron.SchematronPIName = u"quorri_schematron";
  // Based on the other folder parameter, which comes without a trailing separator, so the "/" is
  // added here.
  if (XSVFolder.empty()) XSVFolder = std::u16string(programFilesFolder) + u"/XSV";
  fill(XS3PStylesheetPath, u"xs3p/xs3p.xsl");
  // Saxon-HE as Debian installs it (libsaxonhe-java).
  if (SaxonClassPath.empty()) SaxonClassPath = u"/usr/share/java/Saxon-HE.jar";
  fill(SchemaForW3CSchema, u"Schemas/XMLSchema.xsd");
  fill(SchemaForXSLT20, u"Schemas/schema-for-xslt20.xsd");
  fill(SchemaForISOSchematron, u"Schemas/iso-schematron.xsd");
  fill(JSONSchemaForJSONLD, u"Schemas/jsonld_schema.json");
  fill(JSONSchemaDraft4, u"Schemas/schema_draft4.json");
  fill(JSONSchemaDraft6, u"Schemas/schema_draft6.json");
  fill(JSONSchemaDraft7, u"Schemas/schema_draft7.json");
  fill(JSONSchemaDraft201909, u"Schemas/draft201909");
  fill(JSONSchemaDraft202012, u"Schemas/draft202012");
  if (JSONValidatorCustomFormatsPath.empty())
    JSONValidatorCustomFormatsPath = ResolveResourcePath(folder, u"json-validator-formats.json");
  if (JSONSchemaPoolsConfigPath.empty())
    JSONSchemaPoolsConfigPath = ResolveResourcePath(folder, u"json-schema-pools.json");
  fill(SchemaOrgClassCatalog, u"JSON/schemaorg_tree.jsonld");
  fill(JSONSchemaStylesheet, u"JSON/jsonschemadoc.xsl");
}

void LAppOptions::UseSchemasFolder(std::u16string_view schemasFolder) {
  if (schemasFolder.empty()) return;
  // Pairs each option with its name in the folder through member pointers, so one loop serves
  // files and folders alike and a further draft needs only a row here.
  const struct {
    std::u16string LAppOptions::*option;
    const char16_t* name;
  } metaSchemas[] = {
      {&LAppOptions::JSONSchemaDraft4, u"schema_draft4.json"},
      {&LAppOptions::JSONSchemaDraft6, u"schema_draft6.json"},
      {&LAppOptions::JSONSchemaDraft7, u"schema_draft7.json"},
      {&LAppOptions::JSONSchemaDraft201909, u"draft201909"},
      {&LAppOptions::JSONSchemaDraft202012, u"draft202012"},
      {&LAppOptions::JSONSchemaForJSONLD, u"jsonld_schema.json"},
  };
  for (const auto& m : metaSchemas) {
    std::u16string& option = this->*m.option;
    // The URL test comes first, so that an address is kept without being looked up as a path on
    // disk.
    if (!option.empty() && (PathIsURL(option) || PathExists(option))) continue;
    const std::u16string installed = AppendPathComponent(schemasFolder, m.name);
    // A missing target leaves the option as it was, even when that was empty or stale.
    if (PathExists(installed)) option = installed;
  }
}
