#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/locale_settings.h"

namespace vellutab {

// Replaces the month names and AM/PM words of the user's language by the English ones that the
// date parsers and the database understand. All look-ups are case-sensitive; an empty locale word
// never matches.
class TDateLocaleTranslator {
 public:
  explicit TDateLocaleTranslator(const LocaleSettings& locale);

  // The text contains the locale AM word or the locale PM word.
  bool HasAmPmWord(std::string_view text) const;
  // The first locale AM word replaced by "AM", then the first locale PM word by "PM".
  std::string TranslateAmPm(std::string_view text) const;

  // The text contains one of the locale's twelve short month names.
  bool HasMonthName(std::string_view text) const;
  // For each month in order, its first locale short name replaced by the English abbreviation
  // ("jan" ... "dec").
  std::string TranslateMonthNames(std::string_view text) const;
  // TranslateMonthNames, lower-cased, then for each English abbreviation in order its first
  // occurrence replaced by the month number: "Jan" and "JAN" give "1".
  std::string MonthNumber(std::string_view text) const;

 private:
  std::string am_word_;
  std::string pm_word_;
  std::array<std::string, 12> month_names_;
};

// `text` with the first occurrence of `what` replaced by `by`; unchanged when `what` is empty or
// absent.
std::string ReplaceFirst(std::string_view text, std::string_view what, std::string_view by);
// `text` with every occurrence of `what` replaced by `by`.
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view by);

}  // namespace vellutab
