/*
 * Rewrites date and time values of known special formats into forms the generic date parser reads,
 * then cleans each value. ConvertSpecial switches on the index of the matched special format,
 * whose order kSpecialFormats and Special share. PostProcess translates month names and AM/PM
 * words, unwraps ISODate("..."), strips time zones, fractions, a trailing Z, the ISO T and a
 * leading weekday. fraction_cut_ carries one fact from ConvertSpecial to the next PostProcess,
 * which resets it.
 */
#include "valueparse/access_date_format_parser.h"

#include <array>

#include "platform/text.h"
#include "valueparse/pcre_pattern.h"

namespace vellutab {

namespace {

// The formats rewritten by ConvertSpecial, in the order of the Special enumeration below.
constexpr std::array<std::string_view, 31> kSpecialFormats = {
    "yyyy.mm.dd",
    "dd.mm.yyyy",
    "yyyymmdd",
    "yyyymm",
    "yymmdd",
    "dd/mm/yy",
    "dd.mm.yy",
    "dd-mm-yy",
    "yy.mm.dd",
    "yy/mm/dd",
    "dd mon yy",
    "mon dd, yy",
    "yyyy-mm-ddThh24:mi:ss.fff",
    "dd.mm.yyyy hh24:mi:ss",
    "yyyymmdd hh24:mi:ss",
    "yyyy_mm_dd_hh24:mi:ss",
    "yyyy_mm_dd hh24:mi:ss",
    "yyyy_mm_dd hh24_mi_ss",
    "yyyy-mm-dd-hh24.mi.ss.ffffff",
    "yyyy-mm-dd hh24.mi.ss.ff",
    "yyyy.mm.dd hh24:mi:ss.fff",
    "yyyymmddhh24miss",
    "dd.mm.yyyy.",
    "dd.mm.yyyy. hh24:mi:ss",
    "yyyy:mm:dd",
    "yyyy:mm:dd hh24:mi:ss",
    "yyyy:mm:dd hh24:mi:ssTZR",
    "dy mon dd hh24:mi:ss TZR yyyy",
    "dd/mon/yyyy:hh24:mi:ss TZR",
    "yyyy-mm-dd hh24:mi:ss UTC",
    "mm.dd.yyyy hh24.mi.ss",
};

// Each value is the position of its format in kSpecialFormats; a new format needs an entry at the
// same position in both.
enum Special : int {
  kYyyyDotMmDotDd,
  kDdDotMmDotYyyy,
  kYyyymmdd,
  kYyyymm,
  kYymmdd,
  kDdSlashMmSlashYy,
  kDdDotMmDotYy,
  kDdDashMmDashYy,
  kYyDotMmDotDd,
  kYySlashMmSlashDd,
  kDdMonYy,
  kMonDdCommaYy,
  kIsoTFraction,
  kDdDotMmDotYyyyTime,
  kYyyymmddTime,
  kUnderscoresAllTime,
  kUnderscoresDateTime,
  kUnderscoresEverywhere,
  kDashedTimeWithMicros,
  kDottedTimeHundredths,
  kDottedDateFraction,
  kCompactDateTime,
  kDdDotMmDotYyyyDot,
  kDdDotMmDotYyyyDotTime,
  kColonDate,
  kColonDateTime,
  kColonDateTimeZone,
  kUnixDate,
  kWebLogDate,
  kUtcSuffix,
  kDottedMonthFirstTime,
};

// Characters `from` to `to` (1-based, inclusive), cut short at the end of the text.
std::string Chars(std::string_view s, std::size_t from, std::size_t to) {
  // E.g. Chars("20200125", 5, 6) is "01"; a `to` past the end stops at the end, and a `from` past
  // the end gives "".
  if (from > s.size()) return {};
  return std::string(s.substr(from - 1, to - from + 1));
}

// The text before the first `sep`, or all of it when there is none; After gives the text after it,
// or "" when there is none.
std::string Before(std::string_view s, std::string_view sep) {
  const std::size_t at = s.find(sep);
  return std::string(at == std::string_view::npos ? s : s.substr(0, at));
}

std::string After(std::string_view s, std::string_view sep) {
  const std::size_t at = s.find(sep);
  return at == std::string_view::npos ? std::string() : std::string(s.substr(at + sep.size()));
}

// Only the first occurrence changes; the underscore cases call this repeatedly to turn successive
// separators into different characters.
void ReplaceFirstChar(std::string& s, char what, char by) {
  const std::size_t at = s.find(what);
  if (at != std::string::npos) s[at] = by;
}

std::string ReplaceChars(std::string s, char what, char by) {
  for (char& c : s) {
    if (c == what) c = by;
  }
  return s;
}

// "d.m.y" as "y-m-d".
std::string DottedDayFirstToIso(std::string_view date) {
  // "25.01.2020." gives "2020-01-25": the year ends at the next dot, so a trailing dot is dropped.
  const std::size_t first = date.find('.');
  if (first == std::string_view::npos) return std::string(date);
  const std::size_t second = date.find('.', first + 1);
  const std::string_view day = date.substr(0, first);
  const std::string_view month = date.substr(
      first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
  const std::string_view year =
      second == std::string_view::npos ? std::string_view() : date.substr(second + 1);
  const std::size_t year_end = year.find('.');
  std::string out(year.substr(0, year_end));
  out += '-';
  out += month;
  out += '-';
  out += day;
  return out;
}

const TPcrePattern& TimeZonePattern() {
  // Built once on first use; matches an optional sign, an hour up to 24, an optional colon and
  // optional minutes at the very end, e.g. "+0100" or "+01:00".
  static const TPcrePattern pattern(R"re([+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re");
  return pattern;
}

const TPcrePattern& FractionPattern() {
  // Matches a colon or dot with one to nine digits at the end, optionally followed by a blank and
  // an AM/PM marker; group 1 is the fraction without the marker.
  static const TPcrePattern pattern(R"re(([\:|\.]\d{1,9})\s?[A|a|P|p]?[M|m]?$)re");
  return pattern;
}

}  // namespace

TAccessDateFormatParser::TAccessDateFormatParser(const LocaleSettings& locale)
    : TDateFormatParser(locale) {
  Initialize();
}

void TAccessDateFormatParser::InitSpecialFormats() {
  // Appended in array order, so each format's position matches its Special value.
  for (const std::string_view name : kSpecialFormats)
    SpecialFormats().emplace_back(name);
}

std::string TAccessDateFormatParser::TranslateFormatName(std::string_view name) const {
  // E.g. "yyyy-mm-ddThh24:mi:ss.fff" becomes "yyyy-mm-ddThh:mi:ss.nnn"; every "f" in the name is
  // replaced.
  return ReplaceAll(ReplaceAll(name, "hh24", "hh"), "f", "n");
}

void TAccessDateFormatParser::ConvertSpecial() {
  std::string& v = CurrentValue();
  // Counted in characters; several cases rewrite only when the length matches and otherwise leave
  // the value as it is.
  const std::size_t length = text::CharCount(v);
  switch (CurrentSpecialIndex()) {
    case kYyyyDotMmDotDd:
    case kDdDotMmDotYyyy:
      v = ReplaceChars(v, '.', '-');
      break;
    case kYyyymmdd:
      // "20200125" becomes "2020-01-25".
      if (length == 8) v = Chars(v, 1, 4) + "-" + Chars(v, 5, 6) + "-" + Chars(v, 7, 8);
      break;
    case kYyyymm:
      // The value has no day, so the first of the month is added: "202001" becomes "2020-01-01".
      v = Chars(v, 1, 4) + "-" + Chars(v, 5, 6) + "-01";
      break;
    case kYymmdd:
      if (length == 6) v = Chars(v, 1, 2) + "-" + Chars(v, 3, 4) + "-" + Chars(v, 5, 6);
      break;
    case kDdSlashMmSlashYy:
    case kDdDotMmDotYy:
    case kDdDashMmDashYy:
      // Day and year swap places: "25/01/20" becomes "20-01-25".
      if (length == 8) v = Chars(v, 7, 8) + "-" + Chars(v, 4, 5) + "-" + Chars(v, 1, 2);
      break;
    case kYyDotMmDotDd:
      if (length == 8) v = ReplaceChars(v, '.', '-');
      break;
    case kYySlashMmSlashDd:
      if (length == 8) v = ReplaceChars(v, '/', '-');
      break;
    case kDdMonYy:
      // "25 JAN 20" becomes "20 JAN 25": the last two characters, then the word after the first
      // blank, then the text before that blank.
      if (length >= 9) {
        const std::string rest = After(v, " ");
        v = std::string(text::RightChars(v, 2)) + " " + std::string(text::Trim(Before(rest, " "))) +
            " " + std::string(text::Trim(Before(v, " ")));
      }
      break;
    case kMonDdCommaYy:
      if (length >= 9) {
        // "JAN 25, 20" becomes "20 JAN 25", the same year, month, day order as the case above.
        const std::string day = Before(After(v, " "), ",");
        v = std::string(text::Trim(After(v, ","))) + " " + std::string(text::Trim(Before(v, " "))) +
            " " + std::string(text::Trim(day));
      }
      break;
    case kIsoTFraction:
      v = ReplaceChars(v, 'T', ' ');
      break;
    case kDdDotMmDotYyyyTime:
      v = DottedDayFirstToIso(Before(v, " ")) + " " + After(v, " ");
      break;
    case kYyyymmddTime: {
      const std::string date = Before(v, " ");
      v = Chars(date, 1, 4) + "-" + Chars(date, 5, 6) + "-" + Chars(date, 7, 8) + " " +
          After(v, " ");
      break;
    }
    case kUnderscoresAllTime:
      // "2020_01_25_10:30:00" becomes "2020-01-25 10:30:00": the first two underscores turn into
      // dashes, the third into a blank.
      ReplaceFirstChar(v, '_', '-');
      ReplaceFirstChar(v, '_', '-');
      ReplaceFirstChar(v, '_', ' ');
      break;
    case kUnderscoresDateTime:
      ReplaceFirstChar(v, '_', '-');
      ReplaceFirstChar(v, '_', '-');
      break;
    case kUnderscoresEverywhere:
      // "2020_01_25 10_30_00" becomes "2020-01-25 10:30:00".
      ReplaceFirstChar(v, '_', '-');
      ReplaceFirstChar(v, '_', '-');
      ReplaceFirstChar(v, '_', ':');
      ReplaceFirstChar(v, '_', ':');
      break;
    case kDashedTimeWithMicros:
      // "2020-01-25-10.30.00.123456" becomes "2020-01-25 10.30.00.123456": the dash at character
      // 11 turns into a blank.
      if (length > 18) v = Chars(v, 1, 10) + " " + Chars(v, 12, v.size());
      break;
    case kDottedTimeHundredths:
      if (length >= 22) {
        v = Chars(v, 1, 19);
        fraction_cut_ = true;
      }
      break;
    case kDottedDateFraction:
      if (length >= 22) {
        v = ReplaceChars(Chars(v, 1, 19), '.', '-');
        fraction_cut_ = true;
      }
      break;
    case kCompactDateTime:
      // "20200125103000" becomes "2020-01-25 10:30:00".
      v = Chars(v, 1, 4) + "-" + Chars(v, 5, 6) + "-" + Chars(v, 7, 8) + " " + Chars(v, 9, 10) +
          ":" + Chars(v, 11, 12) + ":" + Chars(v, 13, 14);
      break;
    case kDdDotMmDotYyyyDot:
      v = DottedDayFirstToIso(v);
      break;
    case kDdDotMmDotYyyyDotTime:
      v = DottedDayFirstToIso(Before(v, " ")) + " " + After(v, " ");
      break;
    case kColonDate:
      v = ReplaceChars(v, ':', '-');
      break;
    case kColonDateTime:
    case kColonDateTimeZone:
      // Only the date before the first blank has its colons turned into dashes; the time keeps its
      // colons.
      v = ReplaceChars(Before(v, " "), ':', '-') + " " + After(v, " ");
      break;
    case kUnixDate: {
      // "Sat Jan 25 10:30:00 +0100 2020": year last, zone before it, time before the zone.
      if (v.size() < 4) break;
      const std::string year = std::string(text::RightChars(v, 4));
      const std::size_t year_blank = v.rfind(' ', v.size() - 5);
      // Values too short to hold a zone and a time leave the switch unchanged.
      if (year_blank == std::string::npos || year_blank < 5) break;
      const std::string offset = v.substr(year_blank - 5, 5);
      const std::size_t offset_blank = v.rfind(' ', year_blank - 6);
      if (offset_blank == std::string::npos || offset_blank < 8) break;
      const std::string time = v.substr(offset_blank - 8, 8);
      // "Sat Jan 25 10:30:00 +0100 2020" (30 characters): the year's blank is at index 25, the
      // offset "+0100" at 20 and the time "10:30:00" at 11, giving "Sat Jan 25 2020 10:30:00
      // +0100".
      v = v.substr(0, v.find(time)) + year + " " + time + " " + offset;
      break;
    }
    case kWebLogDate:
      // Only the first colon, between date and time, becomes a blank: "25/Jan/2020:10:30:00 +0100"
      // becomes "25/Jan/2020 10:30:00 +0100".
      v = Before(v, ":") + " " + After(v, ":");
      break;
    case kUtcSuffix:
      v = Before(v, " UTC");
      break;
    case kDottedMonthFirstTime:
      // "01.25.2020 10.30.00" becomes "01/25/2020 10:30:00".
      v = ReplaceChars(Before(v, " "), '.', '/') + " " + ReplaceChars(After(v, " "), '.', ':');
      break;
    default:
      break;
  }
}

void TAccessDateFormatParser::PostProcess() {
  const std::string& format = CurrentFormat();
  std::string& v = CurrentValue();
  // Month names are translated only when the format has one and the value uses one; AM/PM words
  // follow the same rule.
  if (text::FindText(format, "MON") != std::string::npos && UsesMonthNames(v)) {
    v = Translator().TranslateMonthNames(v);
  }
  if (format.find("AM") != std::string::npos && UsesAmPmWords(v)) {
    v = Translator().TranslateAmPm(v);
  }
  const bool iso_date = format.find("ISODate") != std::string::npos;
  if (iso_date) {
    const std::size_t open = v.find("ISODate(\"");
    if (open != std::string::npos) {
      // 9 is the length of `ISODate("`, so 'ISODate("2020-01-25")' gives "2020-01-25"; without a
      // closing `")` the rest of the value is kept.
      const std::size_t start = open + 9;
      const std::size_t close = v.find("\")", start);
      v = v.substr(start, close == std::string::npos ? std::string::npos : close - start);
    }
  }
  if (format.find("TZR") != std::string::npos || iso_date) {
    TRegexMatch match;
    if (TimeZonePattern().Search(v, match)) {
      // Removes the first occurrence of the matched zone text; a GMT or UTC word left at the end
      // is cut next.
      v = ReplaceFirst(v, std::string(match.Group(0)), "");
    }
    if (v.ends_with("GMT")) v = Before(v, "GMT");
    if (v.ends_with("UTC")) v = Before(v, "UTC");
  }
  // A trailing Z is dropped whatever the format.
  if (v.ends_with('Z')) v.pop_back();
  // Once the fraction is cut off, the pattern would take the seconds for one.
  const bool has_fraction = !fraction_cut_;
  // Reset here, so the flag affects only the value converted just before.
  fraction_cut_ = false;
  if (has_fraction && (format.find('f') != std::string::npos || iso_date)) {
    TRegexMatch match;
    if (FractionPattern().Search(v, match) && match.Has(1)) {
      v = ReplaceFirst(v, std::string(match.Group(1)), "");
    }
  }
  // Only the ISO separator between date and time; an upper-case T inside a month or day name
  // (OCT, TUE) must stay.
  if (format.find("ddT") != std::string::npos || iso_date) ReplaceFirstChar(v, 'T', ' ');
  if (format.find("dy") != std::string::npos) {
    // "dy," in the format means the weekday ends at a comma, otherwise at the first blank; the
    // text up to that separator is dropped, e.g. "Sat Jan 25 2020 10:30:00" becomes "Jan 25 2020
    // 10:30:00".
    const std::string_view separator = format.find("dy,") != std::string::npos ? "," : " ";
    if (v.find(separator) != std::string::npos) v = After(v, separator);
    v = std::string(text::Trim(v));
  }
}

}  // namespace vellutab
