/*
 * Answers LXSLEngine calls from memory and neither reads nor writes a file. A test fills `answers`
 * and `defaultAnswer`, hands the engine to the code it checks, then looks at `calls`. Each
 * override reduces its arguments to a stylesheet and an input and leaves the rest to Respond,
 * which logs the call before it picks the answer.
 */
#pragma once
// An XSLT engine for tests that need one without a Java machine: every call is
// recorded, and a transformation answers with the output (or failure) set for
// its stylesheet path, else with `defaultAnswer`.

#include <map>
#include <string>
#include <vector>

#include "xml/java/LXSLEngine.h"

namespace testsupport {

class FakeXSLEngine : public LXSLEngine {
public:
  struct Call {
    std::u16string stylesheet;  // path, or the stylesheet text
    std::u16string input;       // path, or the input text
    std::u16string output;      // the output path of a call that writes a file
  };
  struct Answer {
    // An answer left untouched is a success with empty output.
    bool ok = true;
    std::u16string output;
  };

  // Keyed by the exact string the call passes: the path as spelled, or the whole stylesheet text
  // for the WithXSLText calls.
  std::map<std::u16string, Answer> answers;
  Answer defaultAnswer;
  std::vector<Call> calls;

  bool TransformFileToFile(const char16_t* xsl, const char16_t* input, const char16_t* output,
                           LXSLMessageList& messages) override {
    std::u16string ignored;
    const bool ok = Respond(Text(xsl), Text(input), ignored, messages);
    // Must follow Respond, which appends the record that back() refers to; a failed call gets its
    // output path too.
    calls.back().output = Text(output);
    return ok;
  }
  bool TransformFileToText(const char16_t* xsl, const char16_t* input, std::u16string& output,
                           LXSLMessageList& messages) override {
    return Respond(Text(xsl), Text(input), output, messages);
  }
  bool TransformTextToText(const char16_t* xsl, const std::u16string& input, const char16_t*,
                           std::u16string& output, LXSLMessageList& messages) override {
    return Respond(Text(xsl), input, output, messages);
  }
  bool TransformFileToTextWithXSLText(const std::u16string& xsl, const char16_t*,
                                      const char16_t* input, std::u16string& output,
                                      LXSLMessageList& messages) override {
    return Respond(xsl, Text(input), output, messages);
  }
  bool TransformTextToTextWithXSLText(const std::u16string& xsl, const char16_t*,
                                      const std::u16string& input, const char16_t*,
                                      std::u16string& output, LXSLMessageList& messages) override {
    return Respond(xsl, input, output, messages);
  }
  bool TransformTextToFileWithXSLText(const std::u16string& xsl, const char16_t*,
                                      const std::u16string& input, const char16_t*, const char16_t*,
                                      LXSLMessageList& messages) override {
    std::u16string ignored;
    return Respond(xsl, input, ignored, messages);
  }

private:
  // Null becomes an empty string, because constructing a std::u16string from a null pointer is
  // undefined.
  static std::u16string Text(const char16_t* text) { return text ? text : u""; }

  bool Respond(const std::u16string& xsl, const std::u16string& input, std::u16string& output,
               LXSLMessageList& messages) {
    // Logged before the outcome is known, so failures count as calls as well.
    calls.push_back({xsl, input, {}});
    messages.clear();
    const auto found = answers.find(xsl);
    const Answer& answer = found != answers.end() ? found->second : defaultAnswer;
    // A failure leaves `output` as the caller had it and reports exactly one error, as the list
    // was just cleared.
    if (!answer.ok) {
      messages.push_back({LXSLMessage::kError, u"fake transformation failed", 0, 0, true});
      return false;
    }
    output = answer.output;
    return true;
  }
};

}  // namespace testsupport
