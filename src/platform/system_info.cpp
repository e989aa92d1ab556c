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
    std::string value = line.substr(12);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return "Linux";
}

std::uint32_t LittleEndian32(const unsigned char* p) {
  return p[0] | (p[1] << 8U) | (p[2] << 16U) | (static_cast<std::uint32_t>(p[3]) << 24U);
}

}  // namespace

std::string OsVersionText() {
  utsname names{};
  if (::uname(&names) != 0) return PrettyName();
  return PrettyName() + " (" + names.sysname + " " + names.release + " " + names.machine + ")";
}

std::string OsArchitecture() {
  utsname names{};
  if (::uname(&names) != 0) return "x86";
  const std::string machine = names.machine;
  return machine.find("64") != std::string::npos ? "x64" : "x86";
}

std::string SystemLanguageName() {
  return CurrentLocale().LanguageName;
}

std::string ComputerName() {
  std::array<char, 256> name{};
  if (::gethostname(name.data(), name.size() - 1) != 0) return {};
  return name.data();
}

std::string CurrentUserName() {
  if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr) return entry->pw_name;
  return {};
}

bool IsUserAnAdmin() {
  return ::geteuid() == 0;
}

std::string ExecutableBitness(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::array<unsigned char, 64> header{};
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return "x86";
  // ELF: class byte at offset 4, 2 = 64-bit.
  if (header[0] == 0x7F && header[1] == 'E' && header[2] == 'L' && header[3] == 'F') {
    return header[4] == 2 ? "x64" : "x86";
  }
  // PE: "MZ", the offset of the "PE\0\0" signature at 0x3C, then the machine field.
  if (header[0] != 'M' || header[1] != 'Z') return "x86";
  const std::uint32_t pe_offset = LittleEndian32(&header[0x3C]);
  std::array<unsigned char, 6> pe{};
  if (!in.seekg(pe_offset) || !in.read(reinterpret_cast<char*>(pe.data()), pe.size())) return "x86";
  if (pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 || pe[3] != 0) return "x86";
  const unsigned machine = pe[4] | (pe[5] << 8U);
  constexpr unsigned kAmd64 = 0x8664;
  constexpr unsigned kArm64 = 0xAA64;
  constexpr unsigned kIa64 = 0x0200;
  return (machine == kAmd64 || machine == kArm64 || machine == kIa64) ? "x64" : "x86";
}

}  // namespace vellutab::sysinfo
