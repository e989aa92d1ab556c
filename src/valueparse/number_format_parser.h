#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/locale_settings.h"

namespace vellutab {

// The notation of a number text.
enum class TNumberFormat : std::uint8_t {
  nfUndefined = 0,   // not classified yet: ask the parser
  nfNethedland = 1,  // decimal comma, optional trailing minus
  nfBoolean = 2,
  nfHex = 3,
  nfDollar = 4,
  nfNumberInt = 5,   // NumberInt(...)
  nfNumberLong = 6,  // NumberLong(...)
  nfNormal = 7,
};

// The member's name ("nfNethedland"), as log lines show it.
std::string_view NumberFormatName(TNumberFormat format);

// Classifies number texts by notation and rewrites them into plain number texts, using the
// decimal separator of the regional settings it was made with.
class TNumberFormatParser {
 public:
  explicit TNumberFormatParser(const LocaleSettings& locale = CurrentLocale());

  // The notation of `text`; the first test that holds wins: trailing minus or decimal comma
  // (never when a point follows the first comma),
  // boolean word, hexadecimal digits with a letter, leading "$", NumberInt/NumberLong, else
  // nfNormal.
  TNumberFormat NumberFormatOf(std::string_view text) const;

  // `text` rewritten from `notation` into a plain number. Mode "DB" gives the database's own
  // decimal separator; any other mode gives ".". Enclosing quotes and blanks are removed last. A
  // text that does not fit the notation comes back with only those clean-ups, for the caller's
  // number check to reject.
  std::string NormalizeNumber(std::string_view text, TNumberFormat notation,
                              std::string_view mode) const;

 private:
  std::string decimal_separator_;
};

}  // namespace vellutab
