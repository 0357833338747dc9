/*
 * Decides whether a document counts as a schema; the caller's mark settles it before any extension
 * is compared.
 */
#include "foundation/LValidatorBase.h"

#include "foundation/PathUtils.h"

bool IsSchemaFileExtension(std::u16string_view path, bool markedAsSchema) {
  if (markedAsSchema) return true;
  for (std::u16string_view extension : {u"xsd", u"rng", u"dtd"}) {
    if (HasFileExtension(path, extension)) return true;
  }
  return false;
}
