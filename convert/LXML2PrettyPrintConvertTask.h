#pragma once
// LXML2PrettyPrintConvertTask: pretty-prints one XML file into another (or
// into itself). A large output reaches the target in pieces while the parse
// runs, through a replacement file that takes the target's place only once
// the whole output is written: a failed run leaves the target as it was.
// Built only by code, never read from or written to an element.

#include <cstdint>
#include <string>

#include "convert/ConversionTaskResults.h"
#include "convert/LXML2PrettyPrintSettings.h"
#include "convert/LXML2PrettyPrint_SAXDocumentHandler.h"
#include "tasks/LTaskElement.h"

// Written text (UTF-16 bytes) that the open nodes hold before a piece of it
// goes out to the target.
inline constexpr std::uint64_t kPrettyPrintPieceBytes = 83886080;

// Streams the pieces of one pretty print into the target's writer.
class LXML2PrettyPrintConvertTaskCallbacks : public LXML2PrettyPrintCallbacks {
public:
  // `writer` is lent and opened on the target before the first piece.
  LXML2PrettyPrintConvertTaskCallbacks(std::u16string targetPath, LConvertedFileWriter& writer,
                                       LValidateResults& results,
                                       std::uint64_t pieceBytes = kPrettyPrintPieceBytes);

  // Once the open nodes hold more than the piece size of text beyond what
  // was last written out, the outermost node's own text goes to the target.
  void OnElementEnd(LXML2PrettyPrint_SAXDocumentHandler& handler) override;

  // True once the target was opened (a piece went out).
  bool IsOpen() const { return opened_; }
  // True once opening the target or writing a piece failed; the writer's
  // finding is in the results, its file is gone, and nothing is written after it.
  bool Failed() const { return failed_; }
  std::uint64_t GetPiecesWritten() const { return pieces_; }

  std::u16string targetPath;
  std::uint64_t lastMark = 0;

private:
  LConvertedFileWriter& writer_;
  LValidateResults& results_;
  std::uint64_t pieceBytes_;
  bool opened_ = false;
  bool failed_ = false;
  std::uint64_t pieces_ = 0;
};

class LXML2PrettyPrintConvertTask : public LTaskElement {
public:
  LXML2PrettyPrintConvertTask() : LTaskElement(kTaskTypeXMLPrettyPrint) {}

  bool Load(const xercesc::DOMElement*) override { return false; }
  // True when the target was written; the findings say what happened.
  bool Run() override;

  LXML2JSONConvertTaskResults& GetResults() { return results; }

  std::u16string inputPath;
  std::u16string outputPath;
  bool overwrite = false;
  LXML2PrettyPrintSettings settings;
  LXML2JSONConvertTaskResults results;
  // The piece size of the runs; tests lower it to see pieces on small inputs.
  std::uint64_t pieceBytes = kPrettyPrintPieceBytes;
  // Pieces the last run wrote before its end.
  std::uint64_t lastRunPieces = 0;
};
