/*
 * Converts between numbers and their text under the regional decimal separator. StrToFloat copies
 * the text into a buffer that uses "." as its separator while it counts digits and builds an
 * integer mantissa. ExactDecimal finishes short plain decimals; longer ones and those with an
 * exponent go to std::from_chars. FloatToStr writes whole numbers straight from their digits.
 * Other values get 15 significant digits and an exponent from scientific output, which are then
 * laid out in fixed or exponent form.
 */
#include "platform/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/text.h"

namespace vellutab {

namespace {

// Every power of ten up to 1e22 is an exact double, so the division in ExactDecimal is the only
// rounding.
constexpr std::array<double, kMostExactDecimals + 1> kPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

// decimals must not exceed kMostExactDecimals; the table has no entry past it.
double ExactDecimal(std::uint64_t digits, std::size_t decimals) {
  return static_cast<double>(digits) / kPowersOfTen[decimals];
}

std::optional<double> StrToFloat(std::string_view text, const LocaleSettings& locale) {
  const std::string_view s = text::Trim(text);
  // The number with "." as its separator, for from_chars; never longer than the text. Numbers
  // of cells fit the buffer on the stack.
  char stack[64];
  std::string heap;
  char* normal = stack;
  // Each character of the text yields at most one character of normal, and a separator of several
  // bytes becomes one ".", so a buffer the size of the text is enough.
  if (s.size() > sizeof stack) {
    heap.resize(s.size());
    normal = heap.data();
  }
  std::size_t length = 0;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') normal[length++] = '-';
    ++i;
  }
  std::size_t digits = 0;
  std::size_t fraction_digits = 0;
  std::uint64_t mantissa = 0;
  bool separator = false;
  while (i < s.size()) {
    if (s[i] >= '0' && s[i] <= '9') {
      // Digits past the 15th are still counted and copied but no longer go into mantissa; such
      // numbers leave the fast path, so mantissa never overflows.
      if (digits < kExactDecimalDigits)
        mantissa = mantissa * 10 + static_cast<unsigned>(s[i] - '0');
      ++digits;
      if (separator) ++fraction_digits;
      normal[length++] = s[i++];
    } else if (!separator && !locale.DecimalSeparator.empty() &&
               s.substr(i).starts_with(locale.DecimalSeparator)) {
      normal[length++] = '.';
      i += locale.DecimalSeparator.size();
      separator = true;
    } else {
      break;
    }
  }
  // A sign or a separator alone, such as "-" or ",", is not a number.
  if (digits == 0) return std::nullopt;
  if (i == s.size() && digits <= kExactDecimalDigits && fraction_digits <= kMostExactDecimals) {
    // Most numbers of cells end here.
    const double value = ExactDecimal(mantissa, fraction_digits);
    // normal starts with "-" only for a negative sign, because "+" is dropped; with locale ",",
    // "-12,5" gives 125 over 10 = 12.5, then negated.
    return normal[0] == '-' ? -value : value;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    normal[length++] = 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) normal[length++] = s[i++];
    const std::size_t exponent_start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
      normal[length++] = s[i++];
    if (i == exponent_start) return std::nullopt;
  }
  // Any text left after the digits or the exponent, a thousands separator included, makes the
  // parse fail here.
  if (i != s.size()) return std::nullopt;
  double value = 0;
  const auto result = std::from_chars(normal, normal + length, value);
  if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string FloatToStr(double value, const LocaleSettings& locale) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  char buffer[40];
  // Whole numbers of up to 15 digits, the most common cell values, are their own digits.
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    return std::string(buffer, written.ptr);
  }
  // 15 significant digits in scientific form give the digits and the decimal exponent at once:
  // "d.dddddddddddddde+XX", the digits at 0 and 2..15.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                     std::chars_format::scientific, 14);
  // e points at the "e"; a "+" is skipped along with it, while a "-" is kept so that from_chars
  // reads a negative exponent.
  const char* e = buffer + 16;
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), written.ptr, exponent);
  char digits[15];
  digits[0] = buffer[0];
  std::memcpy(digits + 1, buffer + 2, 14);
  std::size_t count = 15;
  while (count > 1 && digits[count - 1] == '0')
    --count;

  std::string out;
  out.reserve(24);
  if (value < 0) out += '-';
  // 0.000001 has exponent -6 and becomes "1E-6"; 0.00001 has exponent -5 and stays "0.00001".
  if (exponent < -5 || exponent >= 15) {
    out += digits[0];
    if (count > 1) {
      out += locale.DecimalSeparator;
      out.append(digits + 1, count - 1);
    }
    out += 'E';
    char exponent_text[8];
    out.append(exponent_text, std::to_chars(exponent_text, exponent_text + 8, exponent).ptr);
    return out;
  }
  if (exponent < 0) {
    out += '0';
    out += locale.DecimalSeparator;
    // For 0.00012345 the exponent is -4, which puts three zeros between the separator and the
    // digits 12345.
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(digits, count);
    return out;
  }
  const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
  // When all the digits lie before the point, the number prints as an integer: 123456789012345.6
  // rounds to "123456789012346".
  if (count <= integer_digits) {
    out.append(digits, count);
    out.append(integer_digits - count, '0');
    return out;
  }
  out.append(digits, integer_digits);
  out += locale.DecimalSeparator;
  out.append(digits + integer_digits, count - integer_digits);
  return out;
}

}  // namespace vellutab
