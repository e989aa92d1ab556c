// Workbooks made by our own writers (the ones tools and other tests use) read back with the texts
// that went in, whichever of the two formats carries them.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "excel/native/workbook.h"
#include "platform/locale_settings.h"
#include "workbook_fixture.h"
#include "xls_writer.h"
#include "xlsx_writer.h"

namespace vellutab {
namespace {

TEST(WriterRoundTrip, MultiLineAndControlTextsReadTheSameFromXlsAndXlsx) {
  const std::vector<std::string> texts = {
      "line one\nline two",
      "windows\r\nline ends\r\n",
      "\rstarts and ends with CR\r",
      "tab\tand\x01\x1F controls",
      "_x000D_ written by hand",
      "_x005F_ and _x_ and _xABCD_",
      "under_score",
      "\xF0\x9F\x98\x80 and \xC3\xA9",
  };
  workbook::SheetRows rows;
  for (const std::string& text : texts)
    rows.push_back({text});
  const std::vector<workbook::Sheet> sheets = {{"Notes\r", rows}};

  const LocaleSettings& locale = *BuiltInLocale("en-US");
  for (const char* extension : {".xls", ".xlsx"}) {
    SCOPED_TRACE(extension);
    const testing_fixture::TempFileRemover file{
        testing_fixture::WriteTempFile(std::string("round_trip") + extension, {})};
    if (std::string(extension) == ".xls") {
      workbook::WriteXls(file.path, sheets);
    } else {
      workbook::WriteXlsx(file.path, sheets);
    }
    TNativeWorkbook book(locale);
    book.LoadFromFile(file.path);
    ASSERT_EQ(book.SheetCount(), 1u);
    EXPECT_EQ(book.Sheet(0).Name(), "Notes\r");
    for (std::size_t row = 0; row < texts.size(); ++row) {
      EXPECT_EQ(book.Sheet(0).CellPlainText(0, static_cast<std::uint32_t>(row)), texts[row]);
    }
  }
}

}  // namespace
}  // namespace vellutab
