/*
 * Drives the engine through integer handles: Initialize makes one validator object that later
 * calls reuse, while each Validate makes its own options and gets a new result. Messages and links
 * are copied out of that result into findings and vectors. The returned results object keeps the
 * result handle and releases it when destroyed, so the engine must outlive every results object.
 */
#include "xml/validators/external/LCSEHTMLValidator.h"

namespace {

enum : int {
  kObjectOptions = 2,
  kObjectValidator = 9,
  kMessageCount = 6003,
  kMessageText = 12001,
  kMessageType = 15000,
  kMessageLine = 15001,
  kMessageColumn = 15002,
  kListSize = 15008,
  kListLookup = 23000,
  kListItem = 20000,
};

}  // namespace

LCSEHTMLValidateResults::LCSEHTMLValidateResults(LCSEHTMLEngine* engine, int resultHandle)
    : engine_(engine), resultHandle_(resultHandle) {}

LCSEHTMLValidateResults::~LCSEHTMLValidateResults() {
  if (engine_ && resultHandle_ != 0) engine_->ReleaseObject(resultHandle_);
}

LCSEHTMLValidator::~LCSEHTMLValidator() {
  if (engine_ && validatorHandle_ != 0) engine_->ReleaseObject(validatorHandle_);
}

bool LCSEHTMLValidator::Initialize(LXMLCatalog*, LDocumentLoader*, bool) {
  if (!engine_) return false;
  // A handle already held is kept, so a second call makes no second object; after a 0 the next
  // call tries again.
  if (validatorHandle_ == 0) {
    validatorHandle_ = engine_->CreateObject(kObjectValidator);
    if (validatorHandle_ > 0) engine_->Configure(0, validatorHandle_, 1);
  }
  return validatorHandle_ > 0;
}

std::unique_ptr<LValidateResults> LCSEHTMLValidator::Validate(const LValidateRequest& request) {
  if (!engine_ || validatorHandle_ <= 0) return nullptr;
  const int options = engine_->CreateObject(kObjectOptions);
  engine_->SetIntOption(options, 5001, 6);
  engine_->SetIntOption(options, 5003, 0);
  engine_->SetPairOption(options, 2000, 8, 0);
  engine_->SetIntOption(options, 5000, 1);
  engine_->SetTextOption(options, 8000, request.path);
  // A negative engineOption leaves option 5004 unset.
  if (engineOption >= 0) engine_->SetIntOption(options, 5004, engineOption);

  const int result = engine_->Validate(0, validatorHandle_, options, 0);
  // The results object owns the result handle from here on; only the options are released by hand
  // below.
  auto results = std::make_unique<LCSEHTMLValidateResults>(engine_, result);
  results->path = request.path;
  const int count = engine_->GetInt(result, kMessageCount, 0);
  // Messages are numbered from 1, unlike the link lists below, which start at 0.
  for (int i = 1; i <= count; ++i) {
    auto finding = std::make_unique<LValidateResult>();
    finding->description = engine_->GetText(result, kMessageText, i);
    const int type = engine_->GetInt(result, kMessageType, i);
    const int line = engine_->GetInt(result, kMessageLine, i);
    const int column = engine_->GetInt(result, kMessageColumn, i);
    // Values of 0 or less become 0 before the cast; -1 would otherwise turn into 4294967295.
    finding->line = line > 0 ? static_cast<std::uint32_t>(line) : 0;
    finding->column = column > 0 ? static_cast<std::uint32_t>(column) : 0;
    finding->kind = type == 1   ? kValidateResultError
                    : type == 2 ? kValidateResultWarning
                    : type == 4 ? kValidateResultMessage
                                : kValidateResultUndefined;
    results->AddFinding(std::move(finding));
  }
  const int links = engine_->LookupList(result, kListLookup, u"links");
  const int types = engine_->LookupList(result, kListLookup, u"linkstypes");
  if (links >= 0) {
    const int size = engine_->GetInt(links, kListSize, 0);
    for (int j = 0; j < size; ++j) {
      results->links.push_back(engine_->GetText(links, kListItem, j));
      // Without a type list an empty string is added, so both vectors keep the same length and
      // share their index.
      results->linkTypes.push_back(types >= 0 ? engine_->GetText(types, kListItem, j) : u"");
    }
  }
  engine_->ReleaseObject(options);
  results->done = true;
  results->valid = results->GetErrorCount() == 0;
  return results;
}
