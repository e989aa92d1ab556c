/*
 * Parses a date picture once into a flat list of steps, then replays those steps against decoded
 * date parts and locale names to build the text. The constructor scans the picture into runs of
 * equal characters and quoted literals. It keeps its own copy of the picture so that literal steps
 * can refer to it by offset and length. Append walks the steps in order and writes each one
 * through a text sink, flushing it once at the end. AppendPadded is the zero-padding writer that
 * PutPadded and PutYear fall back to when a value is outside the sink's short forms.
 */
#include "excel/native/date_picture.h"

#include <algorithm>
#include <charconv>

#include "excel/native/text_sink.h"

namespace vellutab {

void AppendPadded(std::string& out, long long value, int width) {
  // Date and time parts, up to four digits and four places: written directly.
  if (value >= 0 && value < 10000 && width <= 4) {
    const auto v = static_cast<int>(value);
    // Digits are filled from the right of a buffer preset to zeros, so the last max(count, width)
    // bytes come out padded: 7 with width 2 gives "07", and 123 with width 2 gives "123".
    const int count = v >= 1000 ? 4 : v >= 100 ? 3 : v >= 10 ? 2 : 1;
    char digits[4] = {'0', '0', '0', '0'};
    for (int k = 0, rest = v; k < count; ++k, rest /= 10)
      digits[3 - k] = static_cast<char>('0' + rest % 10);
    const int shown = std::max(count, width);
    out.append(digits + 4 - shown, static_cast<std::size_t>(shown));
    return;
  }
  char digits[24];
  const bool negative = value < 0;
  // Negating in unsigned arithmetic keeps the lowest long long representable, and 24 bytes hold
  // any 64-bit magnitude.
  const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                                : static_cast<unsigned long long>(value);
  const auto written = std::to_chars(digits, digits + sizeof digits, magnitude);
  const auto count = static_cast<int>(written.ptr - digits);
  if (negative) out += '-';
  // The sign takes one of the width places: -5 with width 3 gets one zero and gives "-05".
  const int zeros = width - count - (negative ? 1 : 0);
  if (zeros > 0) out.append(static_cast<std::size_t>(zeros), '0');
  out.append(digits, written.ptr);
}

std::string RenderDatePicture(std::string_view picture, const TDateTimeParts& parts,
                              const LocaleSettings& locale) {
  std::string out;
  TDatePicture(picture).Append(out, parts, locale);
  return out;
}

TDatePicture::TDatePicture(std::string_view picture) : text_(picture) {
  const auto add = [this](TOp op, std::size_t width, std::size_t count, std::size_t offset) {
    steps_.push_back({op, static_cast<std::uint8_t>(width), static_cast<std::uint32_t>(count),
                      static_cast<std::uint32_t>(offset)});
  };
  std::size_t i = 0;
  while (i < picture.size()) {
    const char c = picture[i];
    // A quoted run ends at the next quote of the same kind, and an unterminated one takes the rest
    // of the picture; "'at'" yields a 2-byte literal at offset 1, and i moves past the closing
    // quote.
    if (c == '\'' || c == '"') {
      const std::size_t end = picture.find(c, i + 1);
      const std::size_t stop = end == std::string_view::npos ? picture.size() : end;
      add(TOp::Literal, 0, stop - i - 1, i + 1);
      i = stop == picture.size() ? stop : stop + 1;
      continue;
    }
    // Runs are case-sensitive, so 'M' is the month and 'm' the minute; any other character,
    // including upper-case D or Y, becomes a literal of the whole run.
    std::size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c)
      ++run;
    // Runs longer than two still pad to two digits, so "mmm" prints like "mm"; a 'y' run of three
    // or more selects the four-digit year.
    const std::size_t width = run >= 2 ? 2 : 1;
    switch (c) {
      case 'd':
        add(run <= 2 ? TOp::Day : run == 3 ? TOp::DayShortName : TOp::DayLongName, width, 0, 0);
        break;
      case 'M':
        add(run <= 2   ? TOp::Month
            : run == 3 ? TOp::MonthShortName
                       : TOp::MonthLongName,
            width, 0, 0);
        break;
      case 'y':
        add(run <= 2 ? TOp::Year2 : TOp::Year4, width, 0, 0);
        break;
      case 'h':
        add(TOp::Hour12, width, 0, 0);
        break;
      case 'H':
        add(TOp::Hour24, width, 0, 0);
        break;
      case 'm':
        add(TOp::Minute, width, 0, 0);
        break;
      case 's':
        add(TOp::Second, width, 0, 0);
        break;
      case 't':
        add(run == 1 ? TOp::AmPmLetter : TOp::AmPmWord, 0, 0, 0);
        break;
      case '/':
        // Each '/' in the run becomes one locale separator, so "//" writes it twice.
        add(TOp::DateSeparators, 0, run, 0);
        break;
      case ':':
        add(TOp::TimeSeparators, 0, run, 0);
        break;
      default:
        add(TOp::Literal, 0, run, i);
        break;
    }
    i += run;
  }
}

void TDatePicture::Append(std::string& out, const TDateTimeParts& parts,
                          const LocaleSettings& locale) const {
  TTextSink sink(out);
  for (const TStep& step : steps_) {
    switch (step.op) {
      case TOp::Literal:
        // Offsets index text_, the stored copy, so the steps stay valid after the caller's picture
        // is gone.
        sink.Put(std::string_view(text_).substr(step.offset, step.count));
        break;
      case TOp::Day:
        sink.PutUpTo99(static_cast<unsigned>(parts.Day), step.width);
        break;
      case TOp::DayShortName:
        sink.Put(locale.ShortDayNames[static_cast<std::size_t>(parts.DayOfWeek)]);
        break;
      case TOp::DayLongName:
        sink.Put(locale.LongDayNames[static_cast<std::size_t>(parts.DayOfWeek)]);
        break;
      case TOp::Month:
        sink.PutUpTo99(static_cast<unsigned>(parts.Month), step.width);
        break;
      case TOp::MonthShortName:
        // Month 1..12 and DayOfWeek 0..6 index the locale name arrays directly, which relies on
        // the parts lying in their calendar ranges.
        sink.Put(locale.ShortMonthNames[static_cast<std::size_t>(parts.Month - 1)]);
        break;
      case TOp::MonthLongName:
        sink.Put(locale.LongMonthNames[static_cast<std::size_t>(parts.Month - 1)]);
        break;
      case TOp::Year2:
        // The year 2024 gives 24; 2005 gives "05" under "yy" and "5" under "y".
        sink.PutUpTo99(static_cast<unsigned>(parts.Year % 100), step.width);
        break;
      case TOp::Year4:
        PutYear(sink, parts.Year);
        break;
      case TOp::Hour12:
        // Hours 0 and 12 show as 12, and 13 shows as 1.
        sink.PutUpTo99(static_cast<unsigned>(parts.Hour % 12 == 0 ? 12 : parts.Hour % 12),
                       step.width);
        break;
      case TOp::Hour24:
        sink.PutUpTo99(static_cast<unsigned>(parts.Hour), step.width);
        break;
      case TOp::Minute:
        sink.PutUpTo99(static_cast<unsigned>(parts.Minute), step.width);
        break;
      case TOp::Second:
        sink.PutUpTo99(static_cast<unsigned>(parts.Second), step.width);
        break;
      case TOp::AmPmLetter:
      case TOp::AmPmWord: {
        // Hours below 12 take the AM string; "t" keeps only its first byte, and an empty string
        // stays empty.
        const std::string& word = parts.Hour < 12 ? locale.TimeAMString : locale.TimePMString;
        sink.Put(std::string_view(word).substr(
            0, step.op == TOp::AmPmLetter ? 1 : std::string_view::npos));
        break;
      }
      case TOp::DateSeparators:
        for (std::size_t k = 0; k < step.count; ++k)
          sink.Put(locale.DateSeparator);
        break;
      case TOp::TimeSeparators:
        for (std::size_t k = 0; k < step.count; ++k)
          sink.Put(locale.TimeSeparator);
        break;
    }
  }
  sink.Flush();
}

}  // namespace vellutab
