#pragma once
// The XML library opens local files (documents, DTDs, schemas, entities) by
// their names as our paths carry them: a name walked from a folder that is
// not UTF-8 keeps its bytes (foundation/ShownBytes.h), and the library's own
// conversion of such a name would open another file or none.

// Puts a file manager in front of the library's own, once per start of the
// library: names go to the file system by FileNameToBytes, everything else is
// the library's. Call after the library started.
void InstallXMLFileNames();
