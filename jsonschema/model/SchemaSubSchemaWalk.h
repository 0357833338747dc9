#pragma once
// The walk over every schema position of a schema tree and of the schemas it
// references (LJSONSchemaNode::WalkSubSchemas), which lists the schema pointer
// of each visited schema under the location of its document. The schema test
// runs use the lists to know which schema locations exist, and may watch the
// walk through a listener.

#include <string>

// Told of each schema pointer as it is listed; setting `stop` ends the walk.
class LJSONSchemaSubSchemaWalkListener {
public:
  virtual void OnSchemaPointer(const std::u16string& documentLocation,
                               const std::u16string& schemaPointer) = 0;
  bool stop = false;

protected:
  ~LJSONSchemaSubSchemaWalkListener() = default;
};
