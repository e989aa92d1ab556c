// The import wizards driven through their pages as a user would, without a display: the
// workbook, folder and target pages, every message they give, "Back" and "Next", and the session
// they build and reopen.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dac/access_file_creator.h"
#include "dac/uni_connection.h"
#include "dac/uni_query.h"
#include "database/destination/table_dest_options.h"
#include "database/factory/db_factories.h"
#include "excel/excel_source_options.h"
#include "excel/folder_choice_options.h"
#include "model/set_options.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"
#include "ui/logic/forms/convert_wizard.h"
#include "ui/logic/forms/user_messages.h"
#include "ui/test_database.h"
#include "xlsx_writer.h"

namespace vellutab {
namespace {

using workbook::Cell;

class WizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own database file inside its own temporary folder, so tests never share
    // tables.
    database_ = dir_.File("target.accdb");
    testing::MakeDatabase(database_,
                          {"create table Orders (Id long primary key, Customer text(50))",
                           "create table Other (Code text(10))"});
    // The wizards read their table lists from the target factory's dictionary, so the logon has to
    // succeed before any wizard is built; the assertion ends SetUp otherwise.
    ASSERT_TRUE(TargetDBFactory().GetLogon().LogonFromParams({"database=" + database_}));
    // Messages the pages would show to the user are collected in messages_ instead, so tests can
    // check them through LastMessage.
    SetMessageHandler([this](const std::string& text) { messages_.push_back(text); });
  }
  void TearDown() override {
    // The handler is cleared first because its lambda captures this, and messages_ is gone once
    // the fixture is destroyed.
    SetMessageHandler(nullptr);
    TargetDBFactory().GetLogon().Logoff();
  }

  // Writes a one-sheet xlsx whose first row is the header Id, Customer, followed by rows 1..rows;
  // for example, rows = 3 gives four rows, the last being 3, "Customer 3". The path returned is
  // inside dir_.
  std::string Workbook(const std::string& name, const std::string& sheet, int rows) {
    workbook::SheetRows data = {{Cell(std::string("Id")), Cell(std::string("Customer"))}};
    for (int i = 1; i <= rows; ++i) {
      data.push_back({Cell(double(i)), Cell("Customer " + std::to_string(i))});
    }
    const std::string path = dir_.File(name);
    workbook::WriteXlsx(path, {{sheet, data}});
    return path;
  }

  static TConvertTypeOptions Type(const char* name) {
    return TConvertTypeOptions::FromTypeName(name);
  }

  // Finds a control on the page's form by its object name; T has to be the control's actual type.
  template <class T>
  static T& Control(TWizardPage& page, const char* name) {
    return page.Form.Find<T>(name);
  }

  // These call the page's OnNext and OnBack handlers with the page itself, in place of pressing
  // the buttons.
  static void Next(TWizardPage& page) { page.OnNext(page); }
  static void Back(TWizardPage& page) { page.OnBack(page); }

  // Returns an empty string before any message arrives, so a test can compare without checking the
  // size first.
  std::string LastMessage() const { return messages_.empty() ? "" : messages_.back(); }

  testing::TempDir dir_;
  std::string database_;
  std::vector<std::string> messages_;
};

TEST_F(WizardTest, OneToOneLeadsFromTheWorkbookToTheSummary) {
  const std::string book = Workbook("orders.xlsx", "Orders", 12);
  T1To1Wizard wizard(Type("ExcelToTable"), TargetDBFactory().GetDictionary());
  wizard.Start();
  TWizardPage& source = wizard.SourcePage();
  ASSERT_EQ(wizard.VisiblePage(), &source);
  EXPECT_EQ(source.Caption(), "Source");
  // The first page of a wizard has no Back button.
  EXPECT_FALSE(source.BackVisible);

  // Next with no file chosen only gives a message.
  Next(source);
  EXPECT_EQ(LastMessage(), "Please select data file.");
  // A path to a file that does not exist is reported as soon as it is set, and Next after that
  // keeps the source page showing.
  Control<TPathComboControl>(source, "edtDataFile").SetText(dir_.File("nothing.xlsx"));
  EXPECT_EQ(LastMessage(), "Excel File: \"" + dir_.File("nothing.xlsx") + "\" not exists.");
  Next(source);
  EXPECT_EQ(wizard.VisiblePage(), &source);

  Control<TPathComboControl>(source, "edtDataFile").SetText(book);
  auto& sheets = Control<TComboControl>(source, "cbbSheet");
  // The sheet list starts with "All" ahead of the workbook's own sheets. With only one sheet, that
  // sheet is chosen.
  EXPECT_EQ(sheets.Items(), (std::vector<std::string>{"All", "Orders"}));
  EXPECT_EQ(sheets.Text(), "Orders");
  EXPECT_TRUE(Control<TCheckControl>(source, "chkHeader").Checked());
  // The count is of data rows only: 12 rows written, with the header excluded.
  EXPECT_EQ(Control<TLabelControl>(source, "lblRows").Caption(), "12 Rows");
  const auto& grid = Control<TGridControl>(source, "grdSheet");
  ASSERT_EQ(grid.RowCount(), 11u);  // the title row and ten rows at most
  // The grid has one more column than the sheet's two, so the sheet's data starts at column 1. For
  // example, Cell(0, 2) is the header "Customer", and grid row 10 holds data row 10, "Customer
  // 10".
  ASSERT_EQ(grid.ColCount(), 3u);
  EXPECT_EQ(grid.Cell(0, 2), "Customer");
  EXPECT_EQ(grid.Cell(10, 0), "10");
  EXPECT_EQ(grid.Cell(10, 2), "Customer 10");

  Next(source);
  TWizardPage& target = wizard.TargetPage();
  ASSERT_EQ(wizard.VisiblePage(), &target);
  // The sheet's name proposes the table.
  auto& table = Control<TComboControl>(target, "cbbDestTable");
  EXPECT_EQ(table.Items(), (std::vector<std::string>{"Orders", "Other"}));
  EXPECT_EQ(table.Text(), "Orders");
  EXPECT_FALSE(Control<TLabelControl>(target, "lblDestSchema").Visible());
  auto& load_type = Control<TComboControl>(target, "cbbLoadType");
  auto& key = Control<TComboControl>(target, "cbbUpdateKey");
  EXPECT_EQ(load_type.Text(), "Append");
  // The update key combo only appears once the load type is Upsert, and it lists the columns Id
  // and Customer.
  EXPECT_FALSE(key.Visible());
  load_type.SetItemIndex(load_type.IndexOf("Upsert"));
  EXPECT_TRUE(key.Visible());
  EXPECT_EQ(key.Items(), (std::vector<std::string>{"Id", "Customer"}));
  // Upsert without a key stops on the target page.
  Next(target);
  EXPECT_EQ(LastMessage(), "select update key");
  key.SetItemIndex(0);
  // After Back and Next again, the chosen key is still in place, since the next Next reaches the
  // summary.
  Back(target);
  EXPECT_EQ(wizard.VisiblePage(), &source);
  Next(source);
  Next(target);
  ASSERT_EQ(wizard.VisiblePage(), &wizard.SummaryPage());
  EXPECT_EQ(Control<TEditControl>(wizard.SummaryPage(), "memSummary").Text(),
            wizard.Session().Description());

  // The options are read through their concrete types; these casts match the ExcelToTable
  // conversion type used here.
  const auto& dest = static_cast<TTableDestOptions&>(*wizard.Session().DestSetOptions->DestOptions);
  EXPECT_EQ(dest.TableOptions.DestTable, "Orders");
  EXPECT_EQ(dest.TableOptions.LoadType, "Upsert");
  EXPECT_EQ(dest.TableOptions.UpdateKey, "Id");
  const auto& excel =
      static_cast<TExcelSourceOptions&>(*wizard.Session().SourceSetOptions->SourceOptions);
  EXPECT_EQ(excel.SourceFile, book);
  EXPECT_EQ(excel.Sheet, "Orders");
  EXPECT_TRUE(excel.Header);

  // Saved and opened again, the pages show what was chosen.
  const std::string session = dir_.File("orders.xlf");
  // The session is saved to a file and opened in a second wizard, which goes straight to the
  // summary page with every control refilled.
  wizard.Session().SaveToFile(session);
  T1To1Wizard reopened(Type("ExcelToTable"), TargetDBFactory().GetDictionary());
  reopened.OpenSession(session);
  EXPECT_EQ(reopened.VisiblePage(), &reopened.SummaryPage());
  EXPECT_EQ(Control<TPathComboControl>(reopened.SourcePage(), "edtDataFile").Text(), book);
  EXPECT_EQ(Control<TComboControl>(reopened.SourcePage(), "cbbSheet").Text(), "Orders");
  EXPECT_EQ(Control<TComboControl>(reopened.TargetPage(), "cbbDestTable").Text(), "Orders");
  EXPECT_EQ(Control<TComboControl>(reopened.TargetPage(), "cbbLoadType").Text(), "Upsert");
  EXPECT_EQ(Control<TComboControl>(reopened.TargetPage(), "cbbUpdateKey").Text(), "Id");
  // The key combo shows again because the restored load type is Upsert.
  EXPECT_TRUE(Control<TComboControl>(reopened.TargetPage(), "cbbUpdateKey").Visible());
}

TEST_F(WizardTest, TargetPageRefusesWhatCannotLoad) {
  // A sheet named "Nothing" matches no table, so no table is proposed (index -1) and Next refuses.
  const std::string book = Workbook("unknown.xlsx", "Nothing", 2);
  T1To1Wizard wizard(Type("ExcelToTable"), TargetDBFactory().GetDictionary());
  wizard.Start();
  Control<TPathComboControl>(wizard.SourcePage(), "edtDataFile").SetText(book);
  Next(wizard.SourcePage());
  TWizardPage& target = wizard.TargetPage();
  EXPECT_EQ(Control<TComboControl>(target, "cbbDestTable").ItemIndex(), -1);
  Next(target);
  EXPECT_EQ(LastMessage(), "select table name");
  EXPECT_EQ(wizard.VisiblePage(), &target);
}

TEST_F(WizardTest, StoredSheetNamesMatchWithOrWithoutDollar) {
  const std::string book = Workbook("dollar.xlsx", "Data", 1);
  T1To1Wizard wizard(Type("ExcelToTable"), TargetDBFactory().GetDictionary());
  // The wizard is never started here; the Excel view is driven directly through the source set's
  // controller.
  auto& view = static_cast<T1ItemSourceSetController&>(wizard.SourceSet()).Excel().ExcelView();
  view.OpenDataFile(book);
  auto& sheets = Control<TComboControl>(wizard.SourcePage(), "cbbSheet");
  // A stored name with a trailing "$" still selects the sheet "Data". An unknown name gives a
  // message and leaves no sheet selected.
  view.SelectSheet("Data$");
  EXPECT_EQ(sheets.Text(), "Data");
  view.SelectSheet("Missing");
  EXPECT_EQ(LastMessage(), "Sheet: \"Missing\" not exists.");
  EXPECT_EQ(sheets.ItemIndex(), -1);
}

TEST_F(WizardTest, NToOneListsTheFolderAndShowsItsFirstWorkbook) {
  const std::string folder = dir_.File("books");
  // "books" is the data folder and "moved" the move-to folder; both start out empty.
  std::filesystem::create_directory(folder);
  std::filesystem::create_directory(dir_.File("moved"));
  TNTo1Wizard wizard(Type("ExcelSetToTable"), TargetDBFactory().GetDictionary());
  wizard.Start();
  TWizardPage& page = wizard.FolderPage();
  ASSERT_EQ(wizard.VisiblePage(), &page);
  EXPECT_FALSE(page.BackVisible);
  EXPECT_EQ(Control<TComboControl>(page, "cbbFilter").Items(),
            (std::vector<std::string>{"*.xls", "*.xlsx", "*.xlsb", "*.xlsm", "*.*"}));

  Next(page);
  EXPECT_EQ(LastMessage(), "Please select data folder.");
  Control<TPathComboControl>(page, "edtDataFolder").SetText(folder);
  // Setting the folder shows a hint asking for a preview.
  EXPECT_TRUE(Control<THintControl>(page, "hintPreview").Showing());
  EXPECT_EQ(Control<THintControl>(page, "hintPreview").Text(),
            "Click \"Preview\" button to see the chanage");
  // While the folder is empty, Next refuses and names the chosen filter.
  Control<TComboControl>(page, "cbbFilter").SetText("*.xlsx");
  Next(page);
  EXPECT_EQ(LastMessage(), "No *.xlsx file in this folder.");
  EXPECT_EQ(wizard.VisiblePage(), &page);

  // b.xlsx is written before a.xlsx, yet the preview below names a.xlsx as the first file.
  Workbook("books/b.xlsx", "Orders", 3);
  Workbook("books/a.xlsx", "Orders", 2);
  struct MoveCase {
    std::string move_to;
    std::string message;
  };
  // Checking "Move Files" enables the move-to path. Next then refuses three values in turn: an
  // empty path, a folder that does not exist, and the data folder itself.
  Control<TCheckControl>(page, "chkMoveFiles").SetChecked(true);
  EXPECT_TRUE(Control<TPathComboControl>(page, "edtMoveToFolder").Enabled());
  for (const MoveCase& c :
       {MoveCase{"", "Please select Move To Folder."},
        MoveCase{dir_.File("nowhere"),
                 "The Move To Folder \"" + dir_.File("nowhere") + "\" not exists."},
        MoveCase{folder, "The Move To Folder can not same to Data Folder."}}) {
    Control<TPathComboControl>(page, "edtMoveToFolder").SetText(c.move_to);
    Next(page);
    EXPECT_EQ(LastMessage(), c.message);
    EXPECT_EQ(wizard.VisiblePage(), &page);
  }
  Control<TPathComboControl>(page, "edtMoveToFolder").SetText(dir_.File("moved"));
  // Preview fills the file count and the first file from the folder and the filter "*.xlsx".
  Control<TButtonControl>(page, "btnPreview").Click();
  EXPECT_EQ(Control<TLabelControl>(page, "lblFileCount").Caption(), "Files : 2");
  EXPECT_EQ(Control<TLabelControl>(page, "lblFirstFile").Caption(),
            "First File : " + folder + "/a.xlsx");

  Next(page);
  TWizardPage& first = wizard.FirstFilePage();
  ASSERT_EQ(wizard.VisiblePage(), &first);
  // The first file page shows the folder's first workbook in a disabled path box; its 2 rows are
  // those of a.xlsx.
  EXPECT_FALSE(Control<TPathComboControl>(first, "edtDataFile").Enabled());
  EXPECT_EQ(Control<TPathComboControl>(first, "edtDataFile").Text(), folder + "/a.xlsx");
  EXPECT_EQ(Control<TLabelControl>(first, "lblRows").Caption(), "2 Rows");
  Next(first);
  ASSERT_EQ(wizard.VisiblePage(), &wizard.TargetPage());
  // Back retraces the pages in reverse: target, then first file, then folder.
  Back(wizard.TargetPage());
  EXPECT_EQ(wizard.VisiblePage(), &first);
  Back(first);
  EXPECT_EQ(wizard.VisiblePage(), &page);

  const auto& choice = static_cast<TFolderChoiceOptions&>(
      *static_cast<TNItemSourceSetOptions&>(*wizard.Session().SourceSetOptions).SetChoice);
  EXPECT_EQ(choice.DataFolder, folder);
  EXPECT_EQ(choice.Filter, "*.xlsx");
  EXPECT_TRUE(choice.MoveFiles);
  EXPECT_EQ(choice.MoveToFolder, dir_.File("moved"));
  EXPECT_TRUE(wizard.Session().DestSetOptions->DestOptions->SharedDest);

  // Close marks the wizard finished and leaves no page visible.
  wizard.Close();
  EXPECT_TRUE(wizard.Finished());
  EXPECT_EQ(wizard.VisiblePage(), nullptr);
}

}  // namespace
}  // namespace vellutab

namespace vellutab {
namespace {

TEST(UrlPage, AddressesProposeTheirLocalFile) {
  const std::string folder = paths::AppDataDir("Vellutab");
  struct Case {
    std::string url;
    std::string type;
    std::string file;
  };
  for (const Case& c : {Case{"https://example.org/data/report.xls?x=1", "Excel", "report.xls"},
                        Case{"https://example.org/data/report.XLSX?x=1", "Excel", "report.xlsx"},
                        Case{"https://example.org/b.xlsb", "Excel", "b.xlsb"},
                        Case{"https://example.org/files/", "Excel", "a.xls"},
                        Case{"http://h/x.tar.gz", "Excel", "x.tar.xls"},
                        Case{"http://h/list.csv", "Txt", "list.txt"},
                        Case{"http://h/noext", "Excel", "noext.xls"}}) {
    // The proposed file lives in the app data folder. Its name is the last part of the URL path
    // with the query dropped and the extension lowercased. Excel keeps xls, xlsx and xlsb and
    // otherwise gets .xls, replacing only the last extension (x.tar.gz becomes x.tar.xls). A path
    // ending in "/" gives a.xls, and Txt gives .txt.
    EXPECT_EQ(ProposedLocalFile(c.url, c.type), folder + c.file) << c.url;
  }
}

TEST_F(WizardTest, UrlPageDownloadsBeforeTheSourcePage) {
  testing::LoopbackServer server;
  TConvertTypeOptions type = Type("ExcelToTable");
  // With the source stored at a URL, the wizard puts a Url page ahead of the source page, so the
  // source page then shows Back.
  type.SourceStoreType = "Url";
  T1To1Wizard wizard(type, TargetDBFactory().GetDictionary());
  wizard.Start();
  ASSERT_NE(wizard.UrlPage(), nullptr);
  TWizardPage& page = *wizard.UrlPage();
  ASSERT_EQ(wizard.VisiblePage(), &page);
  EXPECT_EQ(page.Caption(), "Url");
  EXPECT_FALSE(page.BackVisible);
  EXPECT_TRUE(wizard.SourcePage().BackVisible);

  Next(page);
  EXPECT_EQ(LastMessage(), "Please enter URL.");
  auto& url = Control<TEditControl>(page, "edtUrl");
  url.SetText(server.Url("/missing"));
  // Entering the URL fills "Save To" with the proposed local file: "/missing" becomes missing.xls
  // in the app data folder.
  const std::string local = Control<TEditControl>(page, "edtSaveToFileName").Text();
  EXPECT_EQ(local, paths::AppDataDir("Vellutab") + "missing.xls");
  // A lone space counts as no filename.
  Control<TEditControl>(page, "edtSaveToFileName").SetText(" ");
  Next(page);
  EXPECT_EQ(LastMessage(), "Please enter \"Save To\" filename.");
  const std::string file = dir_.File("fetched.xls");
  Control<TEditControl>(page, "edtSaveToFileName").SetText(file);
  // Next before any download refuses because the Save To file is not there yet.
  Next(page);
  EXPECT_EQ(LastMessage(), "File " + file + " not exists.");

  // A failed download leaves no file and the page where it is.
  EXPECT_THROW(Control<TButtonControl>(page, "btnSaveFile").Click(), Error);
  // After the thrown Error, the Save button is usable again and Stop is disabled.
  EXPECT_TRUE(Control<TButtonControl>(page, "btnSaveFile").Enabled());
  EXPECT_FALSE(Control<TButtonControl>(page, "btnStop").Enabled());
  EXPECT_FALSE(files::FileExists(file));

  url.SetText(server.Url("/ok"));
  Control<TEditControl>(page, "edtSaveToFileName").SetText(file);
  // The server's "/ok" answers "hello"; after the download, the file holds exactly that and the
  // bar is full.
  Control<TButtonControl>(page, "btnSaveFile").Click();
  EXPECT_EQ(testing::ReadFile(file), "hello");
  EXPECT_TRUE(Control<TProgressControl>(page, "pbDownload").Full());
  ASSERT_TRUE(wizard.Url()->CheckAndDownload());

  // Downloaded again from an address that fails now: the page says so and stays.
  url.SetText(server.Url("/gone"));
  Control<TEditControl>(page, "edtSaveToFileName").SetText(file);
  // The bar is emptied first, so only this download could fill it again.
  Control<TProgressControl>(page, "pbDownload").SetPosition(0);
  EXPECT_FALSE(wizard.Url()->CheckAndDownload());
  EXPECT_EQ(LastMessage(), "Download not complete, please try again.");
}

}  // namespace
}  // namespace vellutab
