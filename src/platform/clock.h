#pragma once

#include <chrono>
#include <string>

namespace vellutab {

// Local time formatted "yyyy-mm-dd hh:mm:ss:zzz" (milliseconds after a colon), the stamp of every
// log line.
std::string LogTimeStamp(
    std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

// Local date formatted "yyyymmdd".
std::string DateStamp(
    std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

// The local wall-clock time of a moment, to the second, as calendar arithmetic works with it.
std::chrono::local_seconds LocalSeconds(
    std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

// Milliseconds of a monotonic clock, for measuring elapsed time only.
double TickMs();

}  // namespace vellutab
