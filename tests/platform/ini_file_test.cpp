/*
 * Tests for the INI layer. IniText is INI text in memory, looked up by section and key without
 * regard to case and edited line by line. ParseIniInteger reads integers. TMyIniFile adds typed
 * reads with defaults, length limits on string reads, and writes that rewrite the file on disk.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(IniText, ReadsValuesByTheDialectsRules) {
  // Lines before the first section belong to none. Keys and values are trimmed of spaces. Matching
  // double or single quotes are stripped while the spaces inside them are kept. A mismatched or
  // lone quote stays as text, and only the first "=" splits key from value.
  const IniText ini(
      "top=ignored\r\n"
      "[Load]\r\n"
      "  Name  =  spaced value  \r\n"
      "Quoted=\"  inside  \"\r\n"
      "Single='x'\r\n"
      "Mismatched=\"x'\r\n"
      "Lone=\"\r\n"
      "Equals=a=b=c\r\n"
      "Dup=first\r\n"
      "DUP=second\r\n"
      "[load]\r\n"
      "Later=from the second section of the same name\r\n"
      "[Other]\r\n"
      "Name=other\r\n");
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> expected;
  };
  // Keys match in any case, and the first duplicate wins. A second section with the same name is
  // not searched, so "Later" is never found.
  const Case cases[] = {
      {"LOAD", "name", "spaced value"},
      {"Load", "Quoted", "  inside  "},
      {"Load", "Single", "x"},
      {"Load", "Mismatched", "\"x'"},
      {"Load", "Lone", "\""},
      {"Load", "Equals", "a=b=c"},
      {"Load", "Dup", "first"},
      {"Load", "Later", std::nullopt},
      {"Load", "top", std::nullopt},
      {"Other", "Name", "other"},
      {"Missing", "Name", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ini.Find(c.section, c.key), c.expected);
  }
}

TEST(IniText, AcceptsLfAndCrLfLineEnds) {
  const IniText lf("[A]\nk=1\nj=2\n");
  // LF and CRLF may be mixed within one text.
  const IniText mixed("[A]\r\nk=1\nj=2\r\n");
  EXPECT_EQ(lf.Find("A", "j"), "2");
  EXPECT_EQ(mixed.Find("A", "j"), "2");
}

TEST(IniText, WritingKeepsEveryUntouchedLine) {
  IniText ini(
      "; a comment the user wrote\r\n"
      "[Load]\r\n"
      "ConvertType=ExcelToTable\r\n"
      "odd line without equals\r\n"
      "Sheet=Old\r\n"
      "\r\n"
      "[TargetDB]\r\n"
      "Database=/tmp/a.mdb\r\n");
  ini.Set("load", "SHEET", "New");      // replaced in place, the file's spelling kept
  ini.Set("Load", "Header", "-1");      // added after the section's last line
  ini.Set("Extra", "Key", "v");         // a new section at the end
  ini.Set("TargetDB", "Database", "");  // an empty value is still a value
  // Every untouched line comes back byte for byte, including the comment, the line without "=" and
  // the blank line. The blank line trailing [Load] still follows the new key.
  EXPECT_EQ(ini.Text(),
            "; a comment the user wrote\r\n"
            "[Load]\r\n"
            "ConvertType=ExcelToTable\r\n"
            "odd line without equals\r\n"
            "Sheet=New\r\n"
            "Header=-1\r\n"
            "\r\n"
            "[TargetDB]\r\n"
            "Database=\r\n"
            "[Extra]\r\n"
            "Key=v\r\n");
}

TEST(ParseIniInteger, DecimalAndDollarHexadecimal) {
  struct Case {
    const char* text;
    std::optional<int> expected;
  };
  // A sign may come before digits or before "$"-prefixed hexadecimal. Hex is taken as a 32-bit
  // pattern, so "$FFFFFFFF" is -1. Decimal outside the int range fails, as do a bare "$", "0x", a
  // fraction and trailing text.
  const Case cases[] = {
      {"42", 42},
      {"-7", -7},
      {"+3", 3},
      {"$FF", 255},
      {"$ff", 255},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"true", std::nullopt},
      {"1.5", std::nullopt},
      {"$", std::nullopt},
      {"12abc", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseIniInteger(c.text), c.expected);
  }
}

TEST(TMyIniFile, TypedReadsFallBackToTheDefault) {
  TempDir dir;
  WriteFile(dir.File("s.ini"),
            "[Load]\r\nHeaderMinus=-1\r\nHeaderOne=1\r\nHeaderWord=true\r\n"
            "Zero=0\r\nHex=$1F\r\nText=abc\r\n");
  const TMyIniFile ini(dir.File("s.ini"));
  // Any integer other than zero reads as true, whether "-1" or "1". Text that is not an integer,
  // such as "true", gives the default.
  EXPECT_TRUE(ini.ReadBool("Load", "HeaderMinus", false));
  EXPECT_TRUE(ini.ReadBool("Load", "HeaderOne", false));
  EXPECT_FALSE(ini.ReadBool("Load", "HeaderWord", false));
  EXPECT_TRUE(ini.ReadBool("Load", "HeaderWord", true));
  EXPECT_FALSE(ini.ReadBool("Load", "Zero", true));
  EXPECT_TRUE(ini.ReadBool("Load", "Missing", true));
  EXPECT_EQ(ini.ReadInteger("Load", "Hex", 0), 31);
  EXPECT_EQ(ini.ReadInteger("Load", "Text", 50), 50);
  EXPECT_EQ(ini.ReadInteger("Load", "Missing", 50), 50);
  EXPECT_EQ(ini.ReadString("Load", "Missing", "dflt"), "dflt");
}

TEST(TMyIniFile, LongValuesReadWholeUpToTheLongLimitAndShortReadsCut) {
  TempDir dir;
  // Multi-byte characters: the limits count characters, not bytes.
  std::string huge;
  // 310000 characters alternating two-byte and one-byte ones, 465000 bytes in all.
  for (int i = 0; i < 310000; ++i)
    huge += (i % 2 == 0) ? "\xC3\xA9" : "x";
  const std::string long_list(5000, '7');
  WriteFile(dir.File("s.ini"), "[Load]\r\nDestFields=" + long_list + "\r\nHuge=" + huge + "\r\n");
  const TMyIniFile ini(dir.File("s.ini"));
  EXPECT_EQ(ini.ReadString("Load", "DestFields", ""), long_list);
  // Short reads stop at 2047 characters, while the 5000-character list is read whole by
  // ReadString.
  EXPECT_EQ(ini.ReadShortString("Load", "DestFields", ""), std::string(2047, '7'));
  const std::string read = ini.ReadString("Load", "Huge", "");
  // ReadString stops at 307200 characters. Half of them are two bytes long, so the kept prefix is
  // 153600 × 3 = 460800 bytes.
  EXPECT_EQ(read, huge.substr(0, 307200 / 2 * 3));
}

TEST(TMyIniFile, WritesGoToTheFileAtOnceWithCrLf) {
  TempDir dir;
  const std::string path = dir.File("new.xlf");
  {
    TMyIniFile ini(path);
    ini.WriteString("Load", "ConvertType", "ExcelToTable");
    ini.WriteInteger("Load", "LoadType", 2);
    ini.WriteBool("Load", "MapColumns", true);
    ini.WriteFlag("Load", "Header", true);
    ini.WriteString("Load", "LoadType", "3");
  }
  EXPECT_EQ(ReadFile(path),
            "[Load]\r\nConvertType=ExcelToTable\r\nLoadType=3\r\nMapColumns=1\r\n"
            "Header=-1\r\n");
  const TMyIniFile again(path);
  EXPECT_EQ(again.ReadInteger("Load", "LoadType", 0), 3);
  // SectionExists ignores case, while ReadSections reports the spelling stored in the file.
  EXPECT_TRUE(again.SectionExists("LOAD"));
  EXPECT_EQ(again.ReadSections(), std::vector<std::string>{"Load"});
}

TEST(TMyIniFile, HandEditedLfFileWithBomKeepsItsLinesAndBom) {
  TempDir dir;
  const std::string path = dir.File("edited.xlf");
  WriteFile(path, "\xEF\xBB\xBF[Load]\n# my note\nSheet = 'Data'\n");
  TMyIniFile ini(path);
  EXPECT_EQ(ini.ReadString("Load", "Sheet", ""), "Data");
  ini.WriteString("Load", "Header", "0");
  // The file is rewritten with CRLF line ends. The byte order mark, the comment line and the
  // spaced, quoted entry are kept as written, and the new key is added at the end of the section.
  EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF[Load]\r\n# my note\r\nSheet = 'Data'\r\nHeader=0\r\n");
}

}  // namespace
}  // namespace vellutab
