#include "excel/native/date_picture.h"

#include <algorithm>
#include <charconv>

#include "excel/native/text_sink.h"

namespace vellutab {

void AppendPadded(std::string& out, long long value, int width) {
  // Date and time parts, up to four digits and four places: written directly.
  if (value >= 0 && value < 10000 && width <= 4) {
    const auto v = static_cast<int>(value);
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
  const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                                : static_cast<unsigned long long>(value);
  const auto written = std::to_chars(digits, digits + sizeof digits, magnitude);
  const auto count = static_cast<int>(written.ptr - digits);
  if (negative) out += '-';
  const int zeros = width - count - (negative ? 1 : 0);
  if (zeros > 0) out.append(static_cast<std::size_t>(zeros), '0');
  out.append(digits, written.ptr);
}

std::string RenderDatePicture(std::string_view picture, const TDateTimeParts& parts,
                              const LocaleSettings& locale) {
  std::string out;
  AppendDatePicture(out, picture, parts, locale);
  return out;
}

void AppendDatePicture(std::string& out, std::string_view picture, const TDateTimeParts& parts,
                       const LocaleSettings& locale) {
  TTextSink sink(out);
  std::size_t i = 0;
  while (i < picture.size()) {
    const char c = picture[i];
    if (c == '\'' || c == '"') {
      const std::size_t end = picture.find(c, i + 1);
      const std::size_t stop = end == std::string_view::npos ? picture.size() : end;
      sink.Put(picture.substr(i + 1, stop - i - 1));
      i = stop == picture.size() ? stop : stop + 1;
      continue;
    }
    std::size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c)
      ++run;
    const int width = run >= 2 ? 2 : 1;
    switch (c) {
      case 'd':
        if (run <= 2) {
          sink.PutUpTo99(static_cast<unsigned>(parts.Day), width);
        } else {
          const auto& names = run == 3 ? locale.ShortDayNames : locale.LongDayNames;
          sink.Put(names[static_cast<std::size_t>(parts.DayOfWeek)]);
        }
        break;
      case 'M':
        if (run <= 2) {
          sink.PutUpTo99(static_cast<unsigned>(parts.Month), width);
        } else {
          const auto& names = run == 3 ? locale.ShortMonthNames : locale.LongMonthNames;
          sink.Put(names[static_cast<std::size_t>(parts.Month - 1)]);
        }
        break;
      case 'y':
        if (run <= 2) {
          sink.PutUpTo99(static_cast<unsigned>(parts.Year % 100), width);
        } else {
          PutYear(sink, parts.Year);
        }
        break;
      case 'h': {
        const int hour = parts.Hour % 12 == 0 ? 12 : parts.Hour % 12;
        sink.PutUpTo99(static_cast<unsigned>(hour), width);
        break;
      }
      case 'H':
        sink.PutUpTo99(static_cast<unsigned>(parts.Hour), width);
        break;
      case 'm':
        sink.PutUpTo99(static_cast<unsigned>(parts.Minute), width);
        break;
      case 's':
        sink.PutUpTo99(static_cast<unsigned>(parts.Second), width);
        break;
      case 't': {
        const std::string& word = parts.Hour < 12 ? locale.TimeAMString : locale.TimePMString;
        sink.Put(std::string_view(word).substr(0, run == 1 ? 1 : std::string_view::npos));
        break;
      }
      case '/':
        for (std::size_t k = 0; k < run; ++k)
          sink.Put(locale.DateSeparator);
        break;
      case ':':
        for (std::size_t k = 0; k < run; ++k)
          sink.Put(locale.TimeSeparator);
        break;
      default:
        sink.Put(picture.substr(i, run));
        break;
    }
    i += run;
  }
  sink.Flush();
}

}  // namespace vellutab
