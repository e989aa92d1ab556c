#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "excel/native/date_serial.h"
#include "excel/native/text_sink.h"
#include "platform/locale_settings.h"

namespace vellutab {

// Appends the number with at least `width` digits, zeros in front (a minus sign comes first and
// takes one of the places), as printf's "%0*d" writes it. Date and time parts of every rendered
// cell go through here, so it stays clear of the printf machinery.
void AppendPadded(std::string& out, long long value, int width);
// The same into a sink; the usual date and time parts stay inline.
inline void PutPadded(TTextSink& sink, long long value, int width) {
  if (!sink.PutShortPadded(value, width)) AppendPadded(sink.Out(), value, width);
}
// A year with four digits; a clock rounded up from the last moment of 9999 reaches 10000.
inline void PutYear(TTextSink& sink, int year) {
  if (year >= 0 && year < 10000) {
    sink.PutFourDigits(static_cast<unsigned>(year));
  } else {
    AppendPadded(sink.Out(), year, 4);
  }
}

// Renders a date/time through a regional-settings picture such as "M/d/yyyy" or "h:mm:ss tt":
// d dd ddd dddd, M MM MMM MMMM, y yy yyyy, h hh (12-hour), H HH (24-hour), m mm, s ss, t tt (the
// locale's AM/PM word, first letter for t); "/" gives the date separator and ":" the time
// separator; text in single or double quotes is copied. Everything else is copied as it is.
// The fields of `parts` must lie in their calendar ranges, as DecodeDaySerial gives them.
std::string RenderDatePicture(std::string_view picture, const TDateTimeParts& parts,
                              const LocaleSettings& locale);

// A picture as above, read once into steps: the locale's short date and long time pictures are
// applied to every date cell of a workbook, so callers rendering many cells keep one.
class TDatePicture {
 public:
  explicit TDatePicture(std::string_view picture = {});

  const std::string& Text() const { return text_; }
  // Appends the date/time as the picture shows it (see RenderDatePicture).
  void Append(std::string& out, const TDateTimeParts& parts, const LocaleSettings& locale) const;

 private:
  enum class TOp : std::uint8_t {
    Literal,  // bytes of the picture text
    Day,
    DayShortName,
    DayLongName,
    Month,
    MonthShortName,
    MonthLongName,
    Year2,
    Year4,
    Hour12,
    Hour24,
    Minute,
    Second,
    AmPmLetter,
    AmPmWord,
    DateSeparators,  // `count` of them
    TimeSeparators,
  };
  struct TStep {
    TOp op;
    std::uint8_t width;    // digits at least, 1 or 2
    std::uint32_t count;   // bytes of a literal, separators in a row
    std::uint32_t offset;  // where a literal starts in the picture text
  };

  std::string text_;
  std::vector<TStep> steps_;
};

}  // namespace vellutab
