/*
 * Reports the version and the 32/64-bit kind of a program file. For the running executable the
 * version comes from compile-time macros; no file of another program is read for a version, so
 * those get an error text. The bitness is found by reading the file's header bytes as ELF or PE.
 */
#include "platform/program_file.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/paths.h"

namespace vellutab {
namespace {

std::uint32_t LittleEndian32(const unsigned char* p) {
  // The top byte is widened to 32 bits before the shift so that a byte of 0x80 or more cannot
  // overflow a signed int.
  return p[0] | (p[1] << 8U) | (p[2] << 16U) | (static_cast<std::uint32_t>(p[3]) << 24U);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  // A path that cannot be checked, such as a missing file, counts as a different file.
  return std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace

ProgramVersionNumbers ProgramVersion() {
  return {VELLUTAB_VERSION_MAJOR, VELLUTAB_VERSION_MINOR, VELLUTAB_VERSION_RELEASE,
          VELLUTAB_VERSION_BUILD};
}

std::string ProgramVersionText(const std::string& path) {
  if (path.empty()) return {};
  char text[160];
  // Comparing file identity, not text, makes a link or another spelling of the executable's path
  // match as well.
  if (SameFile(path, paths::ExecutablePath())) {
    const ProgramVersionNumbers version = ProgramVersion();
    std::snprintf(text, sizeof text, "v%d.%d.%d build %d", version.Major, version.Minor,
                  version.Release, version.Build);
    return text;
  }
  // An existing file is reported with ENODATA and a missing one with ENOENT.
  const int code = files::FileExists(path) ? ENODATA : ENOENT;
  std::snprintf(text, sizeof text, "GetFileVersionInfo failed: (%d) %s", code, std::strerror(code));
  return text;
}

std::string ProgramBitness(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::array<unsigned char, 64> header{};
  // Files shorter than 64 bytes fall back to "x86".
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return "x86";
  // ELF: class byte at offset 4, 2 = 64-bit.
  if (header[0] == 0x7F && header[1] == 'E' && header[2] == 'L' && header[3] == 'F') {
    return header[4] == 2 ? "x64" : "x86";
  }
  // PE: "MZ", the offset of the "PE\0\0" signature at 0x3C, then the machine field.
  if (header[0] != 'M' || header[1] != 'Z') return "x86";
  // The PE offset field at 0x3C lies inside the 64 bytes already read.
  const std::uint32_t pe_offset = LittleEndian32(&header[0x3C]);
  std::array<unsigned char, 6> pe{};
  if (!in.seekg(pe_offset) || !in.read(reinterpret_cast<char*>(pe.data()), pe.size())) return "x86";
  if (pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 || pe[3] != 0) return "x86";
  // The machine field is little-endian; for example bytes 0x64 0x86 give 0x8664.
  const unsigned machine = pe[4] | (pe[5] << 8U);
  constexpr unsigned kAmd64 = 0x8664;
  constexpr unsigned kArm64 = 0xAA64;
  constexpr unsigned kIa64 = 0x0200;
  return (machine == kAmd64 || machine == kArm64 || machine == kIa64) ? "x64" : "x86";
}

}  // namespace vellutab
