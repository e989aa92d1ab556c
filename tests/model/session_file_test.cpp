/*
 * Tests of saving and loading session files through the published factory. A session writes its
 * [Load] keys in a fixed order. It reads older key names, upper-case sections and hex numbers.
 * When overwriting a file it keeps a .bak copy and the lines it does not write. On load it reopens
 * the named workbook to recover columns and samples. The helpers below reach the session's source
 * and destination options as the test doubles, and Workbook writes a five-column CSV standing in
 * for a workbook.
 */
#include <gtest/gtest.h>

#include "model/session.h"
#include "model/session_factory.h"
#include "platform/settings_store.h"
#include "support/session_doubles.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::TTestDestOptions;
using testing::TTestFolderChoice;
using testing::TTestSourceOptions;
using testing::WriteFile;

// The static_cast is valid only because these sessions are built with the test source options.
// Another type here would make the reference undefined.
TTestSourceOptions& SourceOf(TConvertSession& session) {
  return static_cast<TTestSourceOptions&>(*session.SourceSetOptions->SourceOptions);
}

TTestDestOptions& DestOf(TConvertSession& session) {
  return static_cast<TTestDestOptions&>(*session.DestSetOptions->DestOptions);
}

// A workbook stand-in with the columns A to E and two rows.
std::string Workbook(const TempDir& dir, const std::string& name = "book.csv") {
  // The header row gives the five OriginColumns A to E, and the two data rows become the two
  // Samples a loaded session reads back.
  WriteFile(dir.File(name), "A,B,C,D,E\n1,2,3,4,5\n6,7,8,9,10\n");
  return dir.File(name);
}

// The file starts with a blank line and lists every key, including empty ones. Column indexes are
// written one-based, so {1, 4} becomes "2|5". Saving also records the file name and puts the path
// first in the user's recent list.
TEST(SessionFile, NewSessionWritesEveryKeyInOrderAfterOneEmptyLine) {
  TempDir dir;
  auto session = SessionFactory().NewSession(TConvertTypeOptions::FromTypeName("ExcelToTable"));
  SourceOf(*session).SourceFile = "/data/book.xls";
  SourceOf(*session).SelectedColumns = {1, 4};
  DestOf(*session).DestTable = "Sales";
  session->MiscOptions->ErrorsToAllow = 50;
  session->SaveToFile(dir.File("s.xlf"));
  EXPECT_EQ(ReadFile(dir.File("s.xlf")),
            "\r\n[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\n"
            "SourceStoreType=\r\nColumns=2|5\r\nMapColumns=0\r\nSourceFile=/data/book.xls\r\n"
            "DestTable=Sales\r\nLoadRowsType=\r\nLoadRows=0\r\nSkipRows=0\r\n"
            "ErrorsToAllow=50\r\nLogFile=\r\n");
  EXPECT_EQ(session->FileName, dir.File("s.xlf"));
  EXPECT_EQ(SettingsStore::User().RecentItems("Software\\Dunmarra\\Vellutab\\SessionList").front(),
            dir.File("s.xlf"));
}

// The section name is upper case and the key is the older name DataFile, with spaces around the
// "=". LoadRows is written in hex ($10 is 16), and absent keys take defaults, such as 50 for
// ErrorsToAllow.
TEST(SessionFile, HandWrittenFileLoadsWithDefaultsAndOlderKeyNames) {
  TempDir dir;
  const std::string book = Workbook(dir);
  const std::string long_columns = [] {
    std::string joined = "2";
    for (int i = 0; i < 600; ++i)
      joined += "|5";
    return joined;
  }();
  // No ConvertType line is written, so the .xlf extension decides the type.
  WriteFile(dir.File("old.xlf"), "[LOAD]\nDataFile = " + book + "\nColumns=" + long_columns +
                                     "\nDestTable=Sales\nLoadRowsType=part\nLoadRows=$10\n");
  auto session = SessionFactory().CreateSessionFromFile(dir.File("old.xlf"));
  EXPECT_EQ(session->ConvertTypeOptions->ConvertType, "ExcelToTable");  // from the extension
  EXPECT_EQ(SourceOf(*session).SourceFile, book);
  ASSERT_EQ(SourceOf(*session).SelectedColumns.size(), 601U);  // longer than 2047 characters
  EXPECT_EQ(SourceOf(*session).SelectedColumns[0], 1);
  EXPECT_EQ(SourceOf(*session).SelectedColumns[1], 4);
  EXPECT_EQ(SourceOf(*session).OriginColumns, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(SourceOf(*session).Samples.size(), 2U);
  EXPECT_TRUE(session->RowsSelectOptions->RestrictsRows());
  EXPECT_EQ(session->RowsSelectOptions->LoadRows, 16);
  EXPECT_EQ(session->MiscOptions->ErrorsToAllow, 50);
  EXPECT_EQ(session->Description(), "From : " + book + "\r\nTo : Table Sales");
  // A freshly loaded session counts as unmodified, and any change to an option, here LogFile,
  // marks it modified.
  EXPECT_FALSE(IsModified(*session));
  session->MiscOptions->LogFile = "/tmp/run.log";
  EXPECT_TRUE(IsModified(*session));
}

// Each case is written one-based. A list that names a column past E, a zero, a non-number, a
// negative or nothing at all is replaced by every column once PrepareConvert checks it against the
// workbook.
TEST(SessionFile, ColumnSelectionsThatDoNotFitMeanAllColumns) {
  struct Case {
    const char* columns;
    std::vector<int> selected;
  };
  const Case cases[] = {
      {"2|5", {1, 4}},          {"2|9", {0, 1, 2, 3, 4}},  // beyond the last column
      {"0|3", {0, 1, 2, 3, 4}},                            // not a column number
      {"2|x", {0, 1, 2, 3, 4}}, {"-1", {0, 1, 2, 3, 4}},  {"", {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    TempDir dir;
    WriteFile(dir.File("s.xlf"),
              "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\n"
              "DestType=Table\r\nSourceFile=" +
                  Workbook(dir) + "\r\nColumns=" + c.columns + "\r\n");
    auto session = SessionFactory().CreateSessionFromFile(dir.File("s.xlf"));
    SourceOf(*session).PrepareConvert();
    EXPECT_EQ(SourceOf(*session).SelectedColumns, c.selected);
  }
}

// Comment lines, keys the session does not write (LoadType, UpdateKey) and whole other sections
// survive the overwrite. The previous content is copied to "<path>.bak" first.
TEST(SessionFile, SavingOverAFileKeepsABackupAndLinesItDoesNotWrite) {
  TempDir dir;
  const std::string path = dir.File("s.xlf");
  WriteFile(path,
            "; kept\r\n[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\n"
            "DestType=Table\r\nLoadType=2\r\nUpdateKey=Id\r\nSourceFile=" +
                Workbook(dir) + "\r\n[TargetDB]\r\nDatabase=/x.mdb\r\n");
  const std::string before = ReadFile(path);
  auto session = SessionFactory().CreateSessionFromFile(path);
  session->MiscOptions->LogFile = "/tmp/run.log";
  session->SaveToFile(path);
  EXPECT_EQ(ReadFile(path + ".bak"), before);
  const std::string after = ReadFile(path);
  for (const char* kept : {"; kept\r\n", "LoadType=2\r\n", "UpdateKey=Id\r\n",
                           "[TargetDB]\r\nDatabase=/x.mdb\r\n", "LogFile=/tmp/run.log\r\n"}) {
    EXPECT_NE(after.find(kept), std::string::npos) << kept;
  }
}

// Loading a one-to-one session reopens its source file, and a missing file raises an error naming
// its path.
TEST(SessionFile, OneToOneLoadFailsWhenTheWorkbookIsGone) {
  TempDir dir;
  WriteFile(dir.File("s.xlf"), "[Load]\r\nSourceFile=" + dir.File("gone.csv") + "\r\n");
  try {
    SessionFactory().CreateSessionFromFile(dir.File("s.xlf"));
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "Can not find file: " + dir.File("gone.csv"));
  }
  // A file without any known section is taken as its extension's type and opens no workbook.
  WriteFile(dir.File("empty.xlf"), "just text\r\n");
  EXPECT_THROW(SessionFactory().CreateSessionFromFile(dir.File("empty.xlf")), Error);
}

// b.csv is written before a.csv, yet the set session starts on a.csv, the first by name. Columns=2
// is ignored unless MapColumns is present.
TEST(SessionFile, NTo1ColumnsAreLoadedOnlyWhenTheFileMentionsMapColumns) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("in"));
  Workbook(dir, "in/b.csv");
  Workbook(dir, "in/a.csv");
  const std::string head =
      "[Load]\r\nConvertType=ExcelSetToTable\r\nSourceType=ExcelSet\r\n"
      "DestType=Table\r\nDataFolder=" +
      dir.File("in") + "\r\nColumns=2\r\n";
  WriteFile(dir.File("old.xln"), head);
  WriteFile(dir.File("new.xln"), head + "MapColumns=1\r\n");
  auto old_session = SessionFactory().CreateSessionFromFile(dir.File("old.xln"));
  EXPECT_TRUE(SourceOf(*old_session).SelectedColumns.empty());
  EXPECT_EQ(SourceOf(*old_session).SourceFile, dir.File("in/a.csv"));
  auto new_session = SessionFactory().CreateSessionFromFile(dir.File("new.xln"));
  EXPECT_EQ(SourceOf(*new_session).SelectedColumns, std::vector<int>{1});
  EXPECT_TRUE(SourceOf(*new_session).MapColumns);

  TItemMapOptions& map = *new_session->ItemMapOptions;
  // The folder holds two workbooks, so the item map has two items.
  ASSERT_EQ(map.ItemCount(), 2);
  // ConfigItem(1) points the source at the second workbook and marks the destination as shared and
  // as the last item, not the first.
  map.ConfigItem(1);
  EXPECT_EQ(SourceOf(*new_session).SourceFile, dir.File("in/b.csv"));
  EXPECT_TRUE(DestOf(*new_session).SharedDest);
  EXPECT_FALSE(DestOf(*new_session).IsFirstItem);
  EXPECT_TRUE(DestOf(*new_session).IsLastItem);
  EXPECT_EQ(new_session->Description(), "From : " + dir.File("in") + "\r\nTo : ");
  EXPECT_TRUE(new_session->IsBlank() == false);  // it has a file
}

// A session is blank until it has a destination table. A session never saved counts as modified.
TEST(SessionFile, BlankSessions) {
  auto session = SessionFactory().NewSession(TConvertTypeOptions::FromTypeName("ExcelToTable"));
  EXPECT_TRUE(session->IsBlank());  // no destination yet
  DestOf(*session).DestTable = "T";
  EXPECT_FALSE(session->IsBlank());
  EXPECT_TRUE(IsModified(*session));  // never saved
}

}  // namespace
}  // namespace vellutab
