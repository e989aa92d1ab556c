/*
 * Builds texts about the operating system, machine and user from os-release, uname, the hostname,
 * the password database and the effective user ID. The language name is taken from the current
 * regional settings.
 */
#include "platform/system_info.h"

#include <array>
#include <cstdint>
#include <fstream>

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "platform/locale_settings.h"
#include "platform/text.h"

namespace vellutab::sysinfo {
namespace {

std::string PrettyName() {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("PRETTY_NAME=")) continue;
    // 12 is the length of "PRETTY_NAME=".
    std::string value = line.substr(12);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  // Used when os-release is missing or has no PRETTY_NAME line.
  return "Linux";
}

}  // namespace

std::string OsVersionText() {
  utsname names{};
  // When uname fails, the distribution name is still returned, only without the kernel details.
  if (::uname(&names) != 0) return PrettyName();
  return PrettyName() + " (" + names.sysname + " " + names.release + " " + names.machine + ")";
}

std::string OsArchitecture() {
  utsname names{};
  if (::uname(&names) != 0) return "x86";
  const std::string machine = names.machine;
  // Any machine name containing "64" counts, so "x86_64" and "aarch64" give "x64", while "i686"
  // gives "x86".
  return machine.find("64") != std::string::npos ? "x64" : "x86";
}

std::string SystemLanguageName() {
  return CurrentLocale().LanguageName;
}

std::string ComputerName() {
  std::array<char, 256> name{};
  // The last byte is kept back from gethostname, so the zero-filled array still ends in a
  // terminator if the name is cut short.
  if (::gethostname(name.data(), name.size() - 1) != 0) return {};
  return name.data();
}

std::string CurrentUserName() {
  // With no password entry for the user ID, the name is empty.
  if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr) return entry->pw_name;
  return {};
}

bool IsUserAnAdmin() {
  return ::geteuid() == 0;
}

}  // namespace vellutab::sysinfo
