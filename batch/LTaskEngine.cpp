/*
 * Runs one task, first handing this object's XSLT engine to a transformation task, and finds no
 * signing certificate unless a subclass does.
 */
#include "batch/LTaskEngine.h"

#include "tasks/LTaskElement.h"

std::unique_ptr<platform::CertificateContext> LTaskEngine::FindSigningCertificate(
    std::u16string_view) {
  return nullptr;
}

bool LTaskEngine::RunTask(LTaskElement* task) {
  if (!task) return false;
  if (task->GetTaskType() == kTaskTypeTransformXSL) {
    if (auto* transforming = dynamic_cast<LXSLEngineTaskInterface*>(task))
      transforming->SetXSLEngine(xslEngine_);
  }
  return task->Run();
}
