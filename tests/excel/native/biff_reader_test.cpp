/*
 * Builds BIFF workbooks in memory with the fixture writers, wraps them in compound files, and
 * checks what TNativeExcelObject, TValuesExcelObject and TNativeWorkbook read back. The object
 * readers take 1-based (row, column), while a TNativeWorkbook sheet takes 0-based (column, row).
 * For example, Number(1, 0) in the writer is CellText(2, 1) on an object and CellPlainText(0, 1)
 * on a sheet. The cases cover the cell kinds, both date systems, BIFF2, BIFF4 and BIFF5 streams,
 * compound-file layouts, damaged files with their messages, and two RC4 protections built here
 * with nettle's MD5, SHA-1 and ARCFOUR.
 */
#include "excel/native/biff_reader.h"

#include <array>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nettle/arcfour.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>

#include "excel/native/biff_decrypt.h"
#include "excel/native/native_excel_object.h"
#include "excel/native/values_excel_object.h"
#include "platform/error.h"
#include "workbook_fixture.h"

namespace vellutab {
namespace {

using testing_fixture::BiffWriter;
using testing_fixture::Bytes;
using testing_fixture::CompoundFile;
using testing_fixture::PutU16;
using testing_fixture::SimpleWorkbook;
using testing_fixture::TempFileRemover;
using testing_fixture::WriteTempFile;

// Built on first use and then shared by all the tests.
const LocaleSettings& Us() {
  static const LocaleSettings locale = *BuiltInLocale("en-US");
  return locale;
}

// Returns the message text that follows the fixed prefix naming the file, or an empty string when
// Load does not throw, which then fails the caller's comparison.
std::string LoadError(const Bytes& file_bytes, const std::string& name = "bad.xls") {
  const std::string path = WriteTempFile(name, file_bytes);
  const TempFileRemover remover{path};
  TNativeExcelObject book(Us());
  try {
    book.Load(path);
  } catch (const Error& e) {
    const std::string prefix = "Can not read file \"" + path + "\" as Excel file: ";
    const std::string message = e.what();
    EXPECT_EQ(message.substr(0, prefix.size()), prefix);
    return message.substr(prefix.size());
  }
  return "";
}

// A workbook with one sheet of every cell kind, a chart sheet between two worksheets, an empty
// third worksheet holding only formatted blanks, shared strings split over CONTINUE and a date
// format.
Bytes RichWorkbook(bool date1904) {
  BiffWriter globals;
  globals.Bof(0x0005);
  if (date1904) globals.DateMode1904();
  // Xf entries take their indices in the order they are added: 0 uses format 0, 1 uses format 164
  // and 2 uses format 22, and the Number calls below pick them by their last argument.
  globals.Format(164, "yyyy-mm-dd")
      .Xf(0)
      .Xf(164)
      .Xf(22)
      .BoundSheet("Data")
      .BoundSheet("Chart", 2)
      .BoundSheet("Second")
      .BoundSheet("Empty")
      .Sst({"Order ID", "Amount", "a long shared string split across records", "tail"}, 2, 10)
      .Eof();
  BiffWriter data;
  // The low two RK bits mark an integer (2) that is divided by 100 (1), so 1200455 reads as
  // 12004.55. The chart BOF nested before the sheet's EOF keeps its Number(0, 0, 5) out of Data's
  // A1, which still holds "Order ID".
  data.Bof(0x0010)
      .LabelSst(0, 0, 0)
      .LabelSst(0, 1, 1)
      .LabelSst(0, 2, 2)
      .LabelSst(0, 3, 3)
      .Number(1, 0, 1234.5678)
      .Rk(1, 1, (static_cast<std::uint32_t>(1200455) << 2) | 2 | 1)  // 12004.55
      .MulRk(1, 2, {(7u << 2) | 2, (0x3FF00000u)})                   // 7 and 1.0
      .Number(2, 0, 43855, 1)
      .Number(2, 1, 43855.5, 2)
      .BoolErr(2, 2, 1, false)
      .BoolErr(2, 3, 0x07, true)
      .FormulaNumber(3, 0, 2.9999999999999996)
      .FormulaSpecial(3, 1, 0)
      .Record(0x04BC, Bytes(10, 0))  // SHRFMLA between a formula and its STRING
      .String("abc")
      .FormulaSpecial(3, 2, 1, 1)
      .FormulaSpecial(3, 3, 2, 0x2A)
      .FormulaSpecial(4, 0, 3)
      .LabelSst(4, 1, 99)  // past the table: ignored
      .Label(4, 2, "label text")
      .Blank(6, 7)
      .Bof(0x0020)  // an embedded chart: no sheet of its own
      .Number(0, 0, 5)
      .Eof()
      .Eof();
  BiffWriter chart;
  chart.Bof(0x0020).Eof();
  BiffWriter second;
  second.Bof(0x0010).Number(4, 2, 1).Eof();
  BiffWriter empty;
  empty.Bof(0x0010).Blank(0, 0, 1).Eof();
  // The globals come first, followed by the sheet streams in the order the sheets were bound.
  Bytes stream = globals.Data();
  for (const BiffWriter* part : {&data, &chart, &second, &empty}) {
    stream.insert(stream.end(), part->Data().begin(), part->Data().end());
  }
  return stream;
}

TEST(BiffReader, ReadsEveryCellKindOfAWorkbook) {
  const std::string path = WriteTempFile("rich.xls", CompoundFile(RichWorkbook(false)));
  const TempFileRemover remover{path};
  TNativeExcelObject book(Us());
  book.Load(path);
  // The chart sheet and the row-less Empty sheet are left out of the names, though Empty still has
  // a row count of 0.
  EXPECT_EQ(book.SheetNames(), (std::vector<std::string>{"Data", "Second"}));
  EXPECT_EQ(book.RowCounts().at("Empty"), 0);
  // Data has rows 1 to 5 and its formatted blank in row 7 adds none; Second's one cell in row 5
  // counts from row 1; so the total is 5 + 5.
  EXPECT_EQ(book.TotalRowCount(), 5 + 5);
  EXPECT_EQ(book.HeaderTexts().at("Data"),
            (std::vector<std::string>{"Order ID", "Amount",
                                      "a long shared string split across records", "tail"}));
  // Data starting at C5 still counts from row 1, with empty header texts.
  EXPECT_EQ(book.HeaderTexts().at("Second"), (std::vector<std::string>{"", "", ""}));

  book.SelectSheet(0);
  EXPECT_TRUE(book.FirstRowLooksLikeHeader());
  struct Case {
    int row;
    int col;
    const char* display;
    const char* plain;
  };
  // Display texts follow each cell's format: 43855 under yyyy-mm-dd shows as a date, format 22
  // adds the time, and the formula result 2.9999999999999996 shows as 3. Plain texts give the
  // serial number instead.
  const Case cases[] = {
      {2, 1, "1234.5678", "1234.5678"},
      {2, 2, "12004.55", "12004.55"},
      {2, 3, "7", "7"},
      {2, 4, "1", "1"},
      {3, 1, "2020-01-25", "43855"},
      {3, 2, "1/25/2020 12:00:00 PM", "43855.5"},
      {3, 3, "TRUE", "TRUE"},
      {3, 4, "#DIV/0!", "#DIV/0!"},
      {4, 1, "3", "3"},
      {4, 2, "abc", "abc"},
      {4, 3, "TRUE", "TRUE"},
      {4, 4, "#N/A", "#N/A"},
      {5, 1, "", ""},
      {5, 2, "", ""},
      {5, 3, "label text", "label text"},
      {7, 8, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    EXPECT_EQ(book.CellDisplayText(c.row, c.col), c.display);
    EXPECT_EQ(book.CellText(c.row, c.col), c.plain);
  }
  // Past the data, the display reader returns an int32 zero, not an empty value.
  EXPECT_EQ(book.CellVariant(2, 1), TCellVariant(1234.5678));
  EXPECT_EQ(book.CellVariant(3, 3), TCellVariant(true));
  EXPECT_EQ(book.CellVariant(9, 9), TCellVariant(std::int32_t{0}));
}

// The same workbook through the values reader: typed cells and their value texts, in both date
// systems (date-times count from 1899-12-30 either way).
TEST(BiffReader, GivesValuesThroughTheValuesReader) {
  for (const bool date1904 : {false, true}) {
    SCOPED_TRACE(date1904 ? "1904" : "1900");
    const std::string path = WriteTempFile("values.xls", CompoundFile(RichWorkbook(date1904)));
    const TempFileRemover remover{path};
    TValuesExcelObject book(Us());
    book.Load(path);
    book.SelectSheet(0);
    // In the 1904 system a stored serial counts 1462 days more from the shared base, so the stored
    // 43855 reads as serial 45317.
    const double shift = date1904 ? 1462 : 0;
    struct Case {
      int row;
      int col;
      std::string text;
      TCellVariant variant;
    };
    // The values reader writes booleans as "True" where the display reader gives "TRUE", and it
    // gives std::monostate for empty cells and for cells past the data.
    const Case cases[] = {
        {2, 1, "1234.5678", 1234.5678},
        {3, 1, date1904 ? "1/26/2024" : "1/25/2020", TCellDateTime{43855 + shift}},
        {3, 2, date1904 ? "1/26/2024 12:00:00 PM" : "1/25/2020 12:00:00 PM",
         TCellDateTime{43855.5 + shift}},
        {3, 3, "True", true},
        {3, 4, "#DIV/0!", TCellErrorValue{"#DIV/0!"}},
        {4, 1, "3", 2.9999999999999996},  // a formula result keeps its double
        {4, 2, "abc", std::string("abc")},
        {4, 3, "True", true},
        {4, 4, "#N/A", TCellErrorValue{"#N/A"}},
        {5, 3, "label text", std::string("label text")},
        {7, 8, "", std::monostate{}},
        {9, 9, "", std::monostate{}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
      EXPECT_EQ(book.CellText(c.row, c.col), c.text);
      EXPECT_EQ(book.CellVariant(c.row, c.col), c.variant);
    }
  }
}

// The values reader drops a later sheet of at most two rows that has no more columns than the
// first sheet (the display-text reader drops only sheets without rows).
TEST(BiffReader, TheValuesReaderDropsShortNarrowSheetsAfterTheFirst) {
  // A sheet of `rows` rows and `columns` columns of numbers.
  const auto numbers = [](int rows, int columns) {
    BiffWriter w;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c)
        w.Number(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(c), r + c);
    }
    return w.Data();
  };
  struct Case {
    int first_rows, first_columns, rows, columns;
    std::vector<std::string> values_lists;
  };
  const std::vector<std::string> both = {"First", "Second"};
  const std::vector<std::string> first = {"First"};
  // The values reader drops the 2x2, 1x1 and 0x0 second sheets but keeps those with 3 rows or 3
  // columns; when the first sheet has only one row, the 2x2 sheet is still dropped.
  const Case cases[] = {
      {5, 2, 2, 2, first}, {5, 2, 1, 1, first}, {5, 2, 0, 0, first},
      {5, 2, 3, 2, both},  {5, 2, 2, 3, both},  {1, 2, 2, 2, first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.columns) + " columns");
    const std::string path = WriteTempFile(
        "sheets.xls",
        CompoundFile(SimpleWorkbook({{"First", numbers(c.first_rows, c.first_columns)},
                                     {"Second", numbers(c.rows, c.columns)}})));
    const TempFileRemover remover{path};
    TValuesExcelObject values(Us());
    values.Load(path);
    EXPECT_EQ(values.SheetNames(), c.values_lists);
    TNativeExcelObject display(Us());
    display.Load(path);
    EXPECT_EQ(display.SheetNames(), c.rows == 0 ? first : both);
  }
}

// A label with formatting runs (RSTRING) reads as its text.
TEST(BiffReader, ReadsRichLabels) {
  Bytes body;
  // Three zero words for position and attributes, followed by the length 4 of the text.
  testing_fixture::PutU16(body, 0);
  testing_fixture::PutU16(body, 0);
  testing_fixture::PutU16(body, 0);
  testing_fixture::PutU16(body, 4);
  testing_fixture::PutString16(body, "rich");
  testing_fixture::PutU16(body, 1);  // one run: from character 2, font 1
  testing_fixture::PutU16(body, 2);
  testing_fixture::PutU16(body, 1);
  BiffWriter sheet;
  sheet.Record(0x00D6, body);
  TNativeWorkbook book(Us());
  book.LoadFromBytes(CompoundFile(SimpleWorkbook({{"S", sheet.Data()}})));
  // Only the text comes back; the run does not change the display text.
  EXPECT_EQ(book.Sheet(0).CellDisplayText(0, 0), "rich");
}

// Loading the same workbook again keeps what was read, unless the file changed in between.
TEST(BiffReader, LoadingAgainRereadsOnlyAChangedFile) {
  const std::string path = WriteTempFile("again.xls", CompoundFile(RichWorkbook(false)));
  const TempFileRemover remover{path};
  TNativeExcelObject book(Us());
  book.Load(path);
  book.SelectSheet(0);
  EXPECT_EQ(book.CellDisplayText(3, 1), "2020-01-25");
  // Loading the unchanged file a second time gives the same values.
  book.Load(path);
  book.SelectSheet(0);
  EXPECT_EQ(book.CellDisplayText(3, 1), "2020-01-25");
  const Bytes changed = CompoundFile(RichWorkbook(true));  // 1904 dates
  // Rewriting the file with the 1904 version changes it, so the next Load reads it again and the
  // same cell moves by 1462 days.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(changed.data()),
             static_cast<std::streamsize>(changed.size()));
  book.Load(path);
  book.SelectSheet(0);
  EXPECT_EQ(book.CellDisplayText(3, 1), "2024-01-26");
}

TEST(BiffReader, ReadsUnicodeTextsAndTextsSplitOverContinueRecords) {
  // A sheet name in UTF-16 ("Daten \u00FC\u4E2D").
  Bytes name;
  testing_fixture::PutU32(name, 0);
  name.push_back(0);
  name.push_back(0);
  // After four zero bytes of position and two zero bytes come the length 8 and the flag 1, which
  // marks 16-bit characters.
  name.push_back(8);
  name.push_back(1);
  for (const int unit : {0x44, 0x61, 0x74, 0x65, 0x6E, 0x20, 0x00FC, 0x4E2D})
    PutU16(name, static_cast<std::uint32_t>(unit));
  // A shared string with rich-text runs and a phonetic block, both cut by the CONTINUE boundary.
  Bytes sst;
  // Two strings in all and two unique ones; the first string has 3 characters.
  testing_fixture::PutU32(sst, 2);
  testing_fixture::PutU32(sst, 2);
  PutU16(sst, 3);
  sst.push_back(0x0C);                                    // compressed, runs, extension
  PutU16(sst, 2);                                         // two runs
  testing_fixture::PutU32(sst, 6);                        // six bytes of extension
  sst.insert(sst.end(), {'a', 'b', 'c', 0, 0, 1, 0, 2});  // text and 1.5 runs
  // The first record ends inside the second run, so the CONTINUE record starts directly with the
  // rest of that run, followed by the six extension bytes and the second string "ok".
  Bytes rest{0, 3, 0, 9, 9, 9, 9, 9, 9};                  // the other half run, the extension
  PutU16(rest, 2);
  testing_fixture::PutString16(rest, "ok");
  // A formula result longer than one record: STRING then CONTINUE, which restarts wide.
  const std::string long_text(9000, 'x');
  Bytes string_head;
  // The declared length covers all 9002 characters; the STRING record carries the first 8000 and
  // the CONTINUE record the rest.
  PutU16(string_head, static_cast<std::uint32_t>(long_text.size() + 2));
  testing_fixture::PutString16(string_head, long_text.substr(0, 8000));
  Bytes string_tail;
  testing_fixture::PutString16(string_tail, long_text.substr(8000) + "\xE9!", true);
  BiffWriter w;
  w.Bof(0x0005).Record(0x0085, name).Record(0x00FC, sst).Record(0x003C, rest).Eof();
  w.Bof(0x0010)
      .LabelSst(0, 0, 0)
      .LabelSst(0, 1, 1)
      .FormulaSpecial(1, 0, 0)
      .Record(0x0207, string_head)
      .Record(0x003C, string_tail)
      .Eof();
  TNativeWorkbook book(Us());
  book.LoadFromBytes(CompoundFile(w.Data()));
  ASSERT_EQ(book.SheetCount(), 1u);
  EXPECT_EQ(book.Sheet(0).Name(), "Daten \u00FC\u4E2D");
  EXPECT_EQ(book.Sheet(0).CellPlainText(0, 0), "abc");
  EXPECT_EQ(book.Sheet(0).CellPlainText(1, 0), "ok");
  EXPECT_EQ(book.Sheet(0).CellPlainText(0, 1), long_text + "\u00E9!");
}

TEST(BiffReader, DateMode1904ShiftsDates) {
  TNativeWorkbook book(Us());
  book.LoadFromBytes(CompoundFile(RichWorkbook(true)));
  // With 1904 dates the stored 43855 is displayed 1462 days later, while the plain text keeps the
  // stored serial.
  EXPECT_EQ(book.Sheet(0).CellDisplayText(0, 2), "2024-01-26");
  EXPECT_EQ(book.Sheet(0).CellPlainText(0, 2), "43855");
}

TEST(BiffReader, ReadsEveryCompoundFileLayout) {
  using testing_fixture::CfbLayout;
  for (const CfbLayout layout :
       {CfbLayout::kVersion3, CfbLayout::kVersion4, CfbLayout::kMiniStream, CfbLayout::kDifat}) {
    SCOPED_TRACE(static_cast<int>(layout));
    TNativeWorkbook book(Us());
    book.LoadFromBytes(CompoundFile(RichWorkbook(false), "Workbook", layout));
    // Three sheets remain and Second is at index 1, so the chart sheet is not among them.
    ASSERT_EQ(book.SheetCount(), 3u);
    EXPECT_EQ(book.Sheet(0).CellPlainText(3, 0), "tail");
    EXPECT_EQ(book.Sheet(1).CellPlainText(2, 4), "1");
  }
}

TEST(BiffReader, ReadsTheSameStreamOutsideACompoundFileAndUnderAnyExtension) {
  const Bytes plain = RichWorkbook(false);
  TNativeWorkbook book(Us());
  // The bare BIFF stream also loads without a compound file around it.
  book.LoadFromBytes(plain);
  EXPECT_EQ(book.SheetCount(), 3u);
  // The .xlsx extension does not stop the file from being read as BIFF.
  const std::string path = WriteTempFile("binary.xlsx", CompoundFile(plain));
  const TempFileRemover remover{path};
  book.LoadFromFile(path);
  EXPECT_EQ(book.Sheet(0).CellDisplayText(0, 1), "1234.5678");
}

TEST(BiffReader, ReadsBiff5Streams) {
  // BIFF5: the "Book" stream, 8-bit texts, BOF version 0x0500.
  BiffWriter w;
  Bytes sheet_name;
  // Four zero bytes of position, two zero bytes, the length 5, and then the 8-bit characters with
  // no flag byte.
  sheet_name.resize(4, 0);
  sheet_name.push_back(0);
  sheet_name.push_back(0);
  sheet_name.push_back(5);
  for (const char c : std::string("Caf\xE9s"))
    sheet_name.push_back(static_cast<std::uint8_t>(c));
  Bytes label;
  PutU16(label, 0);
  PutU16(label, 0);
  PutU16(label, 0);
  PutU16(label, 3);
  for (const char c : std::string("\xE0-z"))
    label.push_back(static_cast<std::uint8_t>(c));
  w.Bof(0x0005, 0x0500).Record(0x0085, sheet_name).Eof();
  w.Bof(0x0010, 0x0500).Record(0x0204, label).Number(0, 1, 2.5).Eof();
  TNativeWorkbook book(Us());
  book.LoadFromBytes(CompoundFile(w.Data(), "Book"));
  ASSERT_EQ(book.SheetCount(), 1u);
  EXPECT_EQ(book.Sheet(0).Name(), "Caf\u00E9s");
  EXPECT_EQ(book.Sheet(0).CellPlainText(0, 0), "\u00E0-z");
  // The 8-bit byte 0xE9 comes back as UTF-8 é, and the Number at row 0, column 1 is read at sheet
  // position (1, 0).
  EXPECT_EQ(book.Sheet(0).CellPlainText(1, 0), "2.5");
}

TEST(BiffReader, ReadsSingleSheetBiff2To4Files) {
  // BIFF4: BOF 0x0409, FORMAT records numbered in order, XF naming them, 0x02xx cell records.
  Bytes bof;
  PutU16(bof, 0);
  PutU16(bof, 0x0010);
  Bytes format;
  PutU16(format, 0);
  format.push_back(5);
  for (const char c : std::string("0.000"))
    format.push_back(static_cast<std::uint8_t>(c));
  // The single XF uses format 0, the first FORMAT record, so the number 2.5 with XF 0 shows as
  // 2.500.
  Bytes xf{0, 0};  // font, format 0
  Bytes number;
  PutU16(number, 1);
  PutU16(number, 1);
  PutU16(number, 0);
  testing_fixture::PutF64(number, 2.5);
  BiffWriter biff4;
  biff4.Record(0x0409, bof).Record(0x041E, format).Record(0x0443, xf).Record(0x0203, number).Eof();
  TNativeWorkbook book(Us());
  book.LoadFromBytes(biff4.Data());
  ASSERT_EQ(book.SheetCount(), 1u);
  // The file carries no sheet name, so its single sheet is called Sheet1.
  EXPECT_EQ(book.Sheet(0).Name(), "Sheet1");
  EXPECT_EQ(book.Sheet(0).CellDisplayText(1, 1), "2.500");

  // BIFF2: cells with three attribute bytes, the second naming the number format.
  Bytes integer;
  PutU16(integer, 0);
  PutU16(integer, 0);
  integer.insert(integer.end(), {0, 0, 0});
  PutU16(integer, 42);
  Bytes label;
  PutU16(label, 0);
  PutU16(label, 1);
  label.insert(label.end(), {0, 0, 0});
  // One length byte comes before the 8-bit text.
  label.push_back(2);
  label.insert(label.end(), {'h', 'i'});
  BiffWriter biff2;
  biff2.Record(0x0009, bof).Record(0x0002, integer).Record(0x0004, label).Eof();
  book.LoadFromBytes(biff2.Data());
  EXPECT_EQ(book.Sheet(0).CellDisplayText(0, 0), "42");
  EXPECT_EQ(book.Sheet(0).CellDisplayText(1, 0), "hi");

  BiffWriter workbook4;
  Bytes workbook_bof;
  PutU16(workbook_bof, 0);
  PutU16(workbook_bof, 0x0100);
  workbook4.Record(0x0409, workbook_bof).Eof();
  // A BIFF4 BOF of the workbook type is refused rather than read as a single sheet.
  EXPECT_THROW(book.LoadFromBytes(workbook4.Data()), Error);
}

Bytes WithFatCycle() {
  Bytes file = CompoundFile(SimpleWorkbook({{"S", {}}}));
  // FAT entry of the stream's first sector (2) points back to itself.
  const std::size_t fat = 512;
  // With the FAT taken to start at byte 512 and four bytes per entry, entry 2 sits at byte 520.
  file[fat + 4 * 2] = 2;
  file[fat + 4 * 2 + 1] = 0;
  file[fat + 4 * 2 + 2] = 0;
  file[fat + 4 * 2 + 3] = 0;
  return file;
}

Bytes WithHugeStreamSize() {
  Bytes file = CompoundFile(SimpleWorkbook({{"S", {}}}));
  // The directory entry 128 bytes into the sector at 1024 has its stream size field 120 bytes
  // further on.
  const std::size_t size_field = 512 * 2 + 128 + 120;
  // Setting the size's high byte to 0x7F makes it at least 0x7F000000, more than two billion
  // bytes.
  file[size_field + 3] = 0x7F;
  return file;
}

Bytes RecordPastTheEnd() {
  Bytes stream = SimpleWorkbook({{"S", {}}});
  BiffWriter broken;
  broken.Record(0x0203, Bytes(14, 0));
  Bytes tail = broken.Data();
  tail[2] = 0xFF;  // declared length 0x00FF, only 14 bytes present
  tail[3] = 0x00;
  // The broken record goes in before the last four bytes, which the resize then drops, so the
  // stream ends inside the broken record.
  stream.insert(stream.end() - 4, tail.begin(), tail.end());
  stream.resize(stream.size() - 4);
  return CompoundFile(stream);
}

Bytes SheetOfType(std::uint16_t type) {
  BiffWriter w;
  // A one-sheet globals part followed by a sheet BOF of the given type.
  w.Bof(0x0005).BoundSheet("M").Eof().Bof(type).Eof();
  return CompoundFile(w.Data());
}

Bytes BadRecordId() {
  BiffWriter w;
  w.Bof(0x0005).Record(0x8001, {}).Eof();
  return CompoundFile(w.Data());
}

Bytes LargeGlobalsBof() {
  BiffWriter w;
  Bytes bof;
  PutU16(bof, 0x0600);
  PutU16(bof, 0x0005);
  // The BOF body is padded out to 300 bytes.
  bof.resize(300, 0);
  w.Record(0x0809, bof).Eof();
  return CompoundFile(w.Data());
}

TEST(BiffReader, DamagedFilesFailWithTheirMessages) {
  const Bytes good = CompoundFile(SimpleWorkbook({{"S", {}}}));
  struct Case {
    const char* name;
    Bytes file;
    std::string message;
  };
  // Each message is the text after the file-name prefix. Parse errors give the record number, its
  // id and its offset, and a carriage return separates these from the reason.
  const Case cases[] = {
      {"truncated header", Bytes(good.begin(), good.begin() + 300),
       "Damaged compound file: header too short"},
      {"truncated sectors", Bytes(good.begin(), good.begin() + 1024),
       "Damaged compound file: sector chain leaves the file"},
      // Found by fuzzing: a directory sector cut short by the end of the file.
      {"file ends inside the directory", Bytes(good.begin(), good.begin() + 1024 + 200),
       "The file is not an Excel workbook"},
      {"FAT cycle", WithFatCycle(), "Damaged compound file: sector chain has a cycle"},
      {"huge stream size", WithHugeStreamSize(),
       "Damaged compound file: stream larger than the file"},
      {"record past the stream", RecordPastTheEnd(),
       "Error on reading record # 5, 0203 Offs: 00000039\rRecord length past the end of the "
       "stream"},
      {"no workbook stream", CompoundFile(SimpleWorkbook({{"S", {}}}), "Other"),
       "The file is not an Excel workbook"},
      {"not a workbook at all", Bytes{'h', 'e', 'l', 'l', 'o'},
       "The file is not an Excel workbook"},
      {"module sheet", SheetOfType(0x0006),
       "Error on reading record # 4, 0809 Offs: 00000025\rInvalid sheet type in file"},
      {"macro sheet", SheetOfType(0x0040),
       "Error on reading record # 4, 0809 Offs: 00000025\rInvalid sheet type in file"},
      {"BIFF4 workbook", SheetOfType(0x0100),
       "Error on reading record # 4, 0809 Offs: 00000025\rBIFF4 Workbook unhandled"},
      {"large BOF", LargeGlobalsBof(),
       "Error on reading record # 1, 0809 Offs: 00000000\rInvalid BOF size"},
      {"record id", BadRecordId(), "Bad record in file"},
      // A password-protected .xlsx or .xlsb file: the encrypted package in a compound file.
      {"encrypted package", CompoundFile(Bytes(64, 4), "EncryptionInfo"),
       "The workbook is encrypted with a password; save it without one to load it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadError(c.file), c.message);
  }
}

TEST(BiffReader, AnXmlPackageNamedXlsIsReadAsBinaryAndFails) {
  // The first bytes of a ZIP package: the .xls name makes the loader read it as BIFF, and it fails
  // as not a workbook.
  const Bytes zip{0x50, 0x4B, 0x03, 0x04, 0, 0, 0, 0};
  EXPECT_EQ(LoadError(zip, "package.xls"), "The file is not an Excel workbook");
}

// RC4 protection, made here the way Excel makes it.
Bytes Rc4Filepass(const char* password) {
  const std::array<std::uint8_t, 16> salt{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::array<std::uint8_t, 32> verifier{};
  for (std::size_t i = 0; i < 16; ++i)
    verifier[i] = static_cast<std::uint8_t>(100 + i);
  // The verifier is 16 bytes followed by their MD5; both are encrypted together below.
  md5_ctx md5;
  md5_init(&md5);
  md5_update(&md5, 16, verifier.data());
  md5_digest(&md5, 16, verifier.data() + 16);

  std::vector<std::uint8_t> utf16;
  // Appending a zero after each byte gives UTF-16LE for an ASCII password.
  for (const char* p = password; *p; ++p)
    utf16.insert(utf16.end(), {static_cast<std::uint8_t>(*p), 0});
  std::uint8_t h0[16];
  md5_init(&md5);
  md5_update(&md5, utf16.size(), utf16.data());
  md5_digest(&md5, 16, h0);
  std::vector<std::uint8_t> buffer;
  // Sixteen copies of the first five hash bytes plus the 16-byte salt, 336 bytes in all, are
  // hashed into h1.
  for (int i = 0; i < 16; ++i) {
    buffer.insert(buffer.end(), h0, h0 + 5);
    buffer.insert(buffer.end(), salt.begin(), salt.end());
  }
  std::uint8_t h1[16];
  md5_init(&md5);
  md5_update(&md5, buffer.size(), buffer.data());
  md5_digest(&md5, 16, h1);
  // The key for block 0 hashes the first five bytes of h1 together with the block number, written
  // as four zero bytes.
  const std::uint8_t block0[9] = {h1[0], h1[1], h1[2], h1[3], h1[4], 0, 0, 0, 0};
  std::uint8_t key[16];
  md5_init(&md5);
  md5_update(&md5, 9, block0);
  md5_digest(&md5, 16, key);
  arcfour_ctx rc4;
  arcfour_set_key(&rc4, 16, key);
  // One cipher pass covers the verifier and its hash, so the two share one keystream.
  arcfour_crypt(&rc4, 32, verifier.data(), verifier.data());

  Bytes filepass;
  // Three words of 1 open the record, followed by the salt and the 32 encrypted bytes.
  PutU16(filepass, 1);
  PutU16(filepass, 1);
  PutU16(filepass, 1);
  filepass.insert(filepass.end(), salt.begin(), salt.end());
  filepass.insert(filepass.end(), verifier.begin(), verifier.end());
  return filepass;
}

// The same with the CryptoAPI key derivation (SHA-1, 128-bit keys).
Bytes CryptoApiFilepass(const char* password) {
  const std::array<std::uint8_t, 16> salt{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  std::array<std::uint8_t, 36> verifier{};
  for (std::size_t i = 0; i < 16; ++i)
    verifier[i] = static_cast<std::uint8_t>(50 + i);
  sha1_ctx sha;
  sha1_init(&sha);
  sha1_update(&sha, 16, verifier.data());
  sha1_digest(&sha, 20, verifier.data() + 16);
  std::vector<std::uint8_t> utf16;
  for (const char* p = password; *p; ++p) {
    utf16.insert(utf16.end(), {static_cast<std::uint8_t>(*p), 0});
  }
  std::uint8_t h0[20];
  sha1_init(&sha);
  // h0 hashes the salt followed by the password.
  sha1_update(&sha, salt.size(), salt.data());
  sha1_update(&sha, utf16.size(), utf16.data());
  sha1_digest(&sha, 20, h0);
  const std::uint8_t zero[4] = {0, 0, 0, 0};
  std::uint8_t key[20];
  sha1_init(&sha);
  sha1_update(&sha, 20, h0);
  sha1_update(&sha, 4, zero);
  sha1_digest(&sha, 20, key);
  arcfour_ctx rc4;
  // Only the first 16 of the 20 SHA-1 bytes make up the 128-bit key.
  arcfour_set_key(&rc4, 16, key);
  arcfour_crypt(&rc4, verifier.size(), verifier.data(), verifier.data());

  Bytes header;
  testing_fixture::PutU32(header, 0x24);    // flags
  testing_fixture::PutU32(header, 0);       // extra size
  testing_fixture::PutU32(header, 0x6801);  // RC4
  testing_fixture::PutU32(header, 0x8004);  // SHA-1
  testing_fixture::PutU32(header, 128);     // key bits
  testing_fixture::PutU32(header, 1);
  testing_fixture::PutU32(header, 0);
  testing_fixture::PutU32(header, 0);
  PutU16(header, 0);  // empty provider name
  Bytes filepass;
  PutU16(filepass, 1);
  // Here the words are 1, 4 and 2, and the header's flags are repeated before its size.
  PutU16(filepass, 4);
  PutU16(filepass, 2);
  testing_fixture::PutU32(filepass, 0x24);
  testing_fixture::PutU32(filepass, static_cast<std::uint32_t>(header.size()));
  filepass.insert(filepass.end(), header.begin(), header.end());
  testing_fixture::PutU32(filepass, 16);
  filepass.insert(filepass.end(), salt.begin(), salt.end());
  // The encrypted verifier follows the salt, and the encrypted 20-byte hash follows its size.
  filepass.insert(filepass.end(), verifier.begin(), verifier.begin() + 16);
  testing_fixture::PutU32(filepass, 20);
  filepass.insert(filepass.end(), verifier.begin() + 16, verifier.end());
  return filepass;
}

Bytes EncryptedWorkbook(const char* password, bool crypto_api = false) {
  const Bytes filepass = crypto_api ? CryptoApiFilepass(password) : Rc4Filepass(password);
  BiffWriter globals;
  globals.Bof(0x0005).Record(0x002F, filepass);
  // Encryption starts right after the FILEPASS record, which itself stays readable.
  const std::size_t start = globals.Data().size();
  BiffWriter cells;
  for (std::uint16_t r = 0; r < 200; ++r)
    cells.Number(r, 0, r + 0.25);  // spans several blocks
  Bytes stream = globals.Data();
  const Bytes rest = SimpleWorkbook({{"Secret", cells.Data()}});
  stream.insert(stream.end(), rest.begin() + 20, rest.end());  // drop the second globals BOF
  // The cipher is its own inverse: applying it with the default password encrypts. Other
  // passwords fail at the verifier, before any record is read.
  if (std::string(password) == kDefaultWorkbookPassword) DecryptBiffStream(filepass, stream, start);
  return CompoundFile(stream);
}

TEST(BiffDecrypt, ReadsWorkbooksProtectedWithTheDefaultPassword) {
  for (const bool crypto_api : {false, true}) {
    SCOPED_TRACE(crypto_api);
    TNativeWorkbook book(Us());
    book.LoadFromBytes(EncryptedWorkbook(kDefaultWorkbookPassword, crypto_api));
    ASSERT_EQ(book.SheetCount(), 1u);
    EXPECT_EQ(book.Sheet(0).Name(), "Secret");
    // Sheet position (0, 199) is the last row written, holding 199 + 0.25.
    EXPECT_EQ(book.Sheet(0).CellPlainText(0, 199), "199.25");
  }
}

TEST(BiffDecrypt, ReportsOtherPasswordsAndKinds) {
  for (const bool crypto_api : {false, true}) {
    // A wrong password is reported at the FILEPASS record, record 2 at offset 0x14.
    EXPECT_EQ(LoadError(EncryptedWorkbook("secret", crypto_api)),
              "Error on reading record # 2, 002F Offs: 00000014\rEFile is encrypted, password is "
              "missing.");
  }
  BiffWriter xor_protected;
  // A FILEPASS whose first word is 0 rather than 1 is refused as an unknown kind of encryption.
  xor_protected.Bof(0x0005).Record(0x002F, {0, 0, 1, 2, 3, 4}).Eof();
  EXPECT_EQ(LoadError(CompoundFile(xor_protected.Data())),
            "Error on reading record # 2, 002F Offs: 00000014\rEUnknown type of encryption");
}

}  // namespace
}  // namespace vellutab
