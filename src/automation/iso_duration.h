#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace vellutab {

// The length of an ISO 8601 duration of weeks, days, hours, minutes and seconds ("P90D", "PT12H",
// "P1DT2H30M", "PT0S"); nothing for any other text, including years and months, whose length
// varies.
std::optional<std::chrono::seconds> ParseIsoDuration(std::string_view text);

}  // namespace vellutab
