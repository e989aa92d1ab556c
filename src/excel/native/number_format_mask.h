#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/locale_settings.h"

namespace vellutab {

// What one piece of a parsed number format renders.
enum class TFormatItemKind : std::uint8_t {
  TextPlaceholder,  // @
  LiteralChar,      // any other character, \x, _x (as a blank), the fill character of *x
  LiteralText,      // "quoted run" or the symbol of a [$symbol-locale] group
  Comma,            // "," (a separator in numbers, a character in dates)
  OptionalDigit,    // #
  BlankDigit,       // ?
  ZeroDigit,        // 0
  Year2,
  Year4,
  Month,
  Month2,
  MonthShortName,
  MonthLongName,
  MonthLetter,
  Day,
  Day2,
  DayShortName,
  DayLongName,
  Hour,
  Hour2,
  Hour12,
  Hour12Two,
  Minute,
  Minute2,
  Second,
  Second2,
  ElapsedHours,
  ElapsedMinutes,
  ElapsedSeconds,
  AmPmUpper,
  AmPmLower,
  AmPmLetter,
  DecimalPoint,
  Percent,
  InsertionPoint,  // where integer digits beyond the placeholders go
  ExponentMarker,  // E+, E-, e+, e- (the text holds the two characters)
};

struct TFormatItem {
  TFormatItemKind Kind;
  std::string Text;  // literal texts; the marker characters of an exponent; "2" for [hh] [mm] [ss]
};

enum class TFormatColor : std::uint8_t {
  None,
  Black,
  Cyan,
  Magenta,
  White,
  Blue,
  Green,
  Red,
  Yellow
};

struct TFormatSection {
  std::vector<TFormatItem> Items;
  TFormatColor Color = TFormatColor::None;
  bool IsText = false;
  bool HasThousands = false;
  bool HasDecimalPoint = false;
  bool IsPercent = false;
  bool IsExponent = false;
  bool IsDateTime = false;
  bool IsZero = false;  // the third section, used for the value 0
  int DecimalPointIndex = -1;
  int DecimalPlaces = 0;
  int TrailingCommas = 0;  // thousands commas after the last digit placeholder, at most 4
  // "0", "#,##0", "0.00", "#,##0.00" and the like: # and commas, one 0 ending the integer part,
  // then only 0s after the point. Such a section shows the fixed-point text as it is.
  bool IsPlainFixed = false;
  // A decimal point followed by a 0: a date-time section showing fractions of a second, whose
  // clock is then not rounded to whole seconds.
  bool ShowsFraction = false;
};

// The significant digits of a value that is exactly a decimal of at most four places and below
// 2^31 in magnitude (the double nearest to such a decimal): `digits` gets them, most significant
// first and without the sign (at most 14), `exponent` the place value 10^exponent of the first.
// The same digits a conversion to 15 significant digits gives, without its cost. False for any
// other value (zero included).
bool ExactDecimalDigits(double value, char (&digits)[16], std::size_t& count, int& exponent);

// A number format text parsed once into up to four sections of items, then rendered for any
// number of values.
class TNumberFormatMask {
 public:
  // Parses the format text, replacing any earlier content. Raises Error "Format string more than
  // 255 characthers" for a text of 256 characters or more.
  void Parse(std::string_view format_text);

  // The value as the format shows it, with the locale's separators and names; `date1904` takes
  // date values as days from 1904-01-01.
  std::string Render(double value, const LocaleSettings& locale, bool date1904 = false) const;
  // The same, appended to `out`, so a caller rendering many cells reuses one buffer.
  void AppendRendered(std::string& out, double value, const LocaleSettings& locale,
                      bool date1904 = false) const;

  // The text after "general" replacement and removal of the leading locale/colour group.
  const std::string& CleanText() const { return clean_text_; }
  const std::vector<TFormatSection>& Sections() const { return sections_; }

 private:
  std::string clean_text_;
  std::vector<TFormatSection> sections_;
};

}  // namespace vellutab
