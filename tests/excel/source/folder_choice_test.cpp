/*
 * Tests folder scanning, folder-choice options and Excel source options, each against real files
 * in a temporary folder. TFolderScanner is given a folder, a mask and optionally recursion, and
 * then Scan fills Files, Count and FirstFile. TFolderChoiceOptions and TExcelSourceOptions are
 * loaded from, or saved to, ini session files through TMyIniFile and then queried. The last test
 * serves a workbook from a loopback HTTP server and records the command-line logger's lines to
 * check the download.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "excel/excel_source_options.h"
#include "excel/folder_choice_options.h"
#include "log/log.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::TempDir;
using testing::WriteFile;

namespace fs = std::filesystem;

// Cuts the folder and its separator from each full path, so folder /tmp/x and file
// /tmp/x/sub/a.xls give sub/a.xls.
std::vector<std::string> Names(const TFolderScanner& scanner, const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& file : scanner.Files)
    names.push_back(file.substr(folder.size() + 1));
  return names;
}

TEST(FolderScanner, MasksExtensionsEmptyFilesAndDsStore) {
  TempDir dir;
  WriteFile(dir.File("empty.xls"), "");
  WriteFile(dir.File("b.xls"), "b");
  WriteFile(dir.File("C.XLS"), "c");
  WriteFile(dir.File("d.xlsx"), "d");
  WriteFile(dir.File("._DS_Store.xls"), "x");
  WriteFile(dir.File("noext"), "n");
  struct Case {
    const char* mask;
    std::vector<std::string> files;
    const char* first;
  };
  // Matching is case-sensitive, so *.xls misses C.XLS, and ._DS_Store.xls is never listed, while
  // an empty file is. *.* takes every name, even one without a dot, but * takes only that one.
  // Results come in byte order, so upper case comes first.
  const Case cases[] = {
      {"*.xls", {"b.xls", "empty.xls"}, "b.xls"},
      {"*.*", {"C.XLS", "b.xls", "d.xlsx", "empty.xls", "noext"}, "C.XLS"},
      {"*", {"noext"}, "noext"},
      {"*.csv", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    TFolderScanner scanner;
    scanner.SetFolder(dir.path() + "/");
    scanner.SetMask(c.mask);
    scanner.Scan();
    EXPECT_EQ(Names(scanner, dir.path()), c.files);
    EXPECT_EQ(scanner.Count, static_cast<int>(c.files.size()));
    // FirstFile is the first listed file's full path, or empty when nothing matches.
    EXPECT_EQ(scanner.FirstFile, *c.first ? dir.File(c.first) : "");
  }
}

TEST(FolderScanner, RecursionSkipsHiddenFoldersAndLinksToFolders) {
  TempDir dir;
  fs::create_directories(dir.File("sub/deeper"));
  fs::create_directories(dir.File(".hidden"));
  WriteFile(dir.File("z.xls"), "z");
  WriteFile(dir.File("sub/a.xls"), "a");
  WriteFile(dir.File("sub/deeper/b.xls"), "b");
  WriteFile(dir.File(".hidden/h.xls"), "h");
  // sub/loop links back to the top folder, so following it would list the files again.
  fs::create_directory_symlink(dir.path(), dir.File("sub/loop"));
  TFolderScanner scanner;
  scanner.SetFolder(dir.path() + "/");
  scanner.SetMask("*.xls");
  scanner.SetRecursive(true);
  scanner.Scan();
  // A folder's own files come before those of its subfolders, and .hidden is never entered.
  EXPECT_EQ(Names(scanner, dir.path()),
            (std::vector<std::string>{"z.xls", "sub/a.xls", "sub/deeper/b.xls"}));
}

TEST(FolderChoice, ExtStandsInForAnEmptyFilterAndItemPathsAreRelative) {
  TempDir dir;
  fs::create_directories(dir.File("in/sub"));
  WriteFile(dir.File("in/sub/a.csv"), "a");
  struct Case {
    const char* keys;
    const char* filter;
  };
  // Ext fills the filter only when Filter is absent. Lower-case all, or a missing Ext, gives *.*,
  // while ALL is taken as an extension.
  const Case cases[] = {{"Ext=csv", "*.csv"},
                        {"Ext=all", "*.*"},
                        {"", "*.*"},
                        {"Ext=ALL", "*.ALL"},
                        {"Filter=*.xls\r\nExt=csv", "*.xls"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    WriteFile(dir.File("s.xln"),
              "[Load]\r\nDataFolder=" + dir.File("in") + "\r\nRecursive=1\r\n" + c.keys + "\r\n");
    TFolderChoiceOptions choice;
    choice.LoadFromFile(TMyIniFile(dir.File("s.xln")), "Load");
    EXPECT_EQ(choice.Filter, c.filter);
  }
  TFolderChoiceOptions choice;
  choice.DataFolder = dir.File("in");
  choice.Filter = "*.csv";
  choice.Recursive = true;
  choice.Loaded();
  // Item names are relative to DataFolder, titles drop the extension, and IndexOfItem ignores
  // case.
  EXPECT_EQ(choice.ItemNames(), std::vector<std::string>{"sub/a.csv"});
  EXPECT_EQ(choice.FullPath("sub/a.csv"), dir.File("in/sub/a.csv"));
  EXPECT_EQ(choice.ItemTitle(dir.File("in/sub/a.csv")), "sub/a");
  EXPECT_EQ(choice.IndexOfItem("SUB/A.CSV"), 0);
  TFolderChoiceOptions other;
  other.DataFolder = choice.DataFolder;
  other.Filter = choice.Filter;
  other.Recursive = true;
  other.MoveToFolder = "/elsewhere";
  // Options that differ only in MoveToFolder are not the same.
  EXPECT_FALSE(choice.SameAs(other));
}

TEST(FolderChoice, MovesSucceededWorkbooksWithoutReplacingAnything) {
  TempDir dir;
  fs::create_directories(dir.File("in"));
  fs::create_directories(dir.File("done"));
  for (const char* name : {"a.xls", "b.xls", "c.xls"})
    WriteFile(dir.File("in/") + name, name);
  WriteFile(dir.File("done/b.xls"), "older b");
  TFolderChoiceOptions choice;
  choice.DataFolder = dir.File("in");
  choice.Filter = "*.xls";
  choice.MoveFiles = true;
  choice.MoveToFolder = dir.File("done");
  // Only succeeded sources are moved; a trailing " sheet: " part is cut from the name to find the
  // file.
  choice.AfterConvertAll({dir.File("in/a.xls") + " sheet: Sheet1", dir.File("in/b.xls")});
  EXPECT_TRUE(fs::exists(dir.File("done/a.xls")));
  EXPECT_FALSE(fs::exists(dir.File("in/a.xls")));
  // b.xls already exists in done, so it is not moved and both copies stay.
  EXPECT_EQ(testing::ReadFile(dir.File("done/b.xls")), "older b");  // never replaced
  EXPECT_TRUE(fs::exists(dir.File("in/b.xls")));
  EXPECT_TRUE(fs::exists(dir.File("in/c.xls")));  // not among the succeeded

  // Nothing moves when the target is empty, does not exist, or is the data folder itself.
  for (const std::string& target : {std::string(), dir.File("missing"), dir.File("in")}) {
    SCOPED_TRACE(target);
    choice.MoveToFolder = target;
    choice.AfterConvertAll({dir.File("in/c.xls")});
    EXPECT_TRUE(fs::exists(dir.File("in/c.xls")));
  }
}

TEST(ExcelSourceOptions, SheetsNamesParametersAndComparison) {
  TExcelSourceOptions options;
  options.SetDataFile("/in/data.xlsx");
  // ProposedName is the file name without its extension. A sheet replaces it, with any '$'
  // dropped, except for all.
  EXPECT_EQ(options.ProposedName, "data");
  options.SetSheet("all");
  EXPECT_EQ(options.ProposedName, "data");
  options.SetSheet("Sales$");
  EXPECT_EQ(options.ProposedName, "Sales");
  options.SetSheet("Sales");
  EXPECT_EQ(options.SourceName(), "/in/data.xlsx sheet: Sales");
  options.SetSheet("");
  EXPECT_EQ(options.SourceName(), "/in/data.xlsx");
  // An unknown parameter is ignored. URL, in any case, sets SourceUrl, which then becomes the
  // source name.
  options.SetParam("Other", "x");
  EXPECT_EQ(options.SourceUrl, "");
  options.SetParam("URL", "https://example.invalid/b.xlsx");
  EXPECT_EQ(options.SourceName(), "https://example.invalid/b.xlsx");
  std::string value = "untouched";
  options.GetParam("nothing", value);
  EXPECT_EQ(value, "untouched");
  options.GetParam("DataFile", value);
  EXPECT_EQ(value, "/in/data.xlsx");

  TExcelSourceOptions same_url;
  same_url.SetParam("url", "https://example.invalid/b.xlsx");
  same_url.SetDataFile("/tmp/other.xlsx");
  EXPECT_TRUE(options.SameAs(same_url));  // the address decides, not the local copy
  TExcelSourceOptions n_to_1_a;
  TExcelSourceOptions n_to_1_b;
  // Two N-to-1 sets count as the same whatever their data files are.
  n_to_1_a.SetType = n_to_1_b.SetType = "SetTypeNTo1";
  n_to_1_a.SetDataFile("/a.xls");
  n_to_1_b.SetDataFile("/b.xls");
  EXPECT_TRUE(n_to_1_a.SameAs(n_to_1_b));
}

TEST(ExcelSourceOptions, SheetValuesRoundTripThroughASessionFile) {
  TempDir dir;
  struct Case {
    const char* sheet;
    const char* loaded;
  };
  const Case cases[] = {
      {"Sheet1", "Sheet1"}, {"'My Sheet'", "My Sheet"}, {"Data$", "Data$"}, {"ALL", "ALL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    TExcelSourceOptions saved;
    saved.SetSheet(c.sheet);
    saved.Header = true;
    {
      TMyIniFile ini(dir.File("s.xlf"));
      saved.SaveToFile(ini, "Load");
    }
    TExcelSourceOptions loaded;
    loaded.LoadFromFile(TMyIniFile(dir.File("s.xlf")), "Load");
    EXPECT_EQ(loaded.Sheet, c.loaded);
    EXPECT_TRUE(loaded.Header);
  }
  // In an older file, DataFile sets SourceFile, yet Header=true there leaves Header false.
  WriteFile(dir.File("old.xlf"), "[Load]\r\nDataFile=/in/old.xls\r\nHeader=true\r\n");
  TExcelSourceOptions old;
  old.LoadFromFile(TMyIniFile(dir.File("old.xlf")), "Load");
  EXPECT_EQ(old.SourceFile, "/in/old.xls");
  EXPECT_FALSE(old.Header);
  EXPECT_EQ(UnquoteSheet("'abc"), "abc");
  EXPECT_EQ(UnquoteSheet("''"), "");
}

// Keeps the lines a logger receives.
class LineRecorder : public TLogAppender {
 public:
  void Append(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

TEST(ExcelSourceOptions, CommandLineLoadFetchesTheWorkbookFromItsAddressFirst) {
  testing::LoopbackServer server;
  TempDir dir;
  LineRecorder recorder;
  // The recorder is attached by reference and removed at the end, while it still exists.
  GetLogger("cmdline").AddAppender(recorder);
  WriteFile(dir.File("s.xlf"), "[Load]\r\nSourceFile=" + dir.File("copy.xls") +
                                   "\r\nSourceUrl=" + server.Url("/ok") + "\r\n");
  TExcelSourceOptions options;
  options.LoadFromFile(TMyIniFile(dir.File("s.xlf")), "Load");
  // Loading with a SourceUrl downloads at once to SourceFile, logging the start, both addresses
  // and the end.
  EXPECT_EQ(testing::ReadFile(dir.File("copy.xls")), "hello");
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{
                                "[info]\tStart download", "[info]\tFrom " + server.Url("/ok"),
                                "[info]\tTo " + dir.File("copy.xls"), "[info]\tEnd download"}));
  options.SourceUrl = server.Url("/missing");
  try {
    // A failed download throws with a "Download exception: " prefix, and End download is still
    // logged.
    options.BeforePrepare();
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()).rfind("Download exception: ", 0), 0U);
  }
  EXPECT_EQ(recorder.lines.back(), "[info]\tEnd download");
  GetLogger("cmdline").RemoveAppender(recorder);
}

}  // namespace
}  // namespace vellutab
