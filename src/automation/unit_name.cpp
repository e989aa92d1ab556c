/*
 * Maps task names to systemd unit names and back. UnitNameOfTask keeps letters, digits, "_" and
 * "." after the fixed prefix and writes every other byte as a lowercase "\xNN" escape.
 * TaskNameOfUnit reverses this and rejects any spelling the encoder would not produce, so the
 * mapping stays one-to-one.
 */
#include "automation/unit_name.h"

#include <array>
#include <cstdio>

#include "platform/error.h"

namespace vellutab {
namespace {

constexpr std::string_view kPrefix = "vellutab-";
// systemd's limit for a whole unit name, ".service" (the longer suffix) included.
constexpr std::size_t kMaxUnitName = 255 - std::string_view(".service").size();

bool IsPlain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.';
}

// Only lowercase hex is accepted, matching the %02x spelling; an uppercase digit makes the unit
// name foreign.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string UnitNameOfTask(std::string_view task_name) {
  if (task_name.empty()) throw Error("The task has no name.");
  std::string unit(kPrefix);
  for (const char c : task_name) {
    if (IsPlain(c)) {
      unit += c;
      continue;
    }
    std::array<char, 8> hex{};
    // Casting through unsigned char keeps bytes above 0x7F from sign-extending into a longer
    // escape. "-" becomes "\x2d".
    std::snprintf(hex.data(), hex.size(), "\\x%02x",
                  static_cast<unsigned>(static_cast<unsigned char>(c)));
    unit += hex.data();
  }
  if (unit.size() > kMaxUnitName) throw Error("The task name is too long.");
  return unit;
}

std::optional<std::string> TaskNameOfUnit(std::string_view unit_name) {
  // A bare prefix names no task, because UnitNameOfTask refuses empty names.
  if (!unit_name.starts_with(kPrefix) || unit_name.size() == kPrefix.size()) return std::nullopt;
  std::string name;
  for (std::size_t i = kPrefix.size(); i < unit_name.size(); ++i) {
    const char c = unit_name[i];
    if (IsPlain(c)) {
      name += c;
      continue;
    }
    // An escape needs four characters, so "\x4" at the end of the name is rejected rather than
    // read past the end.
    if (c != '\\' || i + 3 >= unit_name.size() || unit_name[i + 1] != 'x') return std::nullopt;
    const int high = HexValue(unit_name[i + 2]);
    const int low = HexValue(unit_name[i + 3]);
    if (high < 0 || low < 0) return std::nullopt;
    const char decoded = static_cast<char>(high * 16 + low);
    // Only the spelling UnitNameOfTask makes counts, so each task has exactly one unit name.
    if (IsPlain(decoded)) return std::nullopt;
    name += decoded;
    i += 3;
  }
  return name;
}

}  // namespace vellutab
