/*
 * Parses the duration in one pass over the characters after P. Digits collect into number, and
 * each designator adds number times its unit to the total. T switches the allowed designators from
 * the date set to the time set.
 */
#include "automation/iso_duration.h"

#include <cstdint>

namespace vellutab {

std::optional<std::chrono::seconds> ParseIsoDuration(std::string_view text) {
  if (text.size() < 2 || text.front() != 'P') return std::nullopt;
  constexpr std::int64_t kMaxNumber = 1'000'000'000;
  std::int64_t total = 0;
  std::int64_t number = -1;  // -1: no digit since the last designator
  bool in_time = false;
  bool any_part = false;
  char last_designator = 'P';
  for (const char c : text.substr(1)) {
    if (c >= '0' && c <= '9') {
      number = (number < 0 ? 0 : number) * 10 + (c - '0');
      // The cap keeps each number at or under a billion, so even a billion weeks (6.048e14 s)
      // stays well within int64.
      if (number > kMaxNumber) return std::nullopt;
      continue;
    }
    if (c == 'T') {
      if (in_time || number >= 0) return std::nullopt;
      in_time = true;
      last_designator = 'T';
      continue;
    }
    // Each designator needs a number before it and may appear once, in the order W D | H M S.
    static constexpr std::string_view kDateOrder = "PWD";
    static constexpr std::string_view kTimeOrder = "THMS";
    const std::string_view order = in_time ? kTimeOrder : kDateOrder;
    const std::size_t at = order.find(c);
    // Comparing positions in the order string rejects both repeats and the wrong order. In
    // "PT5S3M", M at index 2 does not come after S at index 3, so the text is rejected.
    if (number < 0 || at == std::string_view::npos || at <= order.find(last_designator))
      return std::nullopt;
    std::int64_t unit = 1;
    switch (c) {
      case 'W':
        unit = std::int64_t{7} * 86400;
        break;
      case 'D':
        unit = 86400;
        break;
      case 'H':
        unit = 3600;
        break;
      case 'M':
        unit = 60;
        break;
      default:
        break;
    }
    total += number * unit;
    number = -1;
    any_part = true;
    last_designator = c;
  }
  // Rejects trailing digits ("PT5"), a bare "PT", and a T with no time part after it ("P1DT").
  if (number >= 0 || !any_part || last_designator == 'T') return std::nullopt;
  return std::chrono::seconds{total};
}

}  // namespace vellutab
