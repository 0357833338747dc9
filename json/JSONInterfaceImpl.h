#pragma once
// LJSON_ANTLR_InterfaceImpl: the general-purpose parse sink. Its creator picks
// one of three modes before the parse:
//  - tree mode (buildsTree): builds the LJSONNode tree under the root
//    document (ParseJSONTextToTree uses this);
//  - instance-data mode (SetInstanceDataCallback(true, ...)): records for
//    every value its instance path, kind and text in a path map and calls the
//    callback after each attempt to add an entry;
//  - XML mode (neither): writes an XML rendering of the document into the
//    output buffer.
// Errors are recorded (HasError, GetErrorPosition) and never stop the sink, so
// a document with errors still gives a partial result.

#include <cstdint>
#include <map>
#include <string>

#include "json/JSONImplBase.h"
#include "json/JSONParseEvents.h"

// What instance-data mode records for one value.
struct LJSONInstanceValueInfo {
  // 1 string, 2 integer, 3 double, 4 boolean, 5 null, 6 object, 7 array.
  int32_t kind = 0;
  // The string without its quotes (escapes kept), the number as written,
  // "true", "false", "null"; empty for objects and arrays.
  std::u16string text;

  // The kind and value in the canonical form of JSONValueEquality.h (numbers
  // by value, strings decoded); defined with the array-item digests.
  std::u16string GetCanonicalText() const;
};

using LJSONInstancePathMap = std::map<std::u16string, LJSONInstanceValueInfo>;

// Told after each attempt to add an instance-data entry (also when its path
// was already present). It may take entries out of the map or empty it.
class LJSON_ANTLR_InterfaceImplInstanceDataCallback {
public:
  virtual void OnInstanceData() = 0;

protected:
  ~LJSON_ANTLR_InterfaceImplInstanceDataCallback() = default;
};

class LJSON_ANTLR_InterfaceImpl : public LJSON_ANTLR_Interface, public LJSON_ANTLR_ImplBase {
public:
  explicit LJSON_ANTLR_InterfaceImpl(LMemChunkBuffer* outputBuffer);
  ~LJSON_ANTLR_InterfaceImpl() override;

  // Instance-data mode on or off, with the callback (not owned; null for none).
  void SetInstanceDataCallback(bool mode, LJSON_ANTLR_InterfaceImplInstanceDataCallback* callback);
  // Whether member names in instance paths stand between double quotes.
  void SetInstanceDataMode(bool quoteNames) { quotePathNames = quoteNames; }
  bool HasError() const { return hasError; }
  // The first syntax error (all zero when there was none).
  LJSONParsePosition GetErrorPosition() const { return firstError; }
  LJSONInstancePathMap& GetPathInfoMap() { return instancePaths; }
  void ClearPathInfoMap() { instancePaths.clear(); }

  void OnMemberName(const char16_t* text, const LJSONParsePosition* pos) override;
  void OnBeginObject(const LJSONParsePosition* pos) override;
  void OnEndObject(const LJSONParsePosition* pos) override;
  void OnBeginArray(const LJSONParsePosition* pos) override;
  void OnEndArray(const LJSONParsePosition* pos) override;
  void OnComma(const LJSONParsePosition* pos) override;
  void OnString(const char16_t* text, const LJSONParsePosition* pos) override;
  void OnInteger(const char16_t* text, const LJSONParsePosition* pos) override;
  void OnDouble(const char16_t* text, const LJSONParsePosition* pos) override;
  void OnTrue(const LJSONParsePosition* pos) override;
  void OnFalse(const LJSONParsePosition* pos) override;
  void OnNull(const LJSONParsePosition* pos) override;
  void OnParserError(bool isExtraInput, const char16_t* text,
                     const LJSONParsePosition* pos) override;
  void OnLexerError(const char16_t* text, const LJSONParsePosition* pos) override;
  bool StopRequested() override { return false; }
  bool WantsRestOfInput() override { return false; }
  void OnStop(const char16_t* /*text*/, const LJSONParsePosition* /*pos*/,
              const char16_t* /*start*/) override {}
  bool ReadsTextsByLength() const override { return true; }

protected:
  bool hasError = false;
  LJSONParsePosition firstError;
  bool firstErrorSeen = false;
  int32_t xmlDepth = 0;
  bool instanceDataMode = false;
  bool quotePathNames = true;
  LJSON_ANTLR_InterfaceImplInstanceDataCallback* instanceDataCallback = nullptr;
  LJSONInstancePathMap instancePaths;

private:
  bool InTreeMode() const { return buildsTree; }
  bool InInstanceMode() const { return !buildsTree && instanceDataMode; }
  bool InXMLMode() const { return !buildsTree && !instanceDataMode; }
  // Opens a container node under the current node (tree mode).
  void OpenNode(LJSONNode* node);
  void CloseNode();
  // An object level named as XML and instance paths need it.
  void PushNamedObjectLevel();
  void AddInstanceEntry(std::u16string path, int32_t kind, std::u16string text);
  // A scalar in every mode; `text` is what the tree and the map keep.
  void Scalar(int subtype, std::u16string text, bool isString, const LJSONParsePosition* pos);
  // The tree mode's part of it: the text is only viewed.
  void TreeScalar(int subtype, std::u16string_view text, const LJSONParsePosition* pos);
  // Sets the place of the next node (tree mode): the pending member name's,
  // else the value token's at `pos`.
  void NoteNodePlace(const LJSONParsePosition* pos);
  uint32_t pendingNameLine_ = 0;
  uint32_t pendingNameColumn_ = 0;
  uint32_t nodeLine_ = 0;
  uint32_t nodeColumn_ = 0;
  void Write(std::u16string_view text) { output->AppendString(text); }
};
