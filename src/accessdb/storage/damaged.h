#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

namespace vellutab::accessdb {

// Sentinel for "no particular page" in damage reports.
inline constexpr std::uint32_t kNoPage = 0xFFFFFFFF;

// Raises vellutab::Error "The Access file is damaged: <what> (page N, noticed at file:line)". Every
// structural check of the storage layer ends here, so a broken file always yields this one message
// shape and the log shows where the damage was first seen.
[[noreturn]] void ThrowDamaged(std::string_view what, std::uint32_t page = kNoPage,
                               std::source_location where = std::source_location::current());

}  // namespace vellutab::accessdb
