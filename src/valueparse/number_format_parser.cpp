/*
 * Classifies number texts by notation and rewrites them into plain number texts, for parsing or
 * for the database. NumberFormatOf runs an ordered chain of tests and returns the first notation
 * that holds. NormalizeNumber applies that notation's rewrite, followed by the shared clean-ups of
 * separator, quotes and blanks. Both depend on the decimal separator copied from the regional
 * settings when the parser is made.
 */
#include "valueparse/number_format_parser.h"

#include <array>

#include "platform/text.h"
#include "valueparse/date_format_detector.h"
#include "valueparse/date_locale_translator.h"

namespace vellutab {

std::string_view NumberFormatName(TNumberFormat format) {
  static constexpr std::array<std::string_view, 8> kNames = {
      "nfUndefined", "nfNethedland", "nfBoolean",    "nfHex",
      "nfDollar",    "nfNumberInt",  "nfNumberLong", "nfNormal"};
  const auto index = static_cast<std::size_t>(format);
  // The names follow the enum's values 0-7; a value outside them shows as "nfUndefined".
  return index < kNames.size() ? kNames[index] : kNames[0];
}

TNumberFormatParser::TNumberFormatParser(const LocaleSettings& locale)
    : decimal_separator_(locale.DecimalSeparator) {}

namespace {

// Takes text the caller has already lower-cased. IsTrueWord accepts a subset of these words, and
// every other one normalises to "0".
bool IsBooleanWord(std::string_view lowered) {
  return lowered == "true" || lowered == "false" || lowered == "y" || lowered == "n" ||
         lowered == "yes" || lowered == "no" || lowered == "\xE6\x98\xAF" ||  // 是
         lowered == "\xE5\x90\xA6";                                           // 否
}

bool IsTrueWord(std::string_view lowered) {
  return lowered == "true" || lowered == "y" || lowered == "yes" || lowered == "\xE6\x98\xAF";
}

// Only upper-case A-F count as letters, and digits alone are not hex, so "123" stays decimal while
// "1A" is hex. Lower-case letters, blanks and an empty text fail.
bool IsHexText(std::string_view text) {
  bool letter = false;
  for (const char c : text) {
    if (c >= 'A' && c <= 'F') {
      letter = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return letter;
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text::SameText(text.substr(0, prefix.size()), prefix);
}

// The decimal value of hexadecimal digits; the text unchanged when it is none or too big.
std::string HexToDecimal(std::string_view text) {
  const std::string_view digits = text::Trim(text);
  // At most 16 digits fit in 64 bits; "FF" gives "255". On any failure the untrimmed input comes
  // back.
  if (digits.empty() || digits.size() > 16) return std::string(text);
  std::uint64_t value = 0;
  for (const char c : digits) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return std::string(text);
    }
    value = value * 16 + static_cast<std::uint64_t>(digit);
  }
  // Values beyond the signed range would not read back as the same number.
  if (value > static_cast<std::uint64_t>(INT64_MAX)) return std::string(text);
  return std::to_string(value);
}

// The text inside "Prefix(" ... ")" (prefix found ignoring case), without one trailing ")".
std::string Unwrapped(std::string_view text, std::string_view prefix) {
  const std::size_t at = text::FindText(text, prefix);
  if (at == std::string_view::npos) return std::string(text);
  std::string_view rest = text.substr(at + prefix.size());
  if (rest.ends_with(')')) rest.remove_suffix(1);
  return std::string(rest);
}

// Decimal comma to decimal point, with a trailing minus moved to the front.
std::string CommaRewrite(std::string_view text) {
  std::string s(text);
  // "1.234,5-" becomes "-1.234,5". Points are then dropped as thousands separators before commas
  // turn into points, giving "-1234.5"; in the reverse order the new point would be dropped too.
  if (s.ends_with('-')) s = "-" + s.substr(0, s.find('-'));
  s = ReplaceAll(s, ".", "");
  return ReplaceAll(s, ",", ".");
}

// A point after the first comma makes the commas thousands separators ("1,234.50"), never a
// decimal comma.
bool HasGroupedPoint(std::string_view text) {
  const std::size_t comma = text.find(',');
  return comma != std::string_view::npos && text.find('.', comma) != std::string_view::npos;
}

}  // namespace

TNumberFormat TNumberFormatParser::NumberFormatOf(std::string_view text) const {
  if (text.ends_with('-')) return TNumberFormat::nfNethedland;
  const std::size_t comma = text.find(',');
  // Needs a comma that is not last and has no point after it. With exactly three characters after
  // it, "0,125", or any such text under a comma locale, is a decimal comma, while "1,234" is left
  // as thousands. Otherwise a single comma means a decimal comma ("3,5"), and "1,234,567" does
  // not.
  if (comma != std::string_view::npos && comma + 1 < text.size() && !HasGroupedPoint(text)) {
    const std::string_view after = text.substr(comma + 1);
    const bool holds = text::CharCount(after) == 3
                           ? text.substr(0, comma) == "0" || decimal_separator_ == ","
                           : after.find(',') == std::string_view::npos;
    if (holds) return TNumberFormat::nfNethedland;
  }
  const std::string_view trimmed = text::Trim(text);
  if (IsBooleanWord(text::LowerCase(trimmed))) return TNumberFormat::nfBoolean;
  // Tested on the untrimmed text, so surrounding blanks keep a text from being read as hex.
  if (IsHexText(text)) return TNumberFormat::nfHex;
  if (trimmed.starts_with('$')) return TNumberFormat::nfDollar;
  if (StartsWithText(trimmed, "NumberInt")) return TNumberFormat::nfNumberInt;
  if (StartsWithText(trimmed, "NumberLong")) return TNumberFormat::nfNumberLong;
  return TNumberFormat::nfNormal;
}

std::string TNumberFormatParser::NormalizeNumber(std::string_view text, TNumberFormat notation,
                                                 std::string_view mode) const {
  const bool db_mode = mode == "DB";
  const bool system_comma = decimal_separator_ == ",";
  std::string s;
  switch (notation) {
    case TNumberFormat::nfNethedland:
      // In DB mode under a comma locale the database takes the decimal comma, so the text is kept
      // as it is.
      s = db_mode && system_comma ? std::string(text) : CommaRewrite(text);
      break;
    case TNumberFormat::nfBoolean:
      s = IsTrueWord(text::LowerCase(text::Trim(text))) ? "1" : "0";
      break;
    case TNumberFormat::nfHex:
      s = HexToDecimal(text);
      break;
    case TNumberFormat::nfDollar: {
      const std::size_t at = text.find('$');
      // Everything up to and including the first "$" is dropped: "$12.50" gives "12.50".
      s = at == std::string_view::npos ? std::string(text) : std::string(text.substr(at + 1));
      break;
    }
    case TNumberFormat::nfNumberInt:
      s = Unwrapped(text, "NumberInt(");
      break;
    case TNumberFormat::nfNumberLong:
      s = Unwrapped(text, "NumberLong(");
      break;
    case TNumberFormat::nfNormal:
    case TNumberFormat::nfUndefined:
      // Outside DB mode, or under a point locale, commas are thousands separators and are removed:
      // "1,234.5" gives "1234.5". In DB mode under a comma locale the result needs a decimal
      // comma: "1,234.5" gives "1234,5" and "12.5" gives "12,5".
      if (!db_mode || !system_comma) {
        s = text.find(',') == std::string_view::npos ? std::string(text)
                                                     : ReplaceAll(text, ",", "");
      } else if (HasGroupedPoint(text)) {
        s = ReplaceAll(ReplaceAll(text, ",", ""), ".", ",");
      } else {
        s = ReplaceAll(text, ".", ",");
      }
      break;
  }
  // Each step below changes nothing in the common case, so it is skipped then: this runs for
  // every number a load binds.
  if (db_mode && !system_comma && !decimal_separator_.empty() && decimal_separator_ != " " &&
      decimal_separator_ != ".") {
    s = ReplaceAll(s, ".", decimal_separator_);
  }
  // The single quote is tested first, then the double, so a result that then starts with a double
  // quote is handed to DequotedText again.
  for (const char quote : {'\'', '"'}) {
    if (!s.empty() && s.front() == quote) s = DequotedText(s, quote);
  }
  const std::string_view trimmed = text::Trim(s);
  // `trimmed` views into s, so it must be copied into a new string before s goes away. When
  // nothing was trimmed, s is returned without that copy.
  if (trimmed.size() == s.size()) return s;
  return std::string(trimmed);
}

}  // namespace vellutab
