#include "platform/number_text.h"

#include <charconv>
#include <cmath>

#include "platform/text.h"

namespace vellutab {

std::optional<double> StrToFloat(std::string_view text, const LocaleSettings& locale) {
  const std::string_view s = text::Trim(text);
  std::string normal;  // the number with "." as its separator, for from_chars
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') normal += '-';
    ++i;
  }
  bool digits = false;
  bool separator = false;
  while (i < s.size()) {
    if (s[i] >= '0' && s[i] <= '9') {
      normal += s[i++];
      digits = true;
    } else if (!separator && !locale.DecimalSeparator.empty() &&
               s.substr(i).starts_with(locale.DecimalSeparator)) {
      normal += '.';
      i += locale.DecimalSeparator.size();
      separator = true;
    } else {
      break;
    }
  }
  if (!digits) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    normal += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) normal += s[i++];
    const std::size_t exponent_start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
      normal += s[i++];
    if (i == exponent_start) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  double value = 0;
  const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string FloatToStr(double value, const LocaleSettings& locale) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  // 15 significant digits in scientific form gives the digits and the decimal exponent at once.
  char buffer[40];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                     std::chars_format::scientific, 14);
  const std::string_view sci(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const std::size_t e = sci.find('e');
  int exponent = 0;
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
  std::string digits;
  for (const char c : sci.substr(0, e)) {
    if (c >= '0' && c <= '9') digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();
  const std::string sign = value < 0 ? "-" : "";

  if (exponent < -5 || exponent >= 15) {
    std::string out = sign + digits.substr(0, 1);
    if (digits.size() > 1) out += locale.DecimalSeparator + digits.substr(1);
    return out + "E" + std::to_string(exponent);
  }
  if (exponent < 0) {
    return sign + "0" + locale.DecimalSeparator +
           std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= integer_digits) {
    return sign + digits + std::string(integer_digits - digits.size(), '0');
  }
  return sign + digits.substr(0, integer_digits) + locale.DecimalSeparator +
         digits.substr(integer_digits);
}

}  // namespace vellutab
