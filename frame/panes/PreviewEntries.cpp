/*
 * Makes preview file names, decides what a preview shows and keeps one entry per document.
 * Register fills in the path and stores a copy of the entry, which Find then lends for changes.
 * DecidePreview touches neither table nor disk, so its caller must say whether the file exists.
 */
#include "frame/panes/PreviewEntries.h"

#include <random>

std::u16string NewPreviewFileName() {
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string name;
  for (int group : {8, 4, 4, 4, 12}) {
    if (!name.empty()) name += u'-';
    for (int i = 0; i < group; ++i) name += kDigits[generator() & 0xF];
  }
  return name;
}

LPreviewDecision DecidePreview(const LPreviewEntry& entry, int requested, bool fileExists) {
  LPreviewDecision decision;
  decision.mode = requested != kPreviewModeKeep    ? requested
                  : entry.mode != kPreviewModeKeep ? entry.mode
                                                   : kPreviewModeHTML;
  // An existing file wins over the entry's own text. Without one, a request for HTML on an entry
  // with text comes back as text mode; with neither, the chosen mode stays and nothing is shown.
  if (!entry.path.empty() && fileExists) {
    decision.shown =
        decision.mode == kPreviewModeHTML ? LPreviewShown::Browser : LPreviewShown::FileText;
    return decision;
  }
  if (!entry.text.empty()) {
    decision.mode = kPreviewModeText;
    decision.shown = LPreviewShown::Text;
  }
  return decision;
}

void LPreviewEntryTable::Register(Key document, std::u16string& path, LPreviewEntry& entry) {
  if (document == nullptr) return;
  // A document registered before keeps its entry; the caller learns it, so
  // that it writes where the pane looks.
  if (LPreviewEntry* kept = Find(document)) {
    entry = *kept;
    path = kept->path;
    return;
  }
  if (!path.empty()) {
    entry.generatedPath = false;
  } else {
    entry.generatedPath = true;
    path = folder_ + u"/" + names_() + u".html";
  }
  // Path and flag go into the entry before it is stored, as the map keeps its own copy.
  entry.path = path;
  entries_.emplace(document, entry);
}

LPreviewEntry* LPreviewEntryTable::Find(Key document) {
  auto found = entries_.find(document);
  return found == entries_.end() ? nullptr : &found->second;
}
