#pragma once
// LXMLCatalog: maps namespace URIs to schema locations. It holds the user's
// catalog ("validation_catalog.xml" in the settings folder), which the
// add-schemas command changes and saves, and a standard catalog named by the
// setting "StdXMLCatalog", which is only read.
//
// Validation workers read the lists while a command may change them, so the
// lists are never changed in place: readers take a snapshot, and a change
// publishes a new list.
//
// Catalog file: root element "catalog" with "uri" children carrying the
// attributes "name" (namespace URI) and "uri" (location); everything else is
// ignored.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

class LXMLCatalog_entry {
public:
  virtual ~LXMLCatalog_entry() = default;
  virtual int GetKind() const = 0;
  // Takes the entry's fields from a catalog element; false for a null element.
  virtual bool ReadFromElement(const xercesc::DOMElement* element) = 0;
  // A new element of `document` for the entry; null without a document.
  virtual xercesc::DOMElement* CreateElement(xercesc::DOMDocument* document) const = 0;
  virtual std::unique_ptr<LXMLCatalog_entry> Clone() const = 0;
};

inline constexpr int kXMLCatalogEntryURI = 0;

// A "uri" entry: the schema location for a namespace. The location is a file
// URL, a URL, an absolute path or, in the standard catalog, a path relative
// to its "Schemas" folder.
class LXMLCatalog_uri : public LXMLCatalog_entry {
public:
  LXMLCatalog_uri() = default;
  LXMLCatalog_uri(std::u16string_view name, std::u16string_view uri) : name(name), uri(uri) {}

  int GetKind() const override { return kXMLCatalogEntryURI; }
  bool ReadFromElement(const xercesc::DOMElement* element) override;
  xercesc::DOMElement* CreateElement(xercesc::DOMDocument* document) const override;
  std::unique_ptr<LXMLCatalog_entry> Clone() const override;

  std::u16string name;  // the namespace URI
  std::u16string uri;   // the schema location
};

using LXMLCatalogEntryList = std::vector<std::unique_ptr<LXMLCatalog_entry>>;
using LXMLCatalogEntries = std::shared_ptr<const LXMLCatalogEntryList>;

// The first "uri" entry whose name is exactly `name`, or null.
const LXMLCatalog_uri* FindCatalogEntryByName(const LXMLCatalogEntryList& list,
                                              std::u16string_view name);
LXMLCatalog_uri* FindCatalogEntryByName(LXMLCatalogEntryList& list, std::u16string_view name);
// Adds (name, location) at the end, or, when the name is there, replaces its
// location when `replace` is set and otherwise returns false and changes nothing.
bool AddXMLCatalogURIEntry(LXMLCatalogEntryList& list, std::u16string_view name,
                           std::u16string_view location, bool replace);
void ClearCatalogEntries(LXMLCatalogEntryList& list);
// Replaces the list by the "uri" children of a "catalog" element; false for a null element.
bool ReadCatalogEntries(LXMLCatalogEntryList& list, const xercesc::DOMElement* element);

class LXMLCatalog {
public:
  LXMLCatalog();
  LXMLCatalog(const LXMLCatalog&) = delete;
  LXMLCatalog& operator=(const LXMLCatalog&) = delete;
  virtual ~LXMLCatalog();

  void SetPath(std::u16string_view path);
  void SetStandardPath(std::u16string_view path);
  std::u16string GetPath() const;
  std::u16string GetStandardPath() const;

  // Loads the user catalog, then the standard catalog, from the paths that are
  // set. True when every load that was tried succeeded; a file that fails
  // leaves its list as it was.
  bool Load();
  // Writes the user entries to the catalog path (replacing the file in one
  // step). False without a path; false with the message "Error: Unable to
  // write catalog XML file to <path>\n" when the file cannot be written.
  bool Save(std::u16string& message) const;

  // The folder "Schemas" beside the standard catalog file; empty without one.
  std::u16string GetStandardSchemasFolder() const;
  // Whether the user catalog has entries (the standard catalog never counts).
  bool HasEntries() const;

  // Snapshots of the lists; they stay unchanged however the catalog changes.
  LXMLCatalogEntries GetUserEntries() const;
  LXMLCatalogEntries GetStandardEntries() const;
  // Applies `change` to a copy of the user entries and publishes the copy.
  void ChangeUserEntries(const std::function<void(LXMLCatalogEntryList&)>& change);

  // The catalog file name in the per-user settings folder.
  static constexpr std::u16string_view kFileName = u"validation_catalog.xml";

private:
  static bool LoadFile(const std::u16string& path, LXMLCatalogEntries& entries);

  mutable std::mutex mutex_;
  LXMLCatalogEntries userEntries_;
  std::u16string path_;
  LXMLCatalogEntries standardEntries_;
  std::u16string standardPath_;
};
