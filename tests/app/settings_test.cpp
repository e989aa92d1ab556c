/*
 * Tests how a config.ini file fills the process-wide ProgramConfig, how its Locale section changes
 * regional settings and the code page, and how a default field type is saved. It also covers how a
 * SettingsStore reads and creates values, how text maps to booleans, and how version and bitness
 * are read from executable files. ProgramConfig, the current locale and the code page persist
 * between calls and tests. Some checks therefore depend on earlier reads, and some tests restore
 * defaults at their end.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "platform/locale_settings.h"
#include "platform/paths.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteFile;

TEST(ProgramConfig, ReadBufferFallsBackToUnloadAndOutOfRangeMeans50) {
  struct Case {
    const char* text;
    int read_buffer;
    int rows;
  };
  // A DBRead value of 50 gives way to Unload's 200. Zero and 70000 are kept as read, but
  // ReadBufferRows turns them into 50. "$10" reads as 16, and no key at all gives 50.
  const Case cases[] = {
      {"[DBRead]\r\nReadBuffer=50\r\n[Unload]\r\nReadBuffer=200\r\n", 200, 200},
      {"[DBRead]\r\nReadBuffer=0\r\n[Unload]\r\nReadBuffer=200\r\n", 0, 50},
      {"[DBRead]\r\nReadBuffer=70000\r\n", 70000, 50},
      {"[DBRead]\r\nReadBuffer=$10\r\n", 16, 16},
      {"[DBImport]\r\nDefaultFieldType=Memo\r\n", 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    WriteFile(dir.File("config.ini"), c.text);
    // ReadConfig updates the shared ProgramConfig, so each case reads over what the previous case
    // left.
    ReadConfig(dir.File("config.ini"));
    EXPECT_EQ(ProgramConfig().ReadBuffer, c.read_buffer);
    EXPECT_EQ(ProgramConfig().ReadBufferRows(), c.rows);
  }
  // This checks the value left by the last case's DBImport section, after the loop.
  EXPECT_EQ(ProgramConfig().DefaultFieldType, "Memo");
}

TEST(ProgramConfig, LocaleSectionSetsRegionalSettingsAndCodePage) {
  // ScopedEnv sets VELLUTAB_LOCALE only while this test runs.
  ScopedEnv chosen("VELLUTAB_LOCALE", "en-US");
  TempDir dir;
  WriteFile(dir.File("config.ini"),
            "[Locale]\r\nDecimalSeparator=,\r\nAnsiCodePage=windows-1252\r\n");
  ReadConfig(dir.File("config.ini"));
  EXPECT_EQ(CurrentLocale().DecimalSeparator, ",");
  EXPECT_EQ(codepage::ToAnsi("\xC3\xA9"), "\xE9");
  // The code page and locale are shared by the whole process, so both are reset for the tests that
  // follow.
  codepage::SetAnsiCodePage("");
  SetCurrentLocale(*BuiltInLocale("en-US"));
}

TEST(ProgramConfig, DefaultFieldTypeIsSavedIntoANewConfigFile) {
  TempDir dir;
  // With XDG_DATA_HOME pointed at the temporary folder, the new config file is created there under
  // vellutab. It begins with an empty line before its section.
  ScopedEnv data("XDG_DATA_HOME", dir.path());
  SaveDefaultFieldType("Text(255)");
  EXPECT_EQ(testing::ReadFile(dir.File("vellutab/config.ini")),
            "\r\n[DBImport]\r\nDefaultFieldType=Text(255)\r\n");
  EXPECT_EQ(ProgramConfig().DefaultFieldType, "Text(255)");
}

TEST(RegistrySettings, FirstReadCreatesAnEmptyValueThatCountsAsFalse) {
  TempDir dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.path());
  SettingsStore store(paths::ConfigDir() + "settings.ini");
  // A value never written reads as nullopt. ReadOrCreate then stores it as empty text, which the
  // next read returns.
  EXPECT_EQ(store.ReadValue(kProductKey, "NotShowLaunch"), std::nullopt);
  // The process-wide store was opened under the real configuration folder; use an explicit one.
  EXPECT_FALSE(TextToBool(store.ReadOrCreate(kProductKey, "NotShowLaunch")));
  EXPECT_EQ(store.ReadValue(kProductKey, "NotShowLaunch"), "");
}

TEST(RegistrySettings, TextBooleans) {
  struct Case {
    const char* text;
    bool value;
  };
  // Only "-1" and "true" in any letter case count as true. "1" and "yes" count as false.
  const Case cases[] = {{"-1", true},     {"True", true}, {"TRUE", true}, {"0", false},
                        {"False", false}, {"1", false},   {"yes", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToBool(c.text), c.value);
  }
  EXPECT_EQ(BoolToText(true), "-1");
  EXPECT_EQ(BoolToText(false), "0");
}

TEST(ProgramFiles, VersionAndBitness) {
  TempDir dir;
  // An empty path gives empty text, and a missing file gives text that starts with the failure
  // message.
  EXPECT_EQ(ProgramVersionText(""), "");
  EXPECT_EQ(ProgramVersionText(paths::ExecutablePath()).rfind("v0.", 0), 0U);
  EXPECT_EQ(ProgramVersionText(dir.File("missing.exe")).rfind("GetFileVersionInfo failed: (", 0),
            0U);
  EXPECT_EQ(ProgramBitness(paths::ExecutablePath()), sizeof(void*) == 8 ? "x64" : "x86");
  // A file that cannot be read is reported as x86.
  EXPECT_EQ(ProgramBitness(dir.File("missing.exe")), "x86");
  // A minimal PE image: "MZ", the header offset at 0x3C, "PE\0\0" and the AMD64 machine field.
  std::string pe(0x50, '\0');
  pe[0] = 'M';
  pe[1] = 'Z';
  pe[0x3C] = 0x40;
  pe.replace(0x40, 6, std::string("PE\0\0\x64\x86", 6));
  WriteFile(dir.File("excel.exe"), pe);
  EXPECT_EQ(ProgramBitness(dir.File("excel.exe")), "x64");
  // Rewriting the machine field at 0x44 alone turns the same image into an x86 one.
  pe.replace(0x44, 2, std::string("\x4C\x01", 2));  // i386
  WriteFile(dir.File("excel.exe"), pe);
  EXPECT_EQ(ProgramBitness(dir.File("excel.exe")), "x86");
}

}  // namespace
}  // namespace vellutab
