#pragma once

#include <cstdint>
#include <string_view>

namespace vellutab::accessdb {

// Where a check sits in our source; filled in at the call site. (std::source_location is not
// usable with every compiler the project builds with.)
struct SourcePlace {
  const char* file = "";
  unsigned line = 0;
  static constexpr SourcePlace Current(const char* file = __builtin_FILE(),
                                       unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

// Sentinel for "no particular page" in damage reports.
inline constexpr std::uint32_t kNoPage = 0xFFFFFFFF;

// Raises vellutab::Error "The Access file is damaged: <what> (page N, noticed at file:line)". Every
// structural check of the storage layer ends here, so a broken file always yields this one message
// shape and the log shows where the damage was first seen.
[[noreturn]] void ThrowDamaged(std::string_view what, std::uint32_t page = kNoPage,
                               SourcePlace where = SourcePlace::Current());

}  // namespace vellutab::accessdb
