#include "excel/native/number_format_mask.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "excel/native/date_picture.h"
#include "excel/native/date_serial.h"
#include "excel/native/round_half_away.h"
#include "excel/native/significant_digits.h"
#include "platform/error.h"
#include "platform/number_text.h"
#include "platform/text.h"

namespace vellutab {
namespace {

using K = TFormatItemKind;

constexpr std::size_t kMaxSections = 4;
constexpr int kMaxTrailingCommas = 4;
constexpr std::size_t kMaxFormatChars = 255;

// Byte length of the UTF-8 sequence that starts with `lead` (1 for stray continuation bytes).
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::string_view CharAt(std::string_view s, std::size_t i) {
  return s.substr(i, std::min(Utf8Length(static_cast<unsigned char>(s[i])), s.size() - i));
}

std::vector<std::string_view> SplitChars(std::string_view s) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < s.size();) {
    out.push_back(CharAt(s, i));
    i += out.back().size();
  }
  return out;
}

std::string ReplaceGeneral(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.size() - i >= 7 && text::SameText(text.substr(i, 7), "general")) {
      out += '@';
      i += 7;
    } else {
      out += text[i++];
    }
  }
  return out;
}

bool IsElapsedGroup(std::string_view upper) {
  return upper == "H" || upper == "HH" || upper == "M" || upper == "MM" || upper == "S" ||
         upper == "SS";
}

// Drops the leading bracket group, which carries a locale, a colour or a condition. Elapsed-time
// groups and currency groups with a symbol stay: removing them would lose the hours of "[h]:mm:ss"
// and the symbol of "[$€-407] #,##0".
std::string RemoveFirstBracketGroup(std::string text) {
  const std::size_t open = text.find('[');
  const std::size_t close = text.find(']');
  if (open == std::string::npos || close == std::string::npos || open > close) return text;
  const std::string content = text.substr(open + 1, close - open - 1);
  const std::string upper = text::UpperCase(content);
  const bool currency = content.size() > 1 && content[0] == '$' && content[1] != '-';
  if (IsElapsedGroup(upper) || currency) return text;
  text.erase(open, close - open + 1);
  return text;
}

std::vector<std::string_view> SplitSections(std::string_view text) {
  std::vector<std::string_view> out;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == '\\' && !quoted) {
      ++i;
    } else if (c == ';' && !quoted) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(text.substr(std::min(start, text.size())));
  if (out.size() > kMaxSections) out.resize(kMaxSections);
  return out;
}

bool IsDigitItem(K kind) {
  return kind == K::OptionalDigit || kind == K::BlankDigit || kind == K::ZeroDigit;
}

bool IsHourItem(K kind) {
  return kind == K::Hour || kind == K::Hour2 || kind == K::Hour12 || kind == K::Hour12Two ||
         kind == K::ElapsedHours;
}

class SectionTokenizer {
 public:
  explicit SectionTokenizer(std::string_view text) : text_(text) {}

  TFormatSection Run() {
    while (i_ < text_.size())
      Step();
    Finish();
    return std::move(section_);
  }

 private:
  void Add(K kind, std::string text = {}) { section_.Items.push_back({kind, std::move(text)}); }

  void AddDateTime(K kind, std::string text = {}) {
    last_date_time_ = static_cast<int>(section_.Items.size());
    section_.IsDateTime = true;
    Add(kind, std::move(text));
  }

  K PreviousDateTime() const {
    return last_date_time_ < 0 ? K::LiteralChar
                               : section_.Items[static_cast<std::size_t>(last_date_time_)].Kind;
  }

  void Step() {
    const std::string_view rest = text_.substr(i_);
    const char c = rest[0];
    if (c == '"') {
      const std::size_t end = rest.find('"', 1);
      const std::size_t stop = end == std::string_view::npos ? rest.size() : end;
      Add(K::LiteralText, std::string(rest.substr(1, stop - 1)));
      i_ += stop == rest.size() ? stop : stop + 1;
    } else if (c == '\\' || c == '*') {
      ++i_;
      if (i_ < text_.size()) {
        const std::string_view ch = CharAt(text_, i_);
        Add(K::LiteralChar, std::string(ch));
        i_ += ch.size();
      }
    } else if (c == '_') {
      Add(K::LiteralChar, " ");
      ++i_;
      if (i_ < text_.size()) i_ += CharAt(text_, i_).size();
    } else if (c == '[' && rest.find(']') != std::string_view::npos) {
      const std::size_t close = rest.find(']');
      Bracket(rest.substr(1, close - 1));
      i_ += close + 1;
    } else if (rest.starts_with("AM/PM") || rest.starts_with("am/pm") || rest.starts_with("a/p")) {
      const K kind = rest[0] == 'A' ? K::AmPmUpper : rest[1] == 'm' ? K::AmPmLower : K::AmPmLetter;
      MakePrecedingHourTwelve();
      AddDateTime(kind);
      i_ += kind == K::AmPmLetter ? 3 : 5;
    } else if ((c == 'E' || c == 'e') && rest.size() > 1 && (rest[1] == '+' || rest[1] == '-')) {
      section_.IsExponent = true;
      Add(K::ExponentMarker, std::string(rest.substr(0, 2)));
      i_ += 2;
    } else if (c == '#' || c == '0' || c == '?') {
      Add(c == '#' ? K::OptionalDigit : c == '0' ? K::ZeroDigit : K::BlankDigit);
      if (after_point_ && c != '?') ++section_.DecimalPlaces;
      section_.TrailingCommas = 0;
      ++i_;
    } else if (c == ',') {
      section_.HasThousands = true;
      ++section_.TrailingCommas;
      Add(K::Comma);
      ++i_;
    } else if (c == '.' && !section_.HasDecimalPoint) {
      section_.HasDecimalPoint = true;
      section_.DecimalPointIndex = static_cast<int>(section_.Items.size());
      after_point_ = true;
      Add(K::DecimalPoint);
      ++i_;
    } else if (c == '%') {
      section_.IsPercent = true;
      Add(K::Percent);
      ++i_;
    } else if (c == '@') {
      section_.IsText = true;
      Add(K::TextPlaceholder);
      ++i_;
    } else if (std::string_view("dDhHmMsSyY").find(c) != std::string_view::npos) {
      const char letter = static_cast<char>(c | 0x20);
      std::size_t run = 1;
      while (run < rest.size() && (rest[run] | 0x20) == letter)
        ++run;
      DateTimeRun(letter, run);
      i_ += run;
    } else {
      const std::string_view ch = CharAt(text_, i_);
      Add(K::LiteralChar, std::string(ch));
      i_ += ch.size();
    }
  }

  void DateTimeRun(char letter, std::size_t run) {
    switch (letter) {
      case 'y':
        AddDateTime(run <= 2 ? K::Year2 : K::Year4);
        break;
      case 'd':
        AddDateTime(run == 1   ? K::Day
                    : run == 2 ? K::Day2
                    : run == 3 ? K::DayShortName
                               : K::DayLongName);
        break;
      case 'h':
        AddDateTime(run == 1 ? K::Hour : K::Hour2);
        break;
      case 's': {
        const K previous = PreviousDateTime();
        if (previous == K::Month || previous == K::Month2) {
          section_.Items[static_cast<std::size_t>(last_date_time_)].Kind =
              previous == K::Month ? K::Minute : K::Minute2;
        }
        AddDateTime(run == 1 ? K::Second : K::Second2);
        break;
      }
      default:  // 'm'
        if (run <= 2 && IsHourItem(PreviousDateTime())) {
          AddDateTime(run == 1 ? K::Minute : K::Minute2);
        } else {
          AddDateTime(run == 1   ? K::Month
                      : run == 2 ? K::Month2
                      : run == 3 ? K::MonthShortName
                      : run == 4 ? K::MonthLongName
                                 : K::MonthLetter);
        }
        break;
    }
  }

  void MakePrecedingHourTwelve() {
    for (auto it = section_.Items.rbegin(); it != section_.Items.rend(); ++it) {
      if (it->Kind == K::Hour || it->Kind == K::Hour2) {
        it->Kind = it->Kind == K::Hour ? K::Hour12 : K::Hour12Two;
        return;
      }
    }
  }

  void Bracket(std::string_view content) {
    const std::string upper = text::UpperCase(content);
    if (!content.empty() && content[0] == '$') {
      const std::size_t dash = content.find('-');
      Add(K::LiteralText, std::string(content.substr(
                              1, dash == std::string_view::npos ? content.size() - 1 : dash - 1)));
      return;
    }
    if (IsElapsedGroup(upper)) {
      const K kind = upper[0] == 'H'   ? K::ElapsedHours
                     : upper[0] == 'M' ? K::ElapsedMinutes
                                       : K::ElapsedSeconds;
      AddDateTime(kind, upper.size() == 2 ? "2" : "");
      return;
    }
    static constexpr std::pair<std::string_view, TFormatColor> kColors[] = {
        {"BLACK", TFormatColor::Black},     {"CYAN", TFormatColor::Cyan},
        {"MAGENTA", TFormatColor::Magenta}, {"WHITE", TFormatColor::White},
        {"BLUE", TFormatColor::Blue},       {"GREEN", TFormatColor::Green},
        {"RED", TFormatColor::Red},         {"YELLOW", TFormatColor::Yellow}};
    for (const auto& [name, color] : kColors) {
      if (upper == name) section_.Color = color;
    }
  }

  void Finish() {
    auto& items = section_.Items;
    const auto first = std::find_if(items.begin(), items.end(), [](const TFormatItem& item) {
      return IsDigitItem(item.Kind) || item.Kind == K::DecimalPoint;
    });
    if (first != items.end()) {
      const bool digit = IsDigitItem(first->Kind);
      const auto position = static_cast<int>(first - items.begin());
      items.insert(first, TFormatItem{K::InsertionPoint, {}});
      if (section_.DecimalPointIndex >= position) ++section_.DecimalPointIndex;
      if (digit) section_.IsDateTime = false;
    }
    section_.TrailingCommas = std::min(section_.TrailingCommas, kMaxTrailingCommas);
    section_.IsPlainFixed = IsPlainFixed();
    for (std::size_t k = 0; k + 1 < items.size(); ++k) {
      if (items[k].Kind == K::DecimalPoint && items[k + 1].Kind == K::ZeroDigit)
        section_.ShowsFraction = true;
    }
  }

  bool IsPlainFixed() const {
    if (section_.IsText || section_.IsDateTime || section_.IsExponent || section_.IsPercent ||
        section_.TrailingCommas != 0) {
      return false;
    }
    bool integer_zero = false;  // the integer part ends with its one 0
    bool after_point = false;
    for (const TFormatItem& item : section_.Items) {
      switch (item.Kind) {
        case K::InsertionPoint:
        case K::Comma:
        case K::OptionalDigit:
          if (after_point || integer_zero) return false;
          break;
        case K::ZeroDigit:
          if (!after_point && integer_zero) return false;
          integer_zero = integer_zero || !after_point;
          break;
        case K::DecimalPoint:
          if (!integer_zero) return false;
          after_point = true;
          break;
        default:
          return false;
      }
    }
    return integer_zero;
  }

  std::string_view text_;
  std::size_t i_ = 0;
  bool after_point_ = false;
  int last_date_time_ = -1;
  TFormatSection section_;
};

// Decimals a section can ask for: its text has at most 255 characters.
constexpr int kMaxDecimals = 255;
// Integer digits of the largest double (about 1.8e308), one more for a rounding carry.
constexpr int kMaxIntegerDigits = 310;

// A value with exactly `decimals` decimals, halves rounded away from zero on its
// 15-significant-digit decimal form (so 0.1 + 0.2 is 0.3 and 2.675 rounds to 2.68 as people
// expect). Integer digits (at least one, no leading zeros) and decimals lie in a fixed array:
// this runs for every formatted number cell and builds no string.
struct FixedDigits {
  char text[1 + kMaxIntegerDigits + kMaxDecimals];  // a carry place, then the digits
  std::size_t integer_begin = 0;
  std::size_t integer_end = 0;  // where the decimals start
  std::size_t decimals = 0;
  bool negative = false;  // also when the value rounds to zero, as "-0.00"

  std::string_view Integer() const { return {text + integer_begin, integer_end - integer_begin}; }
  std::string_view Fraction() const { return {text + integer_end, decimals}; }
};

// Ten-thousandths rounded half up to `Decimals` places, split into the integer and the decimals;
// the divisions by constants stay multiplications.
template <int Decimals>
void SplitTenThousandths(std::uint64_t scaled, std::uint32_t& whole, std::uint32_t& fraction) {
  constexpr std::uint64_t kPowers[] = {1, 10, 100, 1000, 10000};
  constexpr std::uint64_t kDrop = kPowers[4 - Decimals];
  constexpr std::uint64_t kUnit = kPowers[Decimals];
  const std::uint64_t rounded = (scaled + kDrop / 2) / kDrop;
  whole = static_cast<std::uint32_t>(rounded / kUnit);
  fraction = static_cast<std::uint32_t>(rounded % kUnit);
}

// The way of most cells: a value that is exactly a decimal of at most four places (the double
// nearest to one) below 2^31, shown with at most four decimals. Its ten-thousandths form an
// exact integer, and rounding on the digit after the last place shown is rounding that integer
// half up: `whole` gets the rounded magnitude's integer, `fraction` its `decimals` decimals. False,
// setting nothing, for other values and more decimals.
bool ShortDecimalParts(double value, int decimals, std::uint32_t& whole, std::uint32_t& fraction) {
  const double magnitude = std::fabs(value);
  if (decimals < 0 || decimals > 4 || !(magnitude < 2147483648.0)) return false;  // NaN too
  const auto scaled = RoundHalfAway(magnitude * 10000);
  // Division rounds correctly: equality means the value is the double nearest to scaled / 10^4.
  if (static_cast<double>(scaled) / 10000 != magnitude) return false;
  const auto ten_thousandths = static_cast<std::uint64_t>(scaled);
  switch (decimals) {
    case 0:
      SplitTenThousandths<0>(ten_thousandths, whole, fraction);
      break;
    case 1:
      SplitTenThousandths<1>(ten_thousandths, whole, fraction);
      break;
    case 2:
      SplitTenThousandths<2>(ten_thousandths, whole, fraction);
      break;
    case 3:
      SplitTenThousandths<3>(ten_thousandths, whole, fraction);
      break;
    default:
      SplitTenThousandths<4>(ten_thousandths, whole, fraction);
      break;
  }
  return true;
}

void FormatFixed(double value, int decimals, FixedDigits& out) {
  std::uint32_t whole = 0;
  std::uint32_t fraction = 0;
  if (ShortDecimalParts(value, decimals, whole, fraction)) {
    char* const end = PutUnsigned(out.text, whole);
    PutDigits(end, fraction, decimals);
    out.integer_begin = 0;
    out.integer_end = static_cast<std::size_t>(end - out.text);
    out.decimals = static_cast<std::size_t>(decimals);
    out.negative = value < 0;
    return;
  }
  char digits[16] = {'0'};  // significant digits, most significant first
  std::size_t digit_count = 1;
  int exponent = 0;  // the first digit's place value is 10^exponent
  if (value != 0 && std::isfinite(value) &&
      !ExactDecimalDigits(value, digits, digit_count, exponent)) {
    digit_count = 15;
    // Values from 1 on take the integer way; to_chars gives the same correctly rounded digits as
    // printf's %.14e for the rest, "d.dddddddddddddde+XX", the digits at 0 and 2..15.
    if (!FifteenDigits(value, digits, exponent)) {
      char buffer[40];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                        std::chars_format::scientific, 14);
      const char* e = buffer + 16;
      std::from_chars(e + (e[1] == '+' ? 2 : 1), result.ptr, exponent);
      digits[0] = buffer[0];
      std::memcpy(digits + 1, buffer + 2, 14);
    }
  }
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  // Places from the units (or the first digit, when larger) down to 10^-decimals, behind the
  // carry place text[0]; the significant digits down to that last place are laid over zeros.
  const int integer_places = std::max(exponent + 1, 1);
  const auto total = static_cast<std::size_t>(integer_places) + static_cast<std::size_t>(decimals);
  const int keep = exponent + decimals + 1;  // significant digits down to 10^-decimals
  char* const places = out.text + 1;
  out.text[0] = '0';
  std::memset(places, '0', total);
  if (keep > 0) {
    const std::size_t first = static_cast<std::size_t>(integer_places - 1 - exponent);
    const std::size_t copied = std::min(static_cast<std::size_t>(keep), digit_count);
    for (std::size_t k = 0; k < copied; ++k)
      places[first + k] = digits[k];
  }
  // Rounded on the digit after the last kept place.
  const char round_digit =
      keep >= 0 && static_cast<std::size_t>(keep) < digit_count ? digits[keep] : '0';
  if (round_digit >= '5') {
    std::size_t k = total;  // text[total] is the last place
    while (out.text[k] == '9')
      out.text[k--] = '0';
    ++out.text[k];  // the carry place holds '0', so this ends there at the latest
  }
  out.integer_end = 1 + static_cast<std::size_t>(integer_places);
  std::size_t begin = 0;
  while (begin + 1 < out.integer_end && out.text[begin] == '0')
    ++begin;
  out.integer_begin = begin;
  out.decimals = static_cast<std::size_t>(decimals);
  out.negative = value < 0;
}

// Bytes of the sign and integer digits, separators included, as PutInteger writes them.
std::size_t IntegerLength(const FixedDigits& fixed, std::string_view separator) {
  const std::size_t digits = fixed.integer_end - fixed.integer_begin;
  return (fixed.negative ? 1 : 0) + digits + (digits - 1) / 3 * separator.size();
}

// Writes the sign and the integer digits, `separator` between groups of three (none when it is
// empty), to `to`; returns the end.
char* PutInteger(char* to, const FixedDigits& fixed, std::string_view separator) {
  if (fixed.negative) *to++ = '-';
  const std::string_view integer = fixed.Integer();
  if (separator.empty()) return PutBytes(to, integer);
  const std::size_t lead = (integer.size() - 1) % 3 + 1;
  to = PutBytes(to, integer.substr(0, lead));
  for (std::size_t k = lead; k < integer.size(); k += 3) {
    to = separator.size() == 1 ? (*to = separator[0], to + 1) : PutBytes(to, separator);
    to[0] = integer[k];
    to[1] = integer[k + 1];
    to[2] = integer[k + 2];
    to += 3;
  }
  return to;
}

// The rounded value as a plain fixed-point section shows it, appended in one piece: sign,
// grouped integer digits, and with a decimal point the separator and every decimal.
void AppendPlainFixed(std::string& out, double value, const TFormatSection& section,
                      const LocaleSettings& locale) {
  const std::string_view separator =
      section.HasThousands ? std::string_view(locale.ThousandSeparator) : std::string_view();
  const std::string_view point = locale.DecimalSeparator;
  std::uint32_t whole = 0;
  std::uint32_t fraction = 0;
  if (separator.size() <= 8 && point.size() <= 8 &&
      ShortDecimalParts(value, section.DecimalPlaces, whole, fraction)) {
    // Written from the right into a buffer that holds a sign, ten digits with three separators,
    // the point and four decimals; groups of three split off by constant divisions.
    char buffer[64];
    char* const end = buffer + sizeof buffer;
    char* at = end;
    if (section.HasDecimalPoint) {
      at -= section.DecimalPlaces;
      PutDigits(at, fraction, section.DecimalPlaces);
      at -= point.size();
      PutBytes(at, point);
    }
    if (!separator.empty()) {
      for (; whole >= 1000; whole /= 1000) {
        at -= 3;
        PutDigits<3>(at, whole % 1000);
        at -= separator.size();
        PutBytes(at, separator);
      }
    }
    at -= DigitCount(whole);
    PutUnsigned(at, whole);
    if (value < 0) *--at = '-';
    out.append(at, static_cast<std::size_t>(end - at));
    return;
  }
  FixedDigits fixed;
  FormatFixed(value, section.DecimalPlaces, fixed);
  const std::size_t length = IntegerLength(fixed, separator) +
                             (section.HasDecimalPoint ? point.size() + fixed.decimals : 0);
  const std::size_t start = out.size();
  out.resize(start + length);
  char* to = PutInteger(out.data() + start, fixed, separator);
  if (section.HasDecimalPoint) PutBytes(PutBytes(to, point), fixed.Fraction());
}

// The rounded value for the item walk: the integer text (sign and separators included) split
// into characters, which land on the digit places from the right, and the decimals.
struct FixedText {
  std::string integer;
  std::string fraction;
  bool ascii = true;                    // every byte of `integer` is one character
  std::vector<std::string_view> chars;  // the characters of `integer` when it is not ASCII

  std::size_t CharCount() const { return ascii ? integer.size() : chars.size(); }
  std::string_view Char(std::size_t k) const {
    return ascii ? std::string_view(integer).substr(k, 1) : chars[k];
  }
};

void FormatFixedText(double value, int decimals, bool thousands, const LocaleSettings& locale,
                     FixedText& out) {
  FixedDigits fixed;
  FormatFixed(value, decimals, fixed);
  const std::string_view separator =
      thousands ? std::string_view(locale.ThousandSeparator) : std::string_view();
  out.integer.resize(IntegerLength(fixed, separator));
  PutInteger(out.integer.data(), fixed, separator);
  out.fraction.assign(fixed.Fraction());
  out.ascii = std::all_of(separator.begin(), separator.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!out.ascii) out.chars = SplitChars(out.integer);
}

void RenderNumber(std::string& out, const TFormatSection& section, double value,
                  const LocaleSettings& locale) {
  for (int k = 0; k < section.TrailingCommas; ++k)
    value /= 1000;
  if (section.IsPercent) value *= 100;
  FixedText fixed;
  if (!section.IsZero)
    FormatFixedText(value, section.DecimalPlaces, section.HasThousands, locale, fixed);

  const auto& items = section.Items;
  // The integer side is built right to left, each piece's bytes reversed, then turned around.
  const std::size_t start = out.size();
  // Byte by byte: appending a reversed range would build a temporary string each time.
  const auto put_reversed = [&out](std::string_view piece) {
    for (std::size_t k = piece.size(); k-- > 0;)
      out.push_back(piece[k]);
  };
  std::size_t left = fixed.CharCount();
  const int last =
      section.HasDecimalPoint ? section.DecimalPointIndex - 1 : static_cast<int>(items.size()) - 1;
  for (int k = last; k >= 0; --k) {
    const TFormatItem& item = items[static_cast<std::size_t>(k)];
    switch (item.Kind) {
      case K::OptionalDigit:
      case K::BlankDigit:
      case K::ZeroDigit:
        if (left > 0) {
          put_reversed(fixed.Char(--left));
        } else if (item.Kind != K::OptionalDigit) {
          out += item.Kind == K::BlankDigit ? ' ' : '0';
        }
        break;
      case K::InsertionPoint:
        while (left > 0)
          put_reversed(fixed.Char(--left));
        break;
      case K::LiteralChar:
      case K::LiteralText:
        put_reversed(item.Text);
        break;
      case K::Percent:
        out += '%';
        break;
      default:
        break;
    }
  }
  std::reverse(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
  if (!section.HasDecimalPoint) return;

  std::size_t used = 0;
  for (std::size_t k = static_cast<std::size_t>(section.DecimalPointIndex); k < items.size(); ++k) {
    const TFormatItem& item = items[k];
    switch (item.Kind) {
      case K::DecimalPoint:
        out += locale.DecimalSeparator;
        break;
      case K::OptionalDigit:
      case K::BlankDigit:
      case K::ZeroDigit:
        if (used < fixed.fraction.size()) {
          out += fixed.fraction[used++];
        } else if (item.Kind != K::OptionalDigit) {
          out += item.Kind == K::BlankDigit ? " " : "0";
        }
        break;
      case K::LiteralChar:
      case K::LiteralText:
        out += item.Text;
        break;
      case K::Percent:
        out += '%';
        break;
      default:
        break;
    }
  }
}

std::string RenderExponent(const TFormatSection& section, double value,
                           const LocaleSettings& locale) {
  const auto& items = section.Items;
  int integer_digits = 0;
  bool leading_optional = false;  // "##0.0E+0": engineering notation
  int fraction_digits = 0;
  int exponent_digits = 0;
  bool in_fraction = false;
  bool in_exponent = false;
  std::string marker = "E+";
  std::string prefix;
  std::string suffix;
  bool seen_digit = false;
  for (const TFormatItem& item : items) {
    if (item.Kind == K::DecimalPoint) {
      in_fraction = !in_exponent;
      seen_digit = true;
    } else if (item.Kind == K::ExponentMarker) {
      in_exponent = true;
      in_fraction = false;
      marker = item.Text;
    } else if (IsDigitItem(item.Kind)) {
      if (in_exponent) {
        ++exponent_digits;
      } else if (in_fraction) {
        ++fraction_digits;
      } else {
        if (integer_digits == 0) leading_optional = item.Kind == K::OptionalDigit;
        ++integer_digits;
      }
      seen_digit = true;
    } else if (item.Kind == K::LiteralChar || item.Kind == K::LiteralText) {
      // Literals between the digits (the blank of "# #0.0E+0") are not part of the number.
      if (!seen_digit) {
        prefix += item.Text;
      } else if (in_exponent && exponent_digits > 0) {
        suffix += item.Text;
      }
    }
  }
  // Engineering formats ("##0.0E+0") keep the exponent a multiple of their integer places; a
  // format with several zero places ("00.0E+0") shows that many integer digits; others one.
  const int step = integer_digits > 1 && leading_optional ? integer_digits : 1;
  const int shown = integer_digits > 1 && !leading_optional ? integer_digits : 1;
  int exponent = 0;
  std::string mantissa;
  const double magnitude = std::fabs(value);
  char buffer[400];
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (magnitude != 0 && std::isfinite(magnitude)) {
      const int power = static_cast<int>(std::floor(std::log10(magnitude))) + attempt;
      exponent = step > 1 ? (power >= 0 ? power / step : -((-power + step - 1) / step)) * step
                          : power - (shown - 1);
    }
    const long double scaled =
        static_cast<long double>(value) / std::pow(10.0L, static_cast<long double>(exponent));
    std::snprintf(buffer, sizeof buffer, "%.*Lf", fraction_digits, scaled);
    mantissa = buffer;
    // Rounding may carry into one more integer digit (9.96 shown as 10.0): take the next power.
    const std::size_t integer_length =
        mantissa.find('.') == std::string::npos ? mantissa.size() : mantissa.find('.');
    const std::size_t allowed = static_cast<std::size_t>(step > 1 ? step : shown) + (value < 0);
    if (integer_length <= allowed || magnitude == 0) break;
  }
  const std::size_t point = mantissa.find('.');
  if (point != std::string::npos) mantissa.replace(point, 1, locale.DecimalSeparator);
  std::string out = prefix + mantissa + marker.substr(0, 1);
  if (exponent < 0) {
    out += '-';
  } else if (marker[1] == '+') {
    out += '+';
  }
  AppendPadded(out, std::abs(exponent), std::max(exponent_digits, 1));
  return out + suffix;
}

void RenderDateTime(std::string& out, const TFormatSection& section, double value,
                    const LocaleSettings& locale, bool date1904) {
  const auto& items = section.Items;
  TDateTimeParts parts;
  if (!DecodeDaySerial(value, date1904, !section.ShowsFraction, parts)) {
    out += FloatToStr(value, locale);
    return;
  }
  const auto elapsed_seconds =
      parts.WholeDays * 86'400 + parts.Hour * 3600LL + parts.Minute * 60LL + parts.Second;
  // Every field below is within 0 to 99.
  const auto year = static_cast<unsigned>(parts.Year);
  const auto month = static_cast<unsigned>(parts.Month);
  const auto day = static_cast<unsigned>(parts.Day);
  const auto hour = static_cast<unsigned>(parts.Hour);
  const unsigned hour12 = hour % 12 == 0 ? 12 : hour % 12;
  const auto minute = static_cast<unsigned>(parts.Minute);
  const auto second = static_cast<unsigned>(parts.Second);
  TTextSink sink(out);

  // Walked by pointer: the count of a vector of these records costs a division each time.
  const TFormatItem* const begin = items.data();
  const TFormatItem* const end = begin + items.size();
  for (const TFormatItem* at = begin; at != end; ++at) {
    const TFormatItem& item = *at;
    switch (item.Kind) {
      case K::Year2:
        sink.PutUpTo99(year % 100, 2);
        break;
      case K::Year4:
        PutYear(sink, parts.Year);
        break;
      case K::Month:
        sink.PutUpTo99(month, 1);
        break;
      case K::Month2:
        sink.PutUpTo99(month, 2);
        break;
      case K::MonthShortName:
        sink.Put(locale.ShortMonthNames[static_cast<std::size_t>(month - 1)]);
        break;
      case K::MonthLongName:
        sink.Put(locale.LongMonthNames[static_cast<std::size_t>(month - 1)]);
        break;
      case K::MonthLetter: {
        const std::string& name = locale.ShortMonthNames[static_cast<std::size_t>(month - 1)];
        if (!name.empty()) sink.Put(CharAt(name, 0));
        break;
      }
      case K::Day:
        sink.PutUpTo99(day, 1);
        break;
      case K::Day2:
        sink.PutUpTo99(day, 2);
        break;
      case K::DayShortName:
        sink.Put(locale.ShortDayNames[static_cast<std::size_t>(parts.DayOfWeek)]);
        break;
      case K::DayLongName:
        sink.Put(locale.LongDayNames[static_cast<std::size_t>(parts.DayOfWeek)]);
        break;
      case K::Hour:
        sink.PutUpTo99(hour, 1);
        break;
      case K::Hour2:
        sink.PutUpTo99(hour, 2);
        break;
      case K::Hour12:
        sink.PutUpTo99(hour12, 1);
        break;
      case K::Hour12Two:
        sink.PutUpTo99(hour12, 2);
        break;
      case K::Minute:
        sink.PutUpTo99(minute, 1);
        break;
      case K::Minute2:
        sink.PutUpTo99(minute, 2);
        break;
      case K::Second:
        sink.PutUpTo99(second, 1);
        break;
      case K::Second2:
        sink.PutUpTo99(second, 2);
        break;
      case K::ElapsedHours:
      case K::ElapsedMinutes:
      case K::ElapsedSeconds: {
        const long long unit = item.Kind == K::ElapsedHours     ? 3600
                               : item.Kind == K::ElapsedMinutes ? 60
                                                                : 1;
        // With smaller units shown after it the count is cut (so 36.5 hours read 36:30); alone it
        // is the rounded total.
        bool finer_follows = false;
        for (const TFormatItem* next = at + 1; next != end; ++next) {
          const K kind = next->Kind;
          if ((unit > 60 && (kind == K::Minute || kind == K::Minute2)) ||
              (unit > 1 && (kind == K::Second || kind == K::Second2))) {
            finer_follows = true;
          }
        }
        const long long count =
            finer_follows
                ? (elapsed_seconds >= 0 ? elapsed_seconds / unit
                                        : -((-elapsed_seconds + unit - 1) / unit))
                : std::llround(static_cast<double>(elapsed_seconds) / static_cast<double>(unit));
        PutPadded(sink, count, item.Text.empty() ? 1 : 2);
        break;
      }
      case K::AmPmUpper:
        sink.Put(hour < 12 ? "AM" : "PM");
        break;
      case K::AmPmLower:
        sink.Put(hour < 12 ? "am" : "pm");
        break;
      case K::AmPmLetter:
        sink.Put(hour < 12 ? 'a' : 'p');
        break;
      case K::DecimalPoint: {
        std::size_t zeros = 0;
        while (end - at > static_cast<std::ptrdiff_t>(zeros + 1) &&
               at[zeros + 1].Kind == K::ZeroDigit)
          ++zeros;
        if (zeros == 0) {
          sink.Put('.');  // as in "dd.mm.yyyy"
          break;
        }
        const int shown = static_cast<int>(std::min<std::size_t>(zeros, 3));
        int fraction = parts.Millisecond;
        for (int n = shown; n < 3; ++n)
          fraction /= 10;
        sink.Put(locale.DecimalSeparator);
        PutPadded(sink, fraction, shown);
        at += zeros;
        break;
      }
      case K::LiteralChar: {
        // One byte compared directly: the string comparison would cost a library call per item.
        const char only = item.Text.size() == 1 ? item.Text[0] : '\0';
        if (only == '/') {
          sink.Put(locale.DateSeparator);
        } else if (only == ':') {
          sink.Put(locale.TimeSeparator);
        } else if (only != '\0') {
          sink.Put(only);
        } else {
          sink.Put(item.Text);
        }
        break;
      }
      case K::LiteralText:
        sink.Put(item.Text);
        break;
      case K::Comma:
        sink.Put(',');
        break;
      case K::Percent:
        sink.Put('%');
        break;
      case K::ZeroDigit:
        sink.Put('0');
        break;
      default:
        break;
    }
  }
  sink.Flush();
}

void RenderSection(std::string& out, const TFormatSection& section, double value,
                   const LocaleSettings& locale, bool date1904) {
  if (section.Items.empty()) {
    out += FloatToStr(value, locale);
  } else if (section.IsText) {
    for (const TFormatItem& item : section.Items) {
      if (item.Kind == K::LiteralChar || item.Kind == K::LiteralText) out += item.Text;
    }
    out += FloatToStr(value, locale);
  } else if (section.IsDateTime) {
    RenderDateTime(out, section, value, locale, date1904);
  } else if (section.IsExponent) {
    out += RenderExponent(section, value, locale);
  } else if (section.IsPlainFixed && !section.IsZero) {
    // Every integer character lands on a placeholder and every decimal on a 0: the fixed-point
    // text is the result, without the walk over the items.
    AppendPlainFixed(out, value, section, locale);
  } else {
    RenderNumber(out, section, value, locale);
  }
}

}  // namespace

bool ExactDecimalDigits(double value, char (&digits)[16], std::size_t& count, int& exponent) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 2147483648.0)) return false;  // NaN included
  const auto scaled = static_cast<double>(RoundHalfAway(magnitude * 10000));
  // Division rounds correctly: equality means the value is the double nearest to scaled / 10^4.
  if (scaled == 0 || scaled / 10000 != magnitude) return false;
  const auto written =
      std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(scaled));
  count = static_cast<std::size_t>(written.ptr - digits);
  exponent = static_cast<int>(count) - 5;
  return true;
}

void TNumberFormatMask::Parse(std::string_view format_text) {
  if (text::CharCount(format_text) > kMaxFormatChars) {
    throw Error("Format string more than 255 characthers");
  }
  clean_text_ = RemoveFirstBracketGroup(ReplaceGeneral(format_text));
  sections_.clear();
  for (const std::string_view part : SplitSections(clean_text_)) {
    sections_.push_back(SectionTokenizer(part).Run());
  }
  if (sections_.size() >= 3) sections_[2].IsZero = true;
}

std::string TNumberFormatMask::Render(double value, const LocaleSettings& locale,
                                      bool date1904) const {
  std::string out;
  AppendRendered(out, value, locale, date1904);
  return out;
}

void TNumberFormatMask::AppendRendered(std::string& out, double value, const LocaleSettings& locale,
                                       bool date1904) const {
  if (sections_.empty()) {
    out += FloatToStr(value, locale);
  } else if (sections_.size() >= 2 && value < 0) {
    RenderSection(out, sections_[1], std::fabs(value), locale, date1904);
  } else if (sections_.size() < 3 || value != 0) {
    RenderSection(out, sections_[0], value, locale, date1904);
  } else {
    RenderSection(out, sections_[2], value, locale, date1904);
  }
}

}  // namespace vellutab
