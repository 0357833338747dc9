/*
 * Adds a path to a recent list by comparing lower-cased, forward-slash copies, so C:\A.xsl matches
 * c:/a.xsl, while the list keeps the spelling it was given.
 */
#include "dialogs/controls/model/StylesheetList.h"

#include <algorithm>

#include "foundation/TextCase.h"

namespace {

std::u16string Comparable(std::u16string path) {
  std::replace(path.begin(), path.end(), u'\\', u'/');
  return LowerCaseText(path);
}

}  // namespace

bool AddStylesheetToList(std::vector<std::u16string>& list, const std::u16string& path) {
  const std::u16string key = Comparable(path);
  for (const std::u16string& entry : list)
    if (Comparable(entry) == key) return false;
  list.insert(list.begin(), path);
  return true;
}
