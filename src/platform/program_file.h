#pragma once

#include <string>

// Version and bitness of program files (this program, or the Access and Excel programs whose
// paths the settings record).
namespace vellutab {

struct ProgramVersionNumbers {
  int Major;
  int Minor;
  int Release;
  int Build;
};

// The version compiled into this program.
ProgramVersionNumbers ProgramVersion();

// "v<major>.<minor>.<release> build <build>"; for this program's own executable it is the
// compiled-in version. Version resources of other programs are not read, so for them the text is
// "GetFileVersionInfo failed: (<code>) <reason>". Empty for an empty path.
std::string ProgramVersionText(const std::string& path);

// "x64" for a 64-bit ELF or PE executable; "x86" otherwise, also when the file cannot be read.
std::string ProgramBitness(const std::string& path);

}  // namespace vellutab
