/*
 * Tests for the process-wide configuration loaded by ReadConfig: the read buffer, the locale
 * section, saving the default field type, and a settings store that creates values on first read.
 * ReadConfig changes shared state, so what one test sets stays visible to later ones unless reset.
 */
#include "platform/program_config.h"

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
  // With [DBRead] at 50, the [Unload] value 200 takes over. With 0 it does not, and rows fall back
  // to 50. 70000 is kept as read but yields 50 rows, "$10" reads as 16, and a missing value means
  // 50.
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
    ReadConfig(dir.File("config.ini"));
    EXPECT_EQ(ProgramConfig().ReadBuffer, c.read_buffer);
    EXPECT_EQ(ProgramConfig().ReadBufferRows(), c.rows);
  }
  // Checked after the loop: the last file set the type, and the shared configuration kept it.
  EXPECT_EQ(ProgramConfig().DefaultFieldType, "Memo");
}

TEST(ProgramConfig, LocaleSectionSetsRegionalSettingsAndCodePage) {
  ScopedEnv chosen("VELLUTAB_LOCALE", "en-US");
  TempDir dir;
  WriteFile(dir.File("config.ini"),
            "[Locale]\r\nDecimalSeparator=,\r\nAnsiCodePage=windows-1252\r\n");
  ReadConfig(dir.File("config.ini"));
  EXPECT_EQ(CurrentLocale().DecimalSeparator, ",");
  // With windows-1252 active, the two-byte UTF-8 text becomes a single byte.
  EXPECT_EQ(codepage::ToAnsi("\xC3\xA9"), "\xE9");
  // Clears the code page and locale so later tests see no override.
  codepage::SetAnsiCodePage("");
  SetCurrentLocale(*BuiltInLocale("en-US"));
}

TEST(ProgramConfig, DefaultFieldTypeIsSavedIntoANewConfigFile) {
  TempDir dir;
  ScopedEnv data("XDG_DATA_HOME", dir.path());
  SaveDefaultFieldType("Text(255)");
  // A new file starts with a CRLF before the section header.
  EXPECT_EQ(testing::ReadFile(dir.File("vellutab/config.ini")),
            "\r\n[DBImport]\r\nDefaultFieldType=Text(255)\r\n");
  EXPECT_EQ(ProgramConfig().DefaultFieldType, "Text(255)");
}

TEST(RegistrySettings, FirstReadCreatesAnEmptyValueThatCountsAsFalse) {
  TempDir dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.path());
  SettingsStore store(paths::ConfigDir() + "settings.ini");
  // ReadValue does not create the value.
  EXPECT_EQ(store.ReadValue(kProductKey, "NotShowLaunch"), std::nullopt);
  // The process-wide store was opened under the real configuration folder; use an explicit one.
  EXPECT_EQ(store.ReadOrCreate(kProductKey, "NotShowLaunch"), "");
  // The value now exists, but it is empty.
  EXPECT_EQ(store.ReadValue(kProductKey, "NotShowLaunch"), "");
}

}  // namespace
}  // namespace vellutab
