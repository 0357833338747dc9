#pragma once
// LSchemaDocFileWalkerCallBack: the folder walker's callback of the XML
// Schema documentation command: runs the lent documentation task on every
// schema the walk offers, writing "<name>.html" into the target folder, or
// beside the schema when there is none.

#include <string>

#include "foundation/FileWalker.h"

class LXS3PSchemaDocTask;

class LSchemaDocFileWalkerCallBack : public LFileWalkerCallBack {
public:
  // `targetFolder` (null or empty: beside each schema) is kept with '\'
  // turned into '/' and one trailing '/' removed (the root "/" stays).
  LSchemaDocFileWalkerCallBack(LXS3PSchemaDocTask* task, const char16_t* targetFolder);

  // Sets the task's schema and output paths and runs it; its result. False
  // without a task.
  bool OnFile(const std::u16string& path) override;

  const std::u16string& GetTargetFolder() const { return targetFolder_; }

private:
  LXS3PSchemaDocTask* task_;
  std::u16string targetFolder_;
};
