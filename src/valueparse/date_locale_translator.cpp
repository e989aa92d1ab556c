/*
 * Rewrites locale-specific AM/PM words and short month names in date text into the English forms
 * the date patterns expect, and offers plain substring replacement helpers. The translator copies
 * its words from LocaleSettings when it is built. Every translation replaces only the first
 * occurrence of each word, in the order the words are stored.
 */
#include "valueparse/date_locale_translator.h"

#include "platform/text.h"

namespace vellutab {

namespace {

constexpr std::array<std::string_view, 12> kEnglishMonths = {
    "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

bool Contains(std::string_view text, std::string_view word) {
  // An empty word never counts as found, so a locale with no AM or PM string does not make every
  // text match.
  return !word.empty() && text.find(word) != std::string_view::npos;
}

void ReplaceFirstInPlace(std::string& text, std::string_view what, std::string_view by) {
  if (what.empty()) return;
  const std::size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), by);
}

}  // namespace

std::string ReplaceFirst(std::string_view text, std::string_view what, std::string_view by) {
  std::string out(text);
  ReplaceFirstInPlace(out, what, by);
  return out;
}

std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view by) {
  // An empty search string would match everywhere, so the text is returned unchanged. For example,
  // ReplaceAll("a-b-c", "-", "/") gives "a/b/c".
  if (what.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, from)) {
    out.append(text.substr(from, at - from));
    out.append(by);
    from = at + what.size();
  }
  out.append(text.substr(from));
  return out;
}

TDateLocaleTranslator::TDateLocaleTranslator(const LocaleSettings& locale)
    : am_word_(locale.TimeAMString),
      pm_word_(locale.TimePMString),
      month_names_(locale.ShortMonthNames) {}

bool TDateLocaleTranslator::HasAmPmWord(std::string_view text) const {
  return Contains(text, am_word_) || Contains(text, pm_word_);
}

std::string TDateLocaleTranslator::TranslateAmPm(std::string_view text) const {
  std::string out(text);
  ReplaceFirstInPlace(out, am_word_, "AM");
  ReplaceFirstInPlace(out, pm_word_, "PM");
  return out;
}

bool TDateLocaleTranslator::HasMonthName(std::string_view text) const {
  for (const std::string& name : month_names_) {
    if (Contains(text, name)) return true;
  }
  return false;
}

std::string TDateLocaleTranslator::TranslateMonthNames(std::string_view text) const {
  std::string out(text);
  for (std::size_t i = 0; i < month_names_.size(); ++i) {
    // Index i picks the English abbreviation, so month_names_ must hold at most 12 names, January
    // first.
    ReplaceFirstInPlace(out, month_names_[i], kEnglishMonths[i]);
  }
  return out;
}

std::string TDateLocaleTranslator::MonthNumber(std::string_view text) const {
  // Example: "Mar 5" becomes "mar 5" after lower-casing, then "3 5", since each month is numbered
  // by its position plus one.
  std::string out = text::LowerCase(TranslateMonthNames(text));
  for (std::size_t i = 0; i < kEnglishMonths.size(); ++i) {
    ReplaceFirstInPlace(out, kEnglishMonths[i], std::to_string(i + 1));
  }
  return out;
}

}  // namespace vellutab
