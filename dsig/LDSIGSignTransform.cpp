#include "dsig/LDSIGSignTransform.h"

std::u16string_view CanonicalizationURIOfKind(int kind) {
  switch (kind) {
    case kTransformC14N:
      return kURIC14N;
    case kTransformC14NWithComments:
      return kURIC14NWithComments;
    case kTransformExcC14N:
      return kURIExcC14N;
    case kTransformExcC14NWithComments:
      return kURIExcC14NWithComments;
    case kTransformC14N11:
      return kURIC14N11;
    case kTransformC14N11WithComments:
      return kURIC14N11WithComments;
    default:
      return {};
  }
}
