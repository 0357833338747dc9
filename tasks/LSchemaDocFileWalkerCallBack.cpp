/*
 * Turns each path offered by a folder walk into one run of a shared documentation task. OnFile
 * overwrites the lent task's schema and output paths, so after a call they still hold the values
 * of that file.
 */
#include "tasks/LSchemaDocFileWalkerCallBack.h"

#include <algorithm>

#include "foundation/PathUtils.h"
#include "tasks/LXS3PSchemaDocTask.h"

LSchemaDocFileWalkerCallBack::LSchemaDocFileWalkerCallBack(LXS3PSchemaDocTask* task,
                                                           const char16_t* targetFolder)
    : task_(task), targetFolder_(targetFolder ? targetFolder : u"") {
  std::replace(targetFolder_.begin(), targetFolder_.end(), u'\\', u'/');
  // The root folder keeps its '/'.
  if (targetFolder_.size() > 1 && targetFolder_.back() == u'/') targetFolder_.pop_back();
}

bool LSchemaDocFileWalkerCallBack::OnFile(const std::u16string& path) {
  if (!task_) return false;
  task_->schemaPath = path;
  std::u16string folder;
  const std::u16string name = SplitPathFileAndFolder(path, folder);
  std::u16string extension;
  const std::u16string base = SplitFileExtension(name, extension);
  // The split-off folder is joined without a separator, so it has to end in one already. With
  // target "/out", "/in/a.xsd" gives "/out/a.html".
  task_->outputPath = targetFolder_.empty() ? folder + base + u".html"
                                            : AppendPathComponent(targetFolder_, base + u".html");
  return task_->Run();
}
