/*
 * Checks that ProgramVersionText and ProgramBitness read a version string and a machine type from
 * an executable, and what each returns for an empty path or a missing file.
 */
#include "platform/program_file.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(ProgramFiles, VersionAndBitness) {
  TempDir dir;
  EXPECT_EQ(ProgramVersionText(""), "");
  EXPECT_EQ(ProgramVersionText(paths::ExecutablePath()).rfind("v0.", 0), 0U);
  EXPECT_EQ(ProgramVersionText(dir.File("missing.exe")).rfind("GetFileVersionInfo failed: (", 0),
            0U);
  // The test binary's own bitness follows its pointer size: 8-byte pointers mean x64.
  EXPECT_EQ(ProgramBitness(paths::ExecutablePath()), sizeof(void*) == 8 ? "x64" : "x86");
  // An unreadable file falls back to x86 rather than failing.
  EXPECT_EQ(ProgramBitness(dir.File("missing.exe")), "x86");
  // A minimal PE image: "MZ", the header offset at 0x3C, "PE\0\0" and the AMD64 machine field.
  std::string pe(0x50, '\0');
  pe[0] = 'M';
  pe[1] = 'Z';
  pe[0x3C] = 0x40;
  pe.replace(0x40, 6, std::string("PE\0\0\x64\x86", 6));
  WriteFile(dir.File("excel.exe"), pe);
  EXPECT_EQ(ProgramBitness(dir.File("excel.exe")), "x64");
  // The machine field sits at 0x44, four bytes past the header start at 0x40.
  pe.replace(0x44, 2, std::string("\x4C\x01", 2));  // i386
  WriteFile(dir.File("excel.exe"), pe);
  EXPECT_EQ(ProgramBitness(dir.File("excel.exe")), "x86");
}

}  // namespace
}  // namespace vellutab
