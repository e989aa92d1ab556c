/*
 * Names the date format of one text by preparing it and trying the shared table rows in order; the
 * first row whose pattern matches wins. Preparation trims the text, upper-cases its ASCII letters
 * and strips one level of double, then single, enclosing quotes into a thread-local buffer. Before
 * a row's pattern runs, DateFormatMayMatch is given the set of bytes in the text. Detect turns the
 * row index into the row's name.
 */
#include "valueparse/date_format_detector.h"

#include "platform/text.h"
#include "valueparse/date_format_table.h"

namespace vellutab {

std::string DequotedText(std::string_view text, char quote) {
  if (text.empty() || text.front() != quote) return std::string(text);
  std::string out;
  out.reserve(text.size());
  // The loop starts at 1 to skip the opening quote. A doubled quote adds one quote and skips its
  // partner, and a lone quote ends the text. For example, `"ab""c"x` gives `ab"c`, and an unclosed
  // `"ab` gives `ab`.
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] != quote) {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == quote) {
      out += quote;
      ++i;
    } else {
      break;
    }
  }
  return out;
}

namespace {

// Upper-cases `text` into `out` and removes the enclosing quotes; reuses out's buffer.
void PrepareSubject(std::string_view text, std::string& out) {
  const std::string_view trimmed = text::Trim(text);
  out.assign(trimmed);
  for (char& c : out) {
    // Only a–z are changed, so bytes outside ASCII pass through as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // Each line removes at most one level, double before single, so `"'X'"` becomes `'X'` and then
  // `X`.
  if (!out.empty() && out.front() == '"') out = DequotedText(out, '"');
  if (!out.empty() && out.front() == '\'') out = DequotedText(out, '\'');
}

}  // namespace

int TDateFormatDetector::DetectIndex(std::string_view text) const {
  // One buffer per thread: detection runs for every cell of a column when asked per record.
  thread_local std::string subject;
  PrepareSubject(text, subject);
  // This lets DateFormatMayMatch rule a row out before its pattern runs, because of the
  // short-circuit below.
  const std::bitset<256> present = BytesOf(subject);
  const auto rows = DateFormatRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (DateFormatMayMatch(i, subject, present) && DateFormatPattern(i).Matches(subject)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string_view TDateFormatDetector::Detect(std::string_view text) const {
  const int index = DetectIndex(text);
  if (index < 0) return kCannotDetect;
  return DateFormatRows()[static_cast<std::size_t>(index)].name;
}

}  // namespace vellutab
