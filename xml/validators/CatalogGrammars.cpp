/*
 * Preloads into a validator the grammars that a catalog's user entries of kind 0 point to,
 * skipping null entries and empty URIs.
 */
#include "xml/validators/CatalogGrammars.h"

#include "foundation/PathUtils.h"
#include "xml/catalog/LXMLCatalog.h"
#include "xml/validators/LXercesValidator.h"

void CacheCatalogGrammars(LXercesValidator& validator, const LXMLCatalog& catalog) {
  std::u16string catalogFolder;
  SplitPathFileAndFolder(catalog.GetPath(), catalogFolder);
  const LXMLCatalogEntries entries = catalog.GetUserEntries();
  for (const auto& entry : *entries) {
    if (!entry || entry->GetKind() != 0) continue;
    const auto& uri = static_cast<const LXMLCatalog_uri&>(*entry);
    if (uri.uri.empty()) continue;
    LValidateRequest request;
    request.path = uri.uri;
    // A relative URI counts from the catalog's own folder; with no folder known it stays as
    // written.
    if (!PathIsURL(uri.uri) && IsRelativePath(uri.uri) && !catalogFolder.empty())
      request.path = ResolveRelativePath(catalogFolder, uri.uri);
    // Results are dropped, so a failed load does not stop the loop.
    LXercesValidateResults discarded;
    validator.LoadGrammar(request, nullptr, &discarded, true);
  }
}
