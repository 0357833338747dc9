/*
 * Sorts the arguments into one file to open or a list of files to validate, so "-v a b -x c d"
 * validates a and b, opens c and drops d.
 */
#include "app/QuorriCommandLineInfo.h"

#include "foundation/TextCase.h"

void QuorriCommandLineInfo::ParseArguments(const std::vector<std::u16string>& arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // A lone "-" is too short to be a flag and counts as a path.
    std::u16string_view a = arguments[i];
    // Only '-' starts a flag: a leading '/' is an absolute path here.
    const bool isFlag = a.size() > 1 && a[0] == u'-';
    if (isFlag) a.remove_prefix(1);
    ParseParam(a, isFlag, i + 1 == arguments.size());
  }
}

void QuorriCommandLineInfo::ParseParam(std::u16string_view param, bool isFlag, bool /*isLast*/) {
  if (isFlag) {
    ValidationMode = EqualsNoCase(param, u"v");
    return;
  }
  if (ValidationMode) {
    FilesToValidate.emplace_back(param);
    return;
  }
  if (FileName.empty()) FileName = param;
}
