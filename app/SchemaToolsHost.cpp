// The application's side of JSON Schema testing and debugging: what their
// objects (app/schematools/) ask of the application beyond what the other
// features ask too.

#include "app/AppValidationServices.h"
#include "app/QuorriAppApp.h"

LJSONSchemaPoolsContainer& QuorriAppApp::SchemaPools() {
  return validation_->SchemaPools();
}
