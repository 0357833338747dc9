/*
 * Replaces a snapshot's contents; self-copying returns before Clear could empty it.
 */
#include "foundation/DocumentRecords.h"

void LDocumentTextSnapshot::CopyFrom(const LDocumentTextSnapshot& other) {
  if (&other == this) return;
  text.Clear();
  text.CloneChunksFrom(other.text);
  version = other.version;
  value = other.value;
}
