#pragma once
// The conversion commands of the windowed program: XML pretty-print, XML to
// JSON, JSON to XML, JSON Patch files, CSV import, JSON to CSV, the
// pointer/value table and the small JSON editing commands. With the File Explorer focused they work
// on the selected files, whose paths are copied under the explorer's lock (the runs dispatch
// messages, and a folder update may replace the records meanwhile), and end in the report dialog;
// otherwise on the active document. The options of the XML to JSON and JSON to CSV dialogs live
// here for the program run, so each run starts from the last one's. The application owns the object
// and is its host.

#include <memory>
#include <string>
#include <vector>

#include "convert/LJSON2CSVSettings.h"
#include "convert/LXML2JSONSettings.h"

class LConvertCommandsHost;
class LPumpingWork;
class LQuorriDocument;
struct LJSON2CSVDialogInput;
class LValidateResults;

class LConvertCommands {
public:
  explicit LConvertCommands(LConvertCommandsHost& host) : host_(host) {}

  // Registers the handlers and their document-mode states.
  void Add();

  void OnPrettyPrintXML();
  void OnConvertXMLToJSON();
  void OnConvertJSONToXML();
  void OnApplyJSONPatch();
  void OnConvertCSV();
  void OnConvertJSONToCSV();
  void OnConvertJSONToPointerValues();
  void OnConvertSubschemaToRef();

  LXML2JSONSettings& XML2JSONOptions() { return xml2json_; }
  LJSON2CSVSettings& JSON2CSVSettings() { return json2csv_; }

private:
  // The document of the "Editor" tab; null while another tab shows.
  LQuorriDocument* ActiveDocument() const;
  // The selected normal entries' paths; with `fallbackTitle` and nothing
  // selected, the file the user picks (none: empty).
  std::vector<std::u16string> ExplorerFiles(const char16_t* fallbackTitle);
  // "Search in subfolders" of the explorer: the report's multi-file mode.
  bool ExplorerSearchesSubfolders() const;
  // The report dialog over `results`, when there are any.
  void ShowReport(std::vector<std::shared_ptr<const LValidateResults>> results,
                  const std::u16string& title, bool multiFile);
  void FocusExplorer();
  // A new unsaved document with `text`, marked modified and activated.
  LQuorriDocument* OpenConvertedDocument(const std::u16string& title, const std::u16string& text,
                                         int format);

  // Runs the JSON-to-CSV dialog over the application's settings.
  bool RunJSON2CSVDialog(LJSON2CSVDialogInput input);
  // One explorer file into the ".csv" beside it, pumping through `work`;
  // the report entry.
  std::shared_ptr<const LValidateResults> ConvertJSONFileToCSV(const std::u16string& input,
                                                               LPumpingWork& work);

  LConvertCommandsHost& host_;
  LXML2JSONSettings xml2json_;
  LJSON2CSVSettings json2csv_;
};
