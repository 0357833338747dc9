// "Pretty-print JSON" and "Remove Whitespace from JSON": the active document
// rewritten in place, or one file of the File Explorer, of any size, streamed
// from disk and saved under a new name.

#include <wx/utils.h>

#include <functional>
#include <memory>

#include "app/LAppDocumentHost.h"
#include "app/QuorriAppApp.h"
#include "app/explorer/ExplorerCommandStates.h"
#include "commands/CommandIds.h"
#include "convert/ConversionSpillFile.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriView.h"
#include "foundation/MemoryShortage.h"
#include "foundation/PathUtils.h"
#include "foundation/TextFormat.h"
#include "frame/CMainFrame.h"
#include "frame/SharedRoutines.h"
#include "frame/UIRoutines.h"
#include "frame/panes/LQuorriFileExplorerParentWnd.h"
#include "grid/window/LGridView.h"
#include "json/JSONFormatCommands.h"

namespace {

constexpr std::int64_t kProgressSteps = 200000;

// The printer's host for a file: output above the threshold moves into the
// spill file; every 200000 steps the progress is shown. Text taken from the
// printer whose spill write failed is held here, ahead of what follows.
class PrettyPrintFileHost : public LJSON_ANTLR_PrettyPrintImplCallbacks {
public:
  using Progress = std::function<void(std::int64_t line, std::int64_t column)>;

  PrettyPrintFileHost(LConversionSpillFile& spill, LMemChunkBuffer* output, Progress progress)
      : spill_(spill), output_(output), progress_(std::move(progress)) {}

  void ReportProgress(const LJSONParsePosition* pos) override {
    if (++steps_ % kProgressSteps == 0 && pos && progress_) progress_(pos->line, pos->column);
  }

  void FlushLevels(std::vector<LJSONParseLevel>& levels) override {
    if (PendingPrettyPrintBytes(levels, output_) + held_.GetTotalSize() <= spill_.Threshold())
      return;
    TakePendingPrettyPrintText(levels, output_, held_);
    spill_.Spill(held_);
  }

  // The output not spilled, in order, in `output`.
  void CollectRest() {
    held_.AppendChunksFrom(*output_, false);
    output_->AppendChunksFrom(held_, false);
  }

private:
  LConversionSpillFile& spill_;
  LMemChunkBuffer* output_;
  Progress progress_;
  LMemChunkBuffer held_;
  std::int64_t steps_ = 0;
};

class MinifyFileHost : public LJSONRemoveWhitespaceImplCallbacks {
public:
  explicit MinifyFileHost(LConversionSpillFile& spill) : spill_(spill) {}
  void OnOutputGrown(std::vector<LJSONParseLevel>& /*levels*/, LMemChunkBuffer* output,
                     const LJSONParsePosition* /*pos*/) override {
    if (output) spill_.SpillIfLarger(*output);
  }

private:
  LConversionSpillFile& spill_;
};

}  // namespace

std::u16string ReformattedFileName(std::u16string_view input, bool prettyPrint) {
  return RemoveFileExtension(input) + (prettyPrint ? std::u16string(u" pretty-print.json")
                                                   : std::u16string(u" no whitespace.json"));
}

void QuorriAppApp::ReformatExplorerFile(bool prettyPrint) {
  // Exactly one row, a file; its path is kept, not its record (the run
  // dispatches messages, and a folder update may replace the records).
  if (ExplorerSelection().count != 1) return;
  const std::vector<std::u16string> files = ExplorerSelectedPaths(true);
  if (files.size() != 1) return;
  const std::u16string& input = files.front();
  wxBusyCursor wait;
  LMemChunkBuffer buffer;
  LConversionSpillFile spill(input, LConversionSpillFile::kJSONOutputThreshold);
  const std::uint64_t shortages = MemoryShortageCount();
  bool converted = false;
  {
    // The status line follows a long run; the other windows wait for it.
    LPumpingWork work;
    if (prettyPrint) {
      PrettyPrintFileHost host(spill, &buffer,
                               [this, &work](std::int64_t line, std::int64_t column) {
                                 if (mainFrame_)
                                   mainFrame_->SetStatusText16(JSONInputProgressText(line, column));
                                 work.Pump();
                               });
      const std::u16string indent = GetIndentString();
      converted =
          PrettyPrintJSON(u"", input, &buffer, 0,
                          indent == u"\t" ? -1 : static_cast<std::int32_t>(indent.size()), &host);
      host.CollectRest();
    } else {
      MinifyFileHost host(spill);
      converted = RemoveJSONWhitespace(u"", input, &buffer, &host);
    }
  }
  if (mainFrame_) mainFrame_->ShowIdleStatusText();
  // Output text that found no memory is missing: nothing is saved then.
  if (MemoryShortageCount() != shortages) {
    ShowFileError(u"Not enough memory to convert " + input + u".");
  } else if (!converted) {
    ShowFileError(prettyPrint ? u"Parser error on running pretty-print for JSON."
                              : u"Parser error on removing whitespace from JSON.");
  } else {
    std::u16string target = ReformattedFileName(input, prettyPrint);
    if (documentHost_->Dialogs().AskSaveFilePath(
            target, u"Save JSON output",
            {{u"JSON Files (*.json)", u"*.json"}, {u"All Files (*.*)", u"*.*"}})) {
      std::u16string error;
      if (!spill.Finish(target, buffer, error))
        ShowFileError(u"Error on saving JSON output:\n" + target + u"\n\n" + error);
    }
  }
  // Whatever happened, the temporary file goes with `spill`.
  if (FileExplorer()) FileExplorer()->List()->SetFocus();
}

void QuorriAppApp::ReformatActiveDocument(bool prettyPrint) {
  LQuorriDocument* document = ActiveEditorDocument();
  if (!document) return;
  if (document->ViewKind() == kViewGrid && !prettyPrint) {
    MinifyGridSelection(*document);
    return;
  }
  if (document->ViewKind() != kViewText) return;
  wxBusyCursor wait;
  std::u16string text;
  document->GetText(text);
  LMemChunkBuffer buffer;
  bool converted = false;
  if (prettyPrint) {
    const std::u16string pointer = document->CurrentLocation().pointer;
    const std::u16string indent = GetIndentString();
    converted =
        PrettyPrintJSON(text, u"", &buffer, 0,
                        indent == u"\t" ? -1 : static_cast<std::int32_t>(indent.size()), nullptr);
    // After a parse error the printer copied the rest of the input as it
    // was: the text is replaced either way and nothing is lost.
    std::u16string formatted;
    if (!buffer.ReadWholeString(formatted)) {
      ShowFileError(u"Not enough memory to pretty-print the document.");
      return;
    }
    document->SetText(formatted, false, false);
    document->MarkModified();
    if (!pointer.empty()) document->GoToJSONPointer(pointer);
  } else {
    converted = RemoveJSONWhitespace(text, u"", &buffer, nullptr);
    std::u16string minified;
    if (converted && buffer.ReadWholeString(minified)) {
      document->SetText(minified, false, false);
      document->MarkModified();
    }
  }
  if (!converted) {
    ValidateJSONCommand(false);
    ShowFileError(prettyPrint ? u"Parser error on running pretty-print for JSON."
                              : u"Parser error on removing whitespace from JSON.");
  }
}

namespace {

// The grid of a document shown in its grid view; null otherwise.
LGridView* GridOf(const LQuorriDocument* document) {
  if (!document || document->ViewKind() != kViewGrid) return nullptr;
  LQuorriView* view = document->GetActiveView();
  return view ? dynamic_cast<LGridView*>(view->GetWindow()) : nullptr;
}

}  // namespace

void QuorriAppApp::MinifyGridSelection(LQuorriDocument& document) {
  LGridView* grid = GridOf(&document);
  if (!grid) return;
  wxBusyCursor wait;
  std::vector<LGridBox*> boxes;
  if (grid->GetRoot()) grid->GetSelection(boxes);
  if (!boxes.empty()) {
    // One undo step for all of them.
    grid->UndoList().BeginGroup();
    for (LGridBox* box : boxes) grid->RemoveWhitespace(box);
    grid->UndoList().CommitGroup();
  }
  grid->Relayout();
  grid->Refresh();
  grid->Update();
}

void QuorriAppApp::AddFormatCommands() {
  const auto documentState = [this](LCommandState& state) {
    const LQuorriDocument* document = ActiveEditorDocument();
    state.Enabled = document != nullptr && document->ViewKind() == kViewText;
  };
  commands_.Add(
      kCmdPrettyPrintJSON,
      [this] {
        if (ExplorerHasFocus())
          ReformatExplorerFile(true);
        else
          ReformatActiveDocument(true);
      },
      documentState);
  // Minify also trims the selected boxes of a grid that shows a tree.
  const auto minifyState = [this](LCommandState& state) {
    const LQuorriDocument* document = ActiveEditorDocument();
    if (LGridView* grid = GridOf(document)) {
      state.Enabled = grid->GetRoot() != nullptr;
      return;
    }
    state.Enabled = document != nullptr && document->ViewKind() == kViewText;
  };
  commands_.Add(
      kCmdRemoveJSONWhitespace,
      [this] {
        if (ExplorerHasFocus())
          ReformatExplorerFile(false);
        else
          ReformatActiveDocument(false);
      },
      minifyState);
}
