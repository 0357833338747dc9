#include "batch/LFindInvalidBatchRun.h"

#include <ctime>

#include "foundation/PathUtils.h"
#include "xml/parsers/LXMLInfo.h"
#include "xml/validators/LXercesValidator.h"

bool LFindInvalidBatchRun::OnFile(const std::u16string& path) {
  bool listed = false;
  for (const std::u16string& extension : extensions) {
    if (HasFileExtension(path, extension)) {
      listed = true;
      break;
    }
  }
  ++fileCount;
  if (!listed) return false;

  LValidateRequest request;
  request.path = path;
  request.maximumFindings = findingsLimit_;
  LXMLInfo info;
  ReadXMLInfo(nullptr, path, info, nullptr, false);
  OnProgress(path, info);

  LXercesValidator validator;
  validator.SetSAXMode(true);
  validator.Initialize(catalog_, nullptr, false);
  std::unique_ptr<LValidateResults> checked;
  if (wellFormedMode)
    checked = validator.CheckWellFormed(request);
  else
    checked = validator.Validate(request);
  // A file that could not be validated (no schema, a schema that does not
  // load) is kept with the reason, as an invalid one is: it must never count
  // as valid.
  if (checked && (wellFormedMode || !checked->valid)) {
    checked->time = static_cast<std::int64_t>(std::time(nullptr));
    results.push_back(std::move(checked));
  }
  return true;
}
