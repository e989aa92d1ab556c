#pragma once

#include <string>
#include <string_view>

namespace vellutab {

// Names the date format of a single text by matching it against the ordered table of date
// patterns. The compiled patterns are shared by every detector of the process.
class TDateFormatDetector {
 public:
  static constexpr std::string_view kCannotDetect = "Cannot Detect";

  // The name of the first table row whose pattern matches `text`, or "Cannot Detect". The text is
  // trimmed, upper-cased and freed of one level of enclosing double, then single quotes before
  // matching, so letters in the patterns match in any case. The view stays valid for the life of
  // the process.
  std::string_view Detect(std::string_view text) const;

  // Index of the matching row, or -1; same preparation as Detect.
  int DetectIndex(std::string_view text) const;
};

// `text` without one level of enclosing `quote` characters: a text that starts with the quote
// loses it and its closing partner (whatever follows the closing quote is dropped) and doubled
// quotes inside become single ones. Other texts are returned unchanged.
std::string DequotedText(std::string_view text, char quote);

}  // namespace vellutab
