#pragma once
// Where the installation keeps the meta-schemas of the drafts, so that a
// schema that refers to its meta-schema is validated without a download.

#include <string>
#include <string_view>

// The file under `schemasFolder` (the installation's "Schemas" folder) that
// holds the meta-schema or vocabulary meta-schema named by `uri` (with or
// without an empty fragment, http or https); empty when `uri` names none.
std::u16string MetaSchemaFileForURI(std::u16string_view uri, std::u16string_view schemasFolder);
