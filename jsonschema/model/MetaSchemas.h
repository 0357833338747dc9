#pragma once
// The meta-schemas of the drafts and the vocabularies of 2019-09 and 2020-12,
// kept in the installation's "Schemas" folder, so that a schema naming or
// referring to its meta-schema is read without a download. The folder is
// process-wide: each program sets it once at start-up
// (UseInstalledSchemasFolder), and every road that loads a schema by its
// location asks LoadMetaSchemaText first.

#include <string>
#include <string_view>

// Finds the "Schemas" folder for a program in `programFolder`: beside the
// program, in the build folder above it, or in the installed resources
// folder ("../share/quorrimark/Schemas", or the older
// "../share/tesloom/Schemas"); the first that holds the draft-07 meta-schema
// becomes the process's folder. False when none does (the folder is then
// left as it was).
bool UseInstalledSchemasFolder(std::u16string_view programFolder);

// The process's folder (empty: none set) and its replacement.
std::u16string GetSchemasFolder();
void SetSchemasFolder(std::u16string_view folder);

// The file under `schemasFolder` that holds the meta-schema or vocabulary
// meta-schema named by `uri` (with or without an empty fragment, http or
// https); empty when `uri` names none or the folder is empty.
std::u16string MetaSchemaFileForURI(std::u16string_view uri, std::u16string_view schemasFolder);
// The same under the process's folder.
std::u16string MetaSchemaFileForURI(std::u16string_view uri);

// True with the text of the meta-schema `uri` names, read from the process's
// folder. False with an empty `error` when `uri` names no meta-schema or the
// file is not there (the caller loads it as any document); false with
// `error` set when the file is there and cannot be read.
bool LoadMetaSchemaText(std::u16string_view uri, std::u16string& text, std::u16string& error);
