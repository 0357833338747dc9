/*
 * Runs the Java program on documents that name a schema or are one, and cuts its text output into
 * findings. Validate builds the command line, runs it and passes the output to ParseSaxonOutput,
 * which splits the text at each marker and gives every piece to AddBlock. Output of a failed run
 * is not parsed but kept as the general message.
 */
#include "xml/validators/external/LSaxonValidator.h"

#include "foundation/ExternalPrograms.h"
#include "foundation/StringConvert.h"
#include "xml/validators/external/ExternalValidatorResults.h"

namespace {

constexpr std::u16string_view kMarker = u"Validation error on";

// The decimal number at the start of `text` (after blanks), 0 without digits.
long LeadingNumber(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  long value = 0;
  // The check on value stops after nine significant digits, at most 999999999, so the sum fits
  // even a 32-bit long; further digits are ignored.
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 100000000)
    value = value * 10 + (text[i++] - u'0');
  return value;
}

// Lines and columns that the output does not name are kept as "none".
std::uint32_t Position(long value) {
  return value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

void AddBlock(LSaxonValidateResults& results, std::u16string_view block) {
  long line = -1;
  long column = -1;
  if (const std::size_t at = block.find(u" line "); at != std::u16string_view::npos)
    line = LeadingNumber(block.substr(at + 6));
  if (const std::size_t at = block.find(u" column "); at != std::u16string_view::npos && at >= 1)
    column = LeadingNumber(block.substr(at + 8));
  const std::size_t cr = block.find(u'\r');
  const std::size_t lf = block.find(u'\n');
  const long m = cr == std::u16string_view::npos ? -1 : static_cast<long>(cr);
  const long n = lf == std::u16string_view::npos ? -1 : static_cast<long>(lf);
  // With no line break both are -1, so start is 0 and the whole block is the description. For
  // "\r\n" the larger position is the end of the pair, and the text starts after both characters.
  long start = std::max(m, n) + 1;
  // Breaks more than one apart are not a pair, so the text starts after the earlier one: '\n' at
  // 10 and '\r' at 30 give 11.
  if (m > 0 && n > 0 && (m > n ? m - n : n - m) > 1) start = std::min(m, n) + 1;

  auto finding = std::make_unique<LValidateResult>();
  finding->kind = kValidateResultError;
  finding->line = Position(line);
  finding->column = Position(column);
  // A block that ends with its line break gets an empty description.
  finding->description = block.substr(std::min(static_cast<std::size_t>(start), block.size()));
  results.AddFinding(std::move(finding));
}

}  // namespace

bool ParseSaxonOutput(LSaxonValidateResults& results, const std::string* output) {
  if (!output) return false;
  // Clears what an earlier parse left, so findings and their count do not add up when the same
  // results are filled again.
  results.findings.clear();
  results.errorCount = 0;
  const std::u16string text = Utf8ToUtf16(*output);
  results.output = text;

  // A Java runtime that does not find the validator's classes says so in one
  // of these words, depending on its version.
  for (std::u16string_view notFound :
       {u"NoClassDefFoundError", u"ClassNotFoundException", u"Could not find or load main class"}) {
    // The first phrase found settles the outcome and returns, so the two findings are added once
    // even if several phrases occur.
    if (text.find(notFound) == std::u16string::npos) continue;
    results.done = false;
    auto error = std::make_unique<LValidateResult>();
    error->kind = kValidateResultError;
    error->description = text;
    results.AddFinding(std::move(error));
    auto message = std::make_unique<LValidateResult>();
    message->kind = kValidateResultMessage;
    message->description = u"It seems Saxon is not installed.";
    results.AddFinding(std::move(message));
    return true;
  }

  results.done = true;
  results.valid = false;
  std::size_t at = text.find(kMarker);
  // No marker means a valid document, and the whole text is then the validator output.
  if (at == std::u16string::npos) {
    results.valid = true;
    results.validatorOutput = text;
    return true;
  }
  // The character just before the first marker, normally a line break, is left out.
  if (at > 0) results.validatorOutput = text.substr(0, at - 1);
  while (at != std::u16string::npos) {
    const std::size_t start = at + kMarker.size();
    const std::size_t next = text.find(kMarker, start);
    const std::size_t end =
        next != std::u16string::npos ? next : (text.empty() ? 0 : text.size() - 1);
    // If the marker is the last thing in the text, end lies before start; the length is then 0
    // instead of wrapping round to a huge value.
    AddBlock(results, std::u16string_view(text).substr(start, end > start ? end - start : 0));
    at = next;
  }
  return true;
}

// Switches come before the path, and each argument is an element of its own, so a path with blanks
// needs no quoting here.
std::vector<std::u16string> LSaxonValidator::CommandLine(const std::u16string& path) const {
  std::vector<std::u16string> arguments = {u"java", u"com.saxonica.Validate"};
  if (laxValidation) arguments.emplace_back(u"-vlax");
  if (schema11) arguments.emplace_back(u"-1.1");
  if (timing) arguments.emplace_back(u"-t");
  if (schemaOnly) arguments.emplace_back(u"-s");
  arguments.push_back(path);
  return arguments;
}

std::unique_ptr<LValidateResults> LSaxonValidator::Validate(const LValidateRequest& request) {
  auto results = std::make_unique<LSaxonValidateResults>();
  FillExternalValidatorResults(*results, request.path);
  // With no schema to check against, the program is not started and the results go back with only
  // the common facts filled in.
  if (!results->schemaDtdRef && !results->isSchema) return results;

  std::unique_ptr<std::string> output;
  if (RunProgramWithPipe(CommandLine(request.path), output, true, request.timeout))
    ParseSaxonOutput(*results, output.get());
  else if (output)
    results->general = Utf8ToUtf16(*output);
  return results;
}
