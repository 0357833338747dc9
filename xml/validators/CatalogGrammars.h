#pragma once
// The schemas of the XML catalog as grammars of a validator, for documents
// that name no schema of their own.

class LXercesValidator;
class LXMLCatalog;

// Loads the schema of every user entry of `catalog` into the grammar pool of
// `validator` (initialised with that catalog), so that runs with the
// reuse-cached-grammars flag validate documents against them by namespace.
// A relative location is found beside the catalog file. Schemas that do not
// load are left out; documents in their namespace then find no grammar.
void CacheCatalogGrammars(LXercesValidator& validator, const LXMLCatalog& catalog);
