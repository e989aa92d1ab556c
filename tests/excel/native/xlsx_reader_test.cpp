/*
 * Tests reading XLSX and XLSB packages: each test builds a package as a map from part name to part
 * content, zips it into a temporary file with libzip, loads it through TNativeWorkbook or
 * TValuesExcelObject and compares the display texts, values or error messages that come back.
 * Package and BinaryPackage give a working baseline that tests change part by part, and WriteZip
 * plus Load turn it into a loaded book. Other tests call ReadWorksheetPart directly on an
 * in-memory or trickling source with a cell budget, so the worksheet reader is checked apart from
 * the package code.
 */
#include "excel/native/xlsx_reader.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include "excel/native/opc_package.h"
#include "excel/native/values_excel_object.h"
#include "excel/native/xlsx_parts.h"
#include "platform/error.h"
#include "platform/files.h"
#include "support/zip_bytes.h"
#include "workbook_fixture.h"

namespace vellutab {
namespace {

using testing_fixture::TempFileRemover;
using testing_fixture::WriteTempFile;

// Built once on first use and kept for the whole run, so books built with Us() can hold a
// reference to it.
const LocaleSettings& Us() {
  static const LocaleSettings locale = *BuiltInLocale("en-US");
  return locale;
}

// The reader matches elements by this namespace URI, not by prefix; UnderstandsAnyNamespacePrefix
// binds it to other prefixes.
constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Ends in a slash so that Relationship can append the bare kind, such as "styles" or "worksheet".
constexpr const char* kRelType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

using Parts = std::map<std::string, std::string>;

// Builds one Relationship element whose Type is kRelType plus `kind`; for example ("rId2",
// "styles", "styles.xml") gives a Type ending in "/relationships/styles" and a target resolved
// from the folder of the part that owns the .rels file.
std::string Relationship(const std::string& id, const std::string& kind,
                         const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kRelType + kind + "\" Target=\"" + target +
         "\"/>";
}

// Wraps Relationship elements in the package relationships root so the result can stand as a whole
// .rels part.
std::string Relationships(const std::string& body) {
  return "<?xml version=\"1.0\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         body + "</Relationships>";
}

// The dimension always says A1, whatever the rows hold, so every test that reads cells past A1
// also shows that the reader goes by the cells and not by this element.
std::string Sheet(const std::string& rows) {
  return std::string("<worksheet xmlns=\"") + kMainNs + "\"><dimension ref=\"A1\"/><sheetData>" +
         rows + "</sheetData></worksheet>";
}

// A package with one worksheet holding `rows`, shared strings "first", "second" and a rich entry,
// and cell formats 0 (General), 1 (id 14) and 2 (yyyy-mm-dd).
Parts Package(const std::string& rows) {
  Parts parts;
  parts["[Content_Types].xml"] =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
  // The package-level relationship is how the loader finds the workbook part; ReportsPackageFaults
  // removes or doubles it.
  parts["_rels/.rels"] = Relationships(Relationship("rId1", "officeDocument", "xl/workbook.xml"));
  // The shared strings target is absolute ("/xl/...") while the other two are relative to xl/, so
  // both ways of resolving a target are used on every load.
  parts["xl/_rels/workbook.xml.rels"] =
      Relationships(Relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                    Relationship("rId2", "styles", "styles.xml") +
                    Relationship("rId3", "sharedStrings", "/xl/sharedStrings.xml"));
  parts["xl/workbook.xml"] = std::string("<workbook xmlns=\"") + kMainNs + "\" xmlns:r=\"" +
                             kRelNs + "\"><sheets><sheet name=\"Data\" sheetId=\"1\" " +
                             "r:id=\"rId1\"/></sheets></workbook>";
  // Only the cellXfs list is indexed by a cell's s attribute: s="1" reaches numFmtId 14 and s="2"
  // the custom yyyy-mm-dd format 164; the backslashes keep the hyphens literal in the format code.
  parts["xl/styles.xml"] =
      std::string("<styleSheet xmlns=\"") + kMainNs +
      "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/></numFmts>"
      "<cellStyleXfs><xf numFmtId=\"164\"/></cellStyleXfs>"
      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs>"
      "</styleSheet>";
  // The third entry is two runs, "ri" and "ch", plus a phonetic run; cells pointing at index 2
  // must show "rich", so the runs are joined and the phonetic text is dropped.
  parts["xl/sharedStrings.xml"] =
      std::string("<sst xmlns=\"") + kMainNs +
      "\" uniqueCount=\"3\"><si><t>first</t></si><si><t xml:space=\"preserve\">second</t></si>"
      "<si><r><t>ri</t></r><r><rPr><b/></rPr><t>ch</t></r><rPh sb=\"0\" eb=\"1\"><t>PHON</t>"
      "</rPh></si></sst>";
  // Row XML from the caller goes into the only worksheet; tests that need another sheet or no
  // cells overwrite this part afterwards.
  parts["xl/worksheets/sheet1.xml"] = Sheet(rows);
  return parts;
}

// The package as a ZIP file; the parts named in `stored` are kept uncompressed.
std::string WriteZip(const Parts& parts, const std::set<std::string>& stored = {}) {
  // An empty temp file is written first only to obtain a unique path; ZIP_TRUNCATE then replaces
  // it with the archive. The caller owns the file and must remove it, which the tests do through
  // TempFileRemover.
  const std::string path = WriteTempFile("package.xlsx", {});
  int error = 0;
  // ASSERT_* cannot be used in a function that returns a value, so failures here are only recorded
  // and the function goes on.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  EXPECT_NE(archive, nullptr);
  for (const auto& [name, content] : parts) {
    // With freep 0 libzip does not take ownership of the buffer and reads it only when the archive
    // is closed, so `parts` must stay alive until zip_close below.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    // Parts written with ZIP_CM_STORE keep their bytes as is inside the archive, which lets the
    // damage tests find and change plain text in the ZIP file.
    if (stored.contains(name)) zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
  }
  // zip_close is where the archive is actually written; a nonzero result means the file on disk is
  // not a usable package.
  EXPECT_EQ(zip_close(archive), 0);
  return path;
}

// Pairs a book built in the en-US locale with the text of the Error its load threw, so tests can
// check either outcome from one call.
struct Loaded {
  TNativeWorkbook book{Us()};
  std::string error;  // the load's message, empty when it succeeded
};

// The ZIP file is removed when `remover` goes out of scope at the end of this function, after
// LoadFromFile, so everything the tests inspect afterwards must already be held in memory by the
// book. Only Error is caught; any other exception ends the test.
std::unique_ptr<Loaded> Load(const Parts& parts) {
  auto loaded = std::make_unique<Loaded>();
  const TempFileRemover remover{WriteZip(parts)};
  try {
    loaded->book.LoadFromFile(remover.path);
  } catch (const Error& e) {
    loaded->error = e.what();
  }
  return loaded;
}

// Accepts only single-letter columns: "B2" gives column 1 ('B' - 'A') and row 1 (2 - 1), both
// zero-based, passed in (column, row) order.
std::string Display(const Loaded& loaded, const char* ref, std::size_t sheet = 0) {
  std::uint32_t column = static_cast<std::uint32_t>(ref[0] - 'A');
  const std::uint32_t row = static_cast<std::uint32_t>(std::stoul(ref + 1) - 1);
  return loaded.book.Sheet(sheet).CellDisplayText(column, row);
}

TEST(XlsxReader, ShowsEveryCellTypeAsExcelStoresIt) {
  // Each case is loaded as its own one-cell package, so one malformed cell cannot affect the next
  // case.
  struct Case {
    const char* cell;  // the c element at A1
    const char* display;
    const char* error;  // the load's message instead, when set
  };
  // Expectations worth noting: a shared-string index that is not a number reads as 0 and one past
  // the table leaves no cell; booleans accept 1, TRUE, t and true, and any other text is FALSE; an
  // unknown error text shows _ERROR_ERROR_ on a plain cell but fails the load when the cell has a
  // formula; date cells become serial days, so 2020-01-01 is 43831 and 06:00 is 0.25 (6 of 24
  // hours); 0.30000000000000004 shows as 0.3.
  const Case cases[] = {
      {"<c r=\"A1\" t=\"s\"><v>1</v></c>", "second", nullptr},
      {"<c r=\"A1\" t=\"s\"><v>x</v></c>", "first", nullptr},  // not a number: the first string
      {"<c r=\"A1\" t=\"s\"><v>2</v></c>", "rich", nullptr},   // runs joined, phonetics left out
      {"<c r=\"A1\" t=\"s\"><v>7</v></c>", "", nullptr},       // no such string: ignored
      {"<c r=\"A1\" t=\"inlineStr\"><is><t>in</t></is></c>", "in", nullptr},
      {"<c r=\"A1\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r><rPh><t>X</t></rPh></is></c>",
       "ab", nullptr},
      {"<c r=\"A1\" t=\"str\"><v>plain &amp; text</v></c>", "plain & text", nullptr},
      {"<c r=\"A1\" t=\"str\"><f>\"abc\"</f><v>abc</v></c>", "abc", nullptr},
      {"<c r=\"A1\" t=\"b\"><v>1</v></c>", "TRUE", nullptr},
      {"<c r=\"A1\" t=\"b\"><v>TRUE</v></c>", "TRUE", nullptr},
      {"<c r=\"A1\" t=\"b\"><v>t</v></c>", "TRUE", nullptr},
      {"<c r=\"A1\" t=\"b\"><v>yes</v></c>", "FALSE", nullptr},
      {"<c r=\"A1\" t=\"b\"><f>1=1</f><v>true</v></c>", "TRUE", nullptr},
      {"<c r=\"A1\" t=\"e\"><v>#N/A</v></c>", "#N/A", nullptr},
      {"<c r=\"A1\" t=\"e\"><v>#WHAT?</v></c>", "_ERROR_ERROR_", nullptr},
      {"<c r=\"A1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>", "#DIV/0!", nullptr},
      {"<c r=\"A1\" t=\"e\"><f>X()</f><v>#WHAT?</v></c>", nullptr, "Invalid error value"},
      // ISO 8601 date cells hold the day number their format then shows.
      {"<c r=\"A1\" t=\"d\"><v>2020-01-01</v></c>", "43831", nullptr},
      {"<c r=\"A1\" t=\"d\" s=\"2\"><v>2020-01-01T18:00:00Z</v></c>", "2020-01-01", nullptr},
      {"<c r=\"A1\" t=\"d\"><v>2020-01-01T06:00:00</v></c>", "43831.25", nullptr},
      {"<c r=\"A1\" t=\"d\"><v>06:00</v></c>", "0.25", nullptr},
      {"<c r=\"A1\" t=\"d\"><v>2019-02-29</v></c>", "", nullptr},  // no such day: no cell
      {"<c r=\"A1\" t=\"d\"><v>yesterday</v></c>", "", nullptr},
      {"<c r=\"A1\" t=\"d\"><f>NOW()</f><v>2020-01-01</v></c>", "43831", nullptr},
      // Formula results some writers keep as a shared string or an inline string.
      {"<c r=\"A1\" t=\"s\"><f>A2</f><v>0</v></c>", "first", nullptr},
      {"<c r=\"A1\" t=\"inlineStr\"><f>A2</f><is><t>x</t></is></c>", "x", nullptr},
      {"<c r=\"A1\"><v>0.30000000000000004</v></c>", "0.3", nullptr},
      {"<c r=\"A1\" t=\"n\"><v>1.5E-7</v></c>", "1.5E-7", nullptr},
      {"<c r=\"A1\"><v>abc</v></c>", "0", nullptr},
      {"<c r=\"A1\"><f>1+1</f><v>2</v></c>", "2", nullptr},
      {"<c r=\"A1\" s=\"2\"><v>43831</v></c>", "2020-01-01", nullptr},
      {"<c r=\"A1\" s=\"2\"/>", "", nullptr},  // formatted but empty
  };
  // SCOPED_TRACE adds the cell's XML to any failure message, so a failing case can be told apart
  // from the others.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    const auto loaded = Load(Package(std::string("<row r=\"1\">") + c.cell + "</row>"));
    // Cases that set an error compare only the load's message and skip the display check.
    if (c.error != nullptr) {
      EXPECT_EQ(loaded->error, c.error);
      continue;
    }
    // A failed ASSERT returns from the whole test body, so the remaining cases do not run once one
    // case fails to load.
    ASSERT_EQ(loaded->error, "");
    EXPECT_EQ(Display(*loaded, "A1"), c.display);
  }
}

// The values reader types each cell by its kind and number format and gives the value's text,
// not the display text: the same cells in two locales.
TEST(ValuesExcelObject, GivesEveryCellKindAsAValue) {
  // Each case is checked in two locales against the same cell, because number and date texts
  // differ between en-US and de-DE while the variant does not.
  struct Case {
    const char* cell;  // the c element at A2 (row 1 holds a header)
    const char* us;    // the text in en-US
    const char* de;    // the text in de-DE
    // The expected typed value: double, TCellDateTime holding the serial day, bool,
    // TCellErrorValue, std::string, or std::monostate for no value.
    TCellVariant variant;
  };
  using D = TCellDateTime;
  // The trailing comments name the format that each s index reaches in `styles` below. Texts are
  // the value's and not its formatted form: 0.7807 under a percent format is "0.7807", never
  // "78.07%". Date-formatted numbers become TCellDateTime with the serial unchanged, so 43831.75
  // reads as 1/1/2020 6:00:00 PM. Booleans read "True"/"False" in both locales, and an empty or
  // absent A2 gives empty text and monostate.
  const Case cases[] = {
      {"<c r=\"A2\" s=\"1\"><v>0.7807</v></c>", "0.7807", "0,7807", 0.7807},            // 0.00%
      {"<c r=\"A2\" s=\"2\"><v>1234.505</v></c>", "1234.505", "1234,505", 1234.505},    // #,##0.00
      {"<c r=\"A2\" s=\"3\"><v>12345678</v></c>", "12345678", "12345678", 12345678.0},  // 0.00E+00
      {"<c r=\"A2\" s=\"4\"><v>-19.99</v></c>", "-19.99", "-19,99", -19.99},            // currency
      {"<c r=\"A2\" s=\"10\"><v>0.75</v></c>", "0.75", "0,75", 0.75},                   // # ?/?
      {"<c r=\"A2\" s=\"11\"><v>42</v></c>", "42", "42", 42.0},                         // @
      {"<c r=\"A2\"><v>1E+20</v></c>", "1E20", "1E20", 1e20},
      {"<c r=\"A2\" s=\"5\"><v>43831</v></c>", "1/1/2020", "01.01.2020", D{43831}},   // m/d/yy
      {"<c r=\"A2\" s=\"6\"><v>43876</v></c>", "2/15/2020", "15.02.2020", D{43876}},  // [$-409]
      {"<c r=\"A2\" s=\"7\"><v>43862</v></c>", "2/1/2020", "01.02.2020", D{43862}},   // mmm-yy
      {"<c r=\"A2\" s=\"8\"><v>0.5</v></c>", "12/30/1899 12:00:00 PM", "30.12.1899 12:00:00",
       D{0.5}},  // h:mm:ss
      {"<c r=\"A2\" s=\"9\"><v>43831.75</v></c>", "1/1/2020 6:00:00 PM", "01.01.2020 18:00:00",
       D{43831.75}},
      {"<c r=\"A2\" t=\"d\" s=\"5\"><v>2020-03-15T00:00:00</v></c>", "3/15/2020", "15.03.2020",
       D{43905}},
      {"<c r=\"A2\" t=\"b\"><v>1</v></c>", "True", "True", true},
      {"<c r=\"A2\" t=\"b\"><f>1=2</f><v>0</v></c>", "False", "False", false},
      {"<c r=\"A2\" t=\"e\"><v>#N/A</v></c>", "#N/A", "#N/A", TCellErrorValue{"#N/A"}},
      {"<c r=\"A2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>", "#DIV/0!", "#DIV/0!",
       TCellErrorValue{"#DIV/0!"}},
      {"<c r=\"A2\" s=\"1\"/>", "", "", std::monostate{}},
      {"<c r=\"B2\"><v>1</v></c>", "", "", std::monostate{}},  // A2 absent
      {"<c r=\"A2\" t=\"s\"><v>2</v></c>", "rich", "rich", std::string("rich")},
      {"<c r=\"A2\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c>", "inline",
       "inline", std::string("inline")},
      {"<c r=\"A2\" s=\"1\"><f>A1*2</f><v>0.25</v></c>", "0.25", "0,25", 0.25},
      {"<c r=\"A2\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>", "ab", "ab", std::string("ab")},
      {"<c r=\"A2\" t=\"s\"><f>A1</f><v>1</v></c>", "second", "second", std::string("second")},
      {"<c r=\"A2\" t=\"inlineStr\"><f>A1</f><is><t>x</t></is></c>", "x", "x", std::string("x")},
  };
  // Declared outside the loop and rebuilt for each case, then given the shared stylesheet.
  Parts parts;
  // cellXfs is indexed by position: s="1" reaches numFmtId 10, s="4" the custom currency format
  // 164, s="5" id 14, s="6" the custom 165 with its locale tag, and s="11" id 49.
  const auto styles = std::string("<styleSheet xmlns=\"") + kMainNs +
                      "\"><numFmts count=\"3\"><numFmt numFmtId=\"164\" "
                      "formatCode=\"&quot;$&quot;#,##0.00\"/><numFmt numFmtId=\"165\" "
                      "formatCode=\"[$-409]d\\-mmm\\-yy;@\"/></numFmts><cellXfs>"
                      "<xf numFmtId=\"0\"/><xf numFmtId=\"10\"/><xf numFmtId=\"4\"/>"
                      "<xf numFmtId=\"11\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/>"
                      "<xf numFmtId=\"165\"/><xf numFmtId=\"17\"/><xf numFmtId=\"21\"/>"
                      "<xf numFmtId=\"22\"/><xf numFmtId=\"12\"/><xf numFmtId=\"49\"/>"
                      "</cellXfs></styleSheet>";
  const LocaleSettings us = *BuiltInLocale("en-US");
  const LocaleSettings de = *BuiltInLocale("de-DE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    // Row 1 holds an inline "Head" so every case also checks that the first row is taken as the
    // header.
    parts = Package(std::string("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Head</t></is>"
                                "</c></row><row r=\"2\">") +
                    c.cell + "</row>");
    parts["xl/styles.xml"] = styles;
    // One ZIP file per case, read by both locales before it is removed.
    const TempFileRemover remover{WriteZip(parts)};
    for (const auto& [locale, expected] :
         {std::pair<const LocaleSettings*, const char*>{&us, c.us}, {&de, c.de}}) {
      // A fresh reader per locale, so nothing formatted under one locale is carried over to the
      // other.
      TValuesExcelObject values(*locale);
      values.Load(remover.path);
      values.SelectSheet(0);
      // This reader takes (row, column), both one-based, so (2, 1) is A2, unlike TNativeSheet's
      // zero-based (column, row).
      EXPECT_EQ(values.CellText(2, 1), expected);
      EXPECT_EQ(values.CellDisplayText(2, 1), expected);
      EXPECT_EQ(values.CellVariant(2, 1), c.variant);
      // The header comes from row 1 whatever row 2 holds, including the cases where A2 is empty or
      // absent.
      EXPECT_EQ(values.CurrentHeader().front(), "Head");
    }
  }
}

// A load reads a sheet row after row; the rows ahead are then worked out on a second thread. The
// texts must be those of reading the cells one at a time in any order, before and after
// selecting the sheet again, whether the thread keeps ahead or not.
TEST(ValuesExcelObject, ReadsRowsInOrderAsInAnyOrder) {
  // Large enough that the background thread has rows to work ahead on while the first reader is
  // being read.
  constexpr int kRows = 3000;
  // The header row's only cell is shared string 0, "first".
  std::string rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
  for (int row = 2; row <= kRows; ++row) {
    const std::string r = std::to_string(row);
    // Column A holds row * 0.01 written by std::to_string with six decimals, such as "0.020000"
    // for row 2.
    rows +=
        "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + std::to_string(row * 0.01) + "</v></c>";
    // Every seventh row has no B cell, so the reader must give empty text there; otherwise B
    // cycles through shared strings 0, 1 and 2 by row % 3.
    if (row % 7 != 0)
      rows += "<c r=\"B" + r + "\" t=\"s\"><v>" + std::to_string(row % 3) + "</v></c>";
    // Column C is a date-formatted serial that moves by an hour a row: row 3 gives 40000 + 3/24 =
    // 40000.125.
    rows += "<c r=\"C" + r + "\" s=\"2\"><v>" + std::to_string(40000 + row / 24.0) + "</v></c>";
    rows += "</row>";
  }
  const TempFileRemover remover{WriteZip(Package(rows))};
  // Two readers of the same file: one is read forwards as a load would, the other backwards, so
  // the two orders can be compared.
  TValuesExcelObject in_order(Us());
  TValuesExcelObject backwards(Us());
  for (TValuesExcelObject* values : {&in_order, &backwards}) {
    values->Load(remover.path);
    values->SelectSheet(0);
  }
  // Four columns per row although only A to C are written, so column D checks that missing cells
  // read as empty throughout.
  std::vector<std::string> read(std::size_t{kRows} * 4);
  for (int row = 1; row <= kRows; ++row) {
    // As slow as a load, so that the rows ahead are ready when it gets there.
    if (row % 10 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    for (int column = 1; column <= 4; ++column)
      read[static_cast<std::size_t>((row - 1) * 4 + column - 1)] =
          in_order.CellDisplayTextView(row, column);
  }
  // Reading from the last row down never lets the second reader's worker keep ahead, so its texts
  // are those of reading cells on demand.
  for (int row = kRows; row >= 1; --row) {
    for (int column = 1; column <= 4; ++column) {
      ASSERT_EQ(read[static_cast<std::size_t>((row - 1) * 4 + column - 1)],
                backwards.CellDisplayTextView(row, column))
          << row << "," << column;
    }
  }
  // Index 2 * 4 + 2 is row 3, column 3; its serial 40000.125 is 0.125 of a day past midnight,
  // which is 3:00 AM.
  EXPECT_EQ(read[2 * 4 + 2], "7/6/2009 3:00:00 AM");  // row 3's date
  // Selecting the sheet again must restart reading without losing the texts already seen.
  in_order.SelectSheet(0);
  // The "0.020000" written for row 2 reads back as 0.02.
  EXPECT_EQ(in_order.CellDisplayTextView(2, 1), "0.02");
  // Row 3000 has a B cell because 3000 % 7 is 4, and it shows shared string 0 because 3000 % 3 is
  // 0.
  EXPECT_EQ(in_order.CellDisplayTextView(kRows, 2), "first");
}

// Excel's _xHHHH_ escapes, in every place a workbook carries text. Each case is written raw into
// the XML of each place and must read back as `text`.
TEST(XlsxReader, DecodesExcelsEscapesWhereverTextIsStored) {
  // `xml` is written raw into the XML of each place, so it must not hold characters that XML
  // itself would have to escape.
  struct Case {
    const char* xml;
    const char* text;
  };
  // A match needs exactly "_x", four hex digits in either case and "_"; anything shorter, longer,
  // non-hex or with a capital X is left untouched. Surrogates that do not form a pair and _x0000_
  // each become the replacement character, encoded in UTF-8 as EF BF BD. An escaped underscore
  // (_x005F_) yields the literal text that follows it, which is how a real "_x000D_" survives.
  const Case cases[] = {
      {"a_x000D_b", "a\rb"},
      {"a_x000D_\nb", "a\r\nb"},  // CR LF: the line feed is written as it is
      {"_x0009_tab", "\ttab"},
      {"_x0001__x001F_", "\x01\x1F"},
      {"_x000d_ _x00e9_ _x00E9_", "\r \xC3\xA9 \xC3\xA9"},  // hex digits of either case
      {"_x005F_x000D_", "_x000D_"},                         // a literal "_x000D_", protected
      {"_x005f_", "_"},
      {"__x000D__", "_\r_"},
      {"end_x000A_", "end\n"},
      {"_xD83D__xDE00_", "\xF0\x9F\x98\x80"},  // a surrogate pair written as two escapes
      {"_xD83D_x", "\xEF\xBF\xBDx"},           // a high surrogate alone
      {"_xD83D__x0041_",
       "\xEF\xBF\xBD"
       "A"},                        // followed by no low one
      {"_xDE00_", "\xEF\xBF\xBD"},  // a low surrogate alone
      {"_x0000_", "\xEF\xBF\xBD"},
      // only what looks similar: left as written
      {"_x00D_", "_x00D_"},
      {"_x0000D_", "_x0000D_"},
      {"_x000G_", "_x000G_"},
      {"_X000D_", "_X000D_"},
      {"_x000D", "_x000D"},
      {"x000D_", "x000D_"},
      {"a_b_x_", "a_b_x_"},
      {"plain", "plain"},
  };
  // Where the text goes: the shared string, a run of a rich one, an inline string and a run of a
  // rich one, a formula's cached text, a text value, the sheet's name.
  struct Place {
    // Shown in the scoped trace, so a failure names both the place and the case.
    const char* what;
    // Rewrites the baseline package so the text sits in this place.
    std::function<void(Parts&, const std::string&)> write;
    // Pulls the decoded text back out of the loaded book.
    std::function<std::string(const Loaded&)> read;
  };
  // Replaces the whole shared-string table with the one entry given and points A1 at index 0.
  const auto shared = [](Parts& parts, const std::string& si) {
    parts["xl/sharedStrings.xml"] = std::string("<sst xmlns=\"") + kMainNs + "\">" + si + "</sst>";
    parts["xl/worksheets/sheet1.xml"] =
        Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
  };
  // `c` is the rest of the cell's start tag plus its content; the lambda adds the opening "<c
  // r=\"A1\" " and the closing "</c>".
  const auto cell = [](Parts& parts, const std::string& c) {
    parts["xl/worksheets/sheet1.xml"] = Sheet("<row r=\"1\"><c r=\"A1\" " + c + "</c></row>");
  };
  // Used by places whose text is the whole of A1's display text.
  const auto a1 = [](const Loaded& loaded) { return Display(loaded, "A1"); };
  const Place places[] = {
      {"shared string",
       [&](Parts& p, const std::string& x) { shared(p, "<si><t>" + x + "</t></si>"); }, a1},
      {"rich shared string",
       [&](Parts& p, const std::string& x) {
         // The text sits in a bold run between two plain runs holding "[" and "]", so the reader
         // must decode inside a single run of a rich string.
         shared(p, "<si><r><t>[</t></r><r><rPr><b/></rPr><t>" + x + "</t></r><r><t>]</t></r></si>");
       },
       [](const Loaded& l) {
         const std::string text = Display(l, "A1");
         // Strips the two brackets; a text shorter than two characters means the runs were lost,
         // so it is returned in parentheses, which can never equal an expected text.
         return text.size() >= 2 ? text.substr(1, text.size() - 2) : "(" + text + ")";
       }},
      {"inline string",
       [&](Parts& p, const std::string& x) {
         cell(p, "t=\"inlineStr\"><is><t>" + x + "</t></is>");
       },
       a1},
      {"rich inline string",
       [&](Parts& p, const std::string& x) {
         // A second run holding "]" follows the tested run, so the text is decoded inside one run
         // of a rich inline string.
         cell(p, "t=\"inlineStr\"><is><r><t>" + x + "</t></r><r><t>]</t></r></is>");
       },
       [](const Loaded& l) {
         const std::string text = Display(l, "A1");
         // Drops the "]" added by the second run; an empty text gives "()", which no case expects.
         return text.empty() ? "()" : text.substr(0, text.size() - 1);
       }},
      {"formula text",
       [&](Parts& p, const std::string& x) { cell(p, "t=\"str\"><f>B1</f><v>" + x + "</v>"); }, a1},
      {"text value", [&](Parts& p, const std::string& x) { cell(p, "t=\"str\"><v>" + x + "</v>"); },
       a1},
      {"sheet name",
       [](Parts& p, const std::string& x) {
         // The baseline workbook part names its only sheet "Data"; that attribute is swapped for
         // the tested text.
         const std::string quoted = "name=\"Data\"";
         std::string& book = p["xl/workbook.xml"];
         book.replace(book.find(quoted), quoted.size(), "name=\"" + x + "\"");
       },
       [](const Loaded& l) { return l.book.Sheet(0).Name(); }},
  };
  // 7 places by 22 cases gives 154 separate loads.
  for (const Place& place : places) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(place.what) + ": " + c.xml);
      // The empty sheet is needed only by places that do not rewrite the worksheet part, such as
      // the sheet name.
      Parts parts = Package("");
      place.write(parts, c.xml);
      const auto loaded = Load(parts);
      ASSERT_EQ(loaded->error, "");
      EXPECT_EQ(place.read(*loaded), c.text);
    }
  }
  // Runs are decoded one by one: two of them never join into an escape.
  Parts parts = Package("");
  // "_x00" and "0D_" would form "_x000D_" if joined before decoding; each run is decoded on its
  // own, so the joined text keeps the literal characters.
  shared(parts, "<si><r><t>_x00</t></r><r><t>0D_</t></r></si>");
  const auto loaded = Load(parts);
  EXPECT_EQ(Display(*loaded, "A1"), "_x000D_");
}

TEST(XlsxReader, PlacesCellsWithoutReferencesAfterThePreviousOne) {
  // Traced: row 3 is index 2, so its first two unreferenced cells go to columns 0 and 1; E3 sets
  // column 4 and the next cell takes 5; the following row has no r, so it is the row after 3
  // (index 3); $B$9 reads as B9 despite the dollar signs. In the last row XFD1048576 is the last
  // cell a sheet can hold, while XFE1 is one column past it and A1048577 one row past it, so both
  // are dropped.
  const auto loaded = Load(Package(
      "<row r=\"3\"><c><v>1</v></c><c><v>2</v></c><c r=\"E3\"><v>5</v></c><c><v>6</v></c></row>"
      "<row><c><v>7</v></c></row><row r=\"9\" spans=\"1:2\"><c r=\"$B$9\"><v>8</v></c></row>"
      "<row><c r=\"XFD1048576\"><v>9</v></c><c r=\"XFE1\"><v>10</v></c>"
      "<c r=\"A1048577\"><v>11</v></c></row>"));
  ASSERT_EQ(loaded->error, "");
  const TNativeSheet& sheet = loaded->book.Sheet(0);
  std::vector<std::string> cells;
  // ForEach walks the store in row order and then column order, which the expected list follows.
  sheet.Cells().ForEach([&](const TCell& cell) {
    cells.push_back(std::to_string(cell.Column) + "," + std::to_string(cell.Row) + "=" +
                    sheet.CellDisplayText(cell.Column, cell.Row));
  });
  EXPECT_THAT(cells, ::testing::ElementsAre("0,2=1", "1,2=2", "4,2=5", "5,2=6", "0,3=7", "1,8=8",
                                            "16383,1048575=9"));
}

// A source handing out at most `step` bytes per read, so cells straddle the reader's buffer.
class TTricklingSource : public TXmlSource {
 public:
  // `step` must be at least 1, since a read of zero bytes would look like the end of the data.
  TTricklingSource(std::string_view data, std::size_t step) : data_(data), step_(step) {}
  std::size_t Read(char* buffer, std::size_t capacity) override {
    // Each read is capped at `step` bytes, so every token can be split across reads at any point.
    return whole_.Read(buffer, std::min(capacity, step_));
  }

 private:
  std::string_view data_;
  std::size_t step_;
  // Declared after data_ so that data_ is already set when whole_ is built from it; class members
  // are initialized in declaration order, whatever order the constructor's initializer list uses.
  TXmlMemorySource whole_{data_};
};

// Cells written plainly and cells that need the full XML rules, side by side, read whole and in
// pieces of every size: the same cells come out.
TEST(XlsxReader, ReadsTheSameCellsHoweverTheBytesArrive) {
  // Mixes forms only the general XML path accepts: single-quoted attributes, whitespace or a
  // newline before '>', a second r attribute (the first wins, so F1 stays at column 5), an entity,
  // CRLF in text (read as a plain line feed), an unknown cx element (no M1 cell), a row without r
  // and a row with an extra namespace declaration.
  const std::string xml = Sheet(
      "<row r=\"1\">\n  <c r=\"A1\"><v>1.25</v></c>\n  <c r='B1' t='s'><v>1</v></c>"
      "<c r=\"C1\" s=\"1\"><v>43831</v></c><c r=\"D1\" s=\"1\"/><c r=\"E1\"></c>"
      "<c r=\"F1\" r=\"Z9\" t=\"b\"><v>1</v></c><c r=\"G1\" t=\"str\"><v>a&amp;b</v></c>"
      "<c r=\"H1\" t=\"str\"><v>x\r\ny</v></c><c r=\"I1\" cm=\"1\"><v>-0.5</v></c>"
      "<c r=\"J1\" t=\"e\"><v>#N/A</v></c><c r=\"K1\"><f>1+1</f><v>2</v></c>"
      "<c r=\"L1\" t=\"s\" ><v>0</v></c><cx r=\"M1\"><v>5</v></cx><c r=\"N1\"\n><v>7</v></c>"
      "<c t=\"inlineStr\"><is><t>in</t></is></c><c><v>123456789012345678</v></c></row>"
      "<row r=\"3\"><c><v>0.333333333333333</v></c><c r=\"C3\" s=\"1\"><v>1e3</v></c></row>"
      "<row r=\"5\" spans=\"1:2\" x14ac:dyDescent=\"0.25\"><c><v>51</v></c></row>\n<row r='7'/>"
      "<row><c><v>81</v></c></row><row\tr=\"10\"><c><v>101</v></c></row >"
      "<row r=\"12\" xmlns:q=\"urn:q\"><c><v>121</v></c></row>");
  // Builds the book by hand so the worksheet reader runs alone: cell format 0 is General, 1 is id
  // 14, and shared strings 0 and 1 are "zero" and "one".
  const auto cells_of = [&xml](std::size_t step) {
    TNativeWorkbook book(Us());
    book.AddCellFormat(0);
    book.AddCellFormat(14);
    book.AddSharedString("zero");
    book.AddSharedString("one");
    TNativeSheet& sheet = book.AddSheet("S");
    // The largest budget there is, so no case here is cut short by the cell limit.
    std::uint64_t budget = kMaxWorkbookCells;
    TTricklingSource source(xml, step);
    ReadWorksheetPart(source, book, sheet, budget);
    std::vector<std::string> cells;
    sheet.Cells().ForEach([&](const TCell& cell) {
      cells.push_back(std::to_string(cell.Column) + "," + std::to_string(cell.Row) + "=" +
                      sheet.CellDisplayText(cell.Column, cell.Row));
    });
    return cells;
  };
  // A step as large as the XML delivers it in one read; this is the reference the piecewise reads
  // must match.
  const std::vector<std::string> whole = cells_of(xml.size());
  // Traced: 123456789012345678 is shown with 15 significant digits as 1.23456789012346E17;
  // 0.333333333333333 shows 12 decimals; 1e3 under format 14 is day 1000, 9/26/1902; the row after
  // r="7" is index 7 and the row written "row\tr" still reads its r.
  EXPECT_THAT(whole, ::testing::ElementsAre(
                         "0,0=1.25", "1,0=one", "2,0=1/1/2020", "3,0=", "4,0=", "5,0=TRUE",
                         "6,0=a&b", "7,0=x\ny", "8,0=-0.5", "9,0=#N/A", "10,0=2", "11,0=zero",
                         "13,0=7", "14,0=in", "15,0=1.23456789012346E17", "0,2=0.333333333333",
                         "2,2=9/26/1902", "0,4=51", "0,7=81", "0,9=101", "0,11=121"));
  // Every step from 1 to 63 bytes splits tags, attribute values and numbers at every offset below
  // the reader's look-ahead.
  for (std::size_t step = 1; step < 64; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(cells_of(step), whole);
  }
}

// Cells in the short form most files use and the same cells with one more attribute, which only
// the general XML path reads: both ways store the same cells.
TEST(XlsxReader, ReadsTheCommonCellFormAsTheGeneralPathDoes) {
  // Includes references, style indexes, types and numbers at or past their limits (row 0, row
  // 1048577, s values with leading zeros, empty or huge, lowercase column letters, shared indexes
  // that are negative, fractional or above 32 bits); whatever the outcome, the short form must
  // give exactly what the general path gives.
  const char* const cells[] = {
      "r=\"A1\"><v>5</v></c>",
      "r=\"ZZZ7\" s=\"1\"><v>43831.5</v></c>",
      "r=\"AAAA1\"><v>1</v></c>",
      "r=\"A0\"><v>1</v></c>",
      "r=\"B1048576\"><v>-2.25</v></c>",
      "r=\"B1048577\"><v>1</v></c>",
      "r=\"C2\" s=\"0001\"><v>2</v></c>",
      "r=\"C3\" s=\"\"><v>2</v></c>",
      "r=\"C4\" s=\"99999999999\"><v>2</v></c>",
      "r=\"D4\" t=\"\"><v>3</v></c>",
      "r=\"D5\" t=\"n\"><v>1e3</v></c>",
      "r=\"D6\" t=\"b\"><v>true</v></c>",
      "r=\"D7\" t=\"e\"><v>#REF!</v></c>",
      "r=\"D8\" t=\"str\"><v>text</v></c>",
      "r=\"D9\" t=\"s\"><v>1</v></c>",
      "r=\"D10\" t=\"s\"><v>9</v></c>",
      "r=\"D11\" t=\"inlineStr\"><is><t>in</t></is></c>",
      "r=\"F6\"/>",
      "r=\"F7\"></c>",
      "r=\"F8\" s=\"1\"/>",
      "r=\"b9\"><v>1</v></c>",
      "r=\"G10\" t=\"str\"><v>1&lt;2</v></c>",
      "r=\"H1\"><v>-0.5</v></c>",
      "r=\"H2\"><v>-0</v></c>",
      "r=\"H3\"><v>1.</v></c>",
      "r=\"H4\"><v>.5</v></c>",
      "r=\"H5\"><v>123456789012345</v></c>",
      "r=\"H6\"><v>1234567890123456</v></c>",
      "r=\"H7\"><v>12345678.9012345</v></c>",
      "r=\"H8\"><v>1234567.89012345678</v></c>",
      "r=\"H9\"><v>2.5000</v></c>",
      "r=\"H10\" t=\"s\"><v>0001</v></c>",
      "r=\"H11\" t=\"s\"><v>-1</v></c>",
      "r=\"H12\" t=\"s\"><v>1.0</v></c>",
      "r=\"H13\" t=\"s\"><v>4294967297</v></c>",
      "r=\"ZZ1\" s=\"1\"><v>40000.25</v></c>",
      "r=\"ZZZ1\"><v>1</v></c>",
  };
  // Same hand-built book as in the trickling test, read from memory in one piece.
  const auto cells_of = [](const std::string& rows) {
    TNativeWorkbook book(Us());
    book.AddCellFormat(0);
    book.AddCellFormat(14);
    book.AddSharedString("zero");
    book.AddSharedString("one");
    TNativeSheet& sheet = book.AddSheet("S");
    std::uint64_t budget = kMaxWorkbookCells;
    const std::string xml = Sheet(rows);
    TXmlMemorySource source(xml);
    ReadWorksheetPart(source, book, sheet, budget);
    std::vector<std::string> out;
    sheet.Cells().ForEach([&](const TCell& cell) {
      out.push_back(std::to_string(cell.Column) + "," + std::to_string(cell.Row) + "=" +
                    sheet.CellDisplayText(cell.Column, cell.Row));
    });
    return out;
  };
  for (const char* cell : cells) {
    SCOPED_TRACE(cell);
    // The row after it leaves the short-form reader the bytes it looks ahead.
    const std::string tail =
        "<c r=\"Z99\"><v>1</v></c></row><row r=\"100\"><c r=\"A100\"><v>1</v></c>"
        "<c r=\"B100\" s=\"1\"><v>2.5</v></c><c r=\"C100\" t=\"s\"><v>1</v></c></row>";
    // The extra x="1" attribute is the only difference, and it sends the cell down the general XML
    // path, so any difference between the two lists comes from the short-form reader.
    EXPECT_EQ(cells_of(std::string("<row><c ") + cell + tail),
              cells_of(std::string("<row><c x=\"1\" ") + cell + tail));
  }
}

TEST(XlsxReader, ArrayFormulasCoverTheirRange) {
  // A1's array formula covers A1:B2, so B1 and B2, though written as plain values, become formula
  // cells; C1 and B3 lie outside any range. A3 carries its own reference to shared formula 0, so
  // it is a formula cell by itself.
  const auto loaded = Load(
      Package("<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:B2\">{1,2;3,4}</f><v>1</v></c>"
              "<c r=\"B1\"><v>2</v></c><c r=\"C1\"><v>9</v></c></row>"
              "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" ref=\"A2:A3\" si=\"0\">C1</f><v>3</v></c>"
              "<c r=\"B2\"><v>4</v></c></row><row r=\"3\"><c r=\"A3\"><f t=\"shared\" si=\"0\"/>"
              "<v>5</v></c><c r=\"B3\"><v>6</v></c></row>"));
  ASSERT_EQ(loaded->error, "");
  const TCellStore& cells = loaded->book.Sheet(0).Cells();
  const struct {
    std::uint32_t column, row;
    TCellKind kind;
  } expected[] = {
      {0, 0, TCellKind::FormulaNumber}, {1, 0, TCellKind::FormulaNumber},
      {2, 0, TCellKind::Number},        {0, 1, TCellKind::FormulaNumber},
      {1, 1, TCellKind::FormulaNumber}, {0, 2, TCellKind::FormulaNumber},
      {1, 2, TCellKind::Number},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(std::to_string(e.column) + "," + std::to_string(e.row));
    const auto cell = cells.Find(e.column, e.row);
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(cell->Kind, e.kind);
  }
}

// The relationships to styles and shared strings are removed along with the parts; a relationship
// to a missing part fails the load, as ReportsPackageFaults shows.
TEST(XlsxReader, ReadsWithoutStylesOrSharedStrings) {
  Parts parts = Package(
      "<row r=\"1\"><c r=\"A1\" s=\"2\"><v>43831</v></c>"
      "<c r=\"B1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"str\"><v>x</v></c></row>");
  parts.erase("xl/styles.xml");
  parts.erase("xl/sharedStrings.xml");
  parts["xl/_rels/workbook.xml.rels"] =
      Relationships(Relationship("rId1", "worksheet", "worksheets/sheet1.xml"));
  const auto loaded = Load(parts);
  ASSERT_EQ(loaded->error, "");
  // With no stylesheet, s="2" reaches no format, so the serial shows as a plain number.
  EXPECT_EQ(Display(*loaded, "A1"), "43831");
  // With no shared-string table, index 0 has no text and the cell reads as empty.
  EXPECT_EQ(Display(*loaded, "B1"), "");
  EXPECT_EQ(Display(*loaded, "C1"), "x");
}

TEST(XlsxReader, UnderstandsAnyNamespacePrefix) {
  Parts parts = Package("");
  // Every part uses its own prefix (x, rel, s, y, z) for the same namespaces, and date1904 is
  // spelled "true".
  parts["xl/workbook.xml"] = std::string("<x:workbook xmlns:x=\"") + kMainNs + "\" xmlns:rel=\"" +
                             kRelNs + "\"><x:workbookPr date1904=\"true\"/><x:sheets>" +
                             "<x:sheet name=\"P\" sheetId=\"1\" rel:id=\"rId1\"/></x:sheets>" +
                             "</x:workbook>";
  parts["xl/styles.xml"] =
      std::string("<s:styleSheet xmlns:s=\"") + kMainNs +
      "\"><s:numFmts><s:numFmt numFmtId=\"170\" formatCode=\"0.0\"/></s:numFmts>"
      "<s:cellXfs><s:xf numFmtId=\"0\"/><s:xf numFmtId=\"170\"/></s:cellXfs></s:styleSheet>";
  parts["xl/sharedStrings.xml"] =
      std::string("<y:sst xmlns:y=\"") + kMainNs + "\"><y:si><y:t>pre</y:t></y:si></y:sst>";
  parts["xl/worksheets/sheet1.xml"] =
      std::string("<z:worksheet xmlns:z=\"") + kMainNs +
      "\"><z:sheetData><z:row r=\"1\"><z:c r=\"A1\" t=\"s\"><z:v>0</z:v></z:c>"
      "<z:c r=\"B1\" s=\"1\"><z:v>2</z:v></z:c></z:row></z:sheetData></z:worksheet>";
  const auto loaded = Load(parts);
  ASSERT_EQ(loaded->error, "");
  EXPECT_EQ(loaded->book.Sheet(0).Name(), "P");
  EXPECT_EQ(loaded->book.DateSystem(), TDateSystem::d1904);
  EXPECT_EQ(Display(*loaded, "A1"), "pre");
  // B1 takes the custom format 0.0 through the prefixed cellXfs, which is why the value 2 shows as
  // "2.0".
  EXPECT_EQ(Display(*loaded, "B1"), "2.0");
}

TEST(XlsxReader, CountsDatesFromTheWorkbooksDateSystem) {
  for (const bool date1904 : {false, true}) {
    Parts parts = Package(
        "<row r=\"1\"><c r=\"A1\" s=\"2\"><v>0</v></c>"
        "<c r=\"B1\" s=\"2\"><v>1</v></c></row>");
    if (date1904) {
      // The workbookPr element is inserted just before <sheets>, where the baseline workbook part
      // has none.
      parts["xl/workbook.xml"].replace(parts["xl/workbook.xml"].find("<sheets>"), 0,
                                       "<workbookPr date1904=\"1\"/>");
    }
    const auto loaded = Load(parts);
    ASSERT_EQ(loaded->error, "");
    // Serial 0 is the first day of each system, 1899-12-30 or 1904-01-01, and serial 1 the day
    // after.
    EXPECT_EQ(Display(*loaded, "A1"), date1904 ? "1904-01-01" : "1899-12-30");
    EXPECT_EQ(Display(*loaded, "B1"), date1904 ? "1904-01-02" : "1899-12-31");
  }
}

TEST(XlsxReader, ListsAChartSheetAsASheetWithoutCells) {
  Parts parts = Package("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
  // Sheets are listed in workbook order, not relationship order: rId9 and rId8 appear in the
  // reverse of their .rels order, and the hidden sheet is still listed as the third.
  parts["xl/workbook.xml"] = std::string("<workbook xmlns=\"") + kMainNs + "\" xmlns:r=\"" +
                             kRelNs +
                             "\"><sheets><sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/>"
                             "<sheet name=\"Chart\" sheetId=\"2\" r:id=\"rId9\"/>"
                             "<sheet name=\"Two\" sheetId=\"3\" r:id=\"rId8\" state=\"hidden\"/>"
                             "</sheets></workbook>";
  parts["xl/_rels/workbook.xml.rels"] =
      Relationships(Relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                    Relationship("rId9", "chartsheet", "chartsheets/sheet1.xml") +
                    Relationship("rId8", "worksheet", "worksheets/sheet2.xml"));
  // The chartsheet part holds no cells, so sheet 1 must be listed with a cell count of zero.
  parts["xl/chartsheets/sheet1.xml"] = std::string("<chartsheet xmlns=\"") + kMainNs + "\"/>";
  parts["xl/worksheets/sheet2.xml"] = Sheet("<row r=\"2\"><c r=\"B2\"><v>22</v></c></row>");
  const auto loaded = Load(parts);
  ASSERT_EQ(loaded->error, "");
  ASSERT_EQ(loaded->book.SheetCount(), 3u);
  EXPECT_EQ(loaded->book.Sheet(1).Name(), "Chart");
  EXPECT_EQ(loaded->book.Sheet(1).Cells().CellCount(), 0u);
  EXPECT_EQ(Display(*loaded, "A1", 0), "1");
  EXPECT_EQ(Display(*loaded, "B2", 2), "22");
}

// Each case damages one part of the same baseline and expects the exact message, not a substring.
TEST(XlsxReader, ReportsPackageFaults) {
  const Parts good = Package("");
  struct Case {
    const char* what;
    std::function<void(Parts&)> damage;
    const char* error;
  };
  const Case cases[] = {
      {"no workbook relationship", [](Parts& p) { p["_rels/.rels"] = Relationships(""); },
       "Can not find workbook in OPC"},
      {"two workbook relationships",
       [](Parts& p) {
         p["_rels/.rels"] =
             Relationships(Relationship("rId1", "officeDocument", "xl/workbook.xml") +
                           Relationship("rId2", "officeDocument", "xl/book2.xml"));
       },
       "More than one workbook in OPC"},
      {"sheet id without relationship",
       [](Parts& p) {
         // The relationships are left without rId1, so the sheet entry in the workbook part points
         // at nothing.
         p["xl/_rels/workbook.xml.rels"] =
             Relationships(Relationship("rId2", "styles", "styles.xml"));
       },
       "Can not find worksheet in OPC"},
      {"worksheet part missing", [](Parts& p) { p.erase("xl/worksheets/sheet1.xml"); },
       "Can not find file xl/worksheets/sheet1.xml in ZIP"},
      {"styles part missing", [](Parts& p) { p.erase("xl/styles.xml"); },
       "Can not find file xl/styles.xml in ZIP"},
      {"workbook part missing", [](Parts& p) { p.erase("xl/workbook.xml"); },
       "Can not find file xl/workbook.xml in ZIP"},
      {"content types missing", [](Parts& p) { p.erase("[Content_Types].xml"); },
       "Can not find file [Content_Types].xml in ZIP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parts parts = good;
    c.damage(parts);
    EXPECT_EQ(Load(parts)->error, c.error);
  }
}

// Damage of every kind a part of a workbook can suffer fails the whole load with a message that
// names the part and what is wrong; nothing of the damaged workbook is kept.
TEST(XlsxReader, RefusesADamagedPartNamingItAndTheDamage) {
  // Thirty rows, each a number in A and shared string 0 in B, so damage at row 21 comes after
  // twenty good rows have been read.
  std::string rows;
  for (int row = 1; row <= 30; ++row) {
    const std::string r = std::to_string(row);
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + r + "</v></c><c r=\"B" + r +
            "\" t=\"s\"><v>0</v></c></row>";
  }
  const std::string row21 = "<row r=\"21\">";
  const std::string worksheet = "xl/worksheets/sheet1.xml";
  const std::string strings = "xl/sharedStrings.xml";
  struct Case {
    const char* what;
    std::function<void(Parts&)> damage_parts;      // applied to the XML
    std::set<std::string> stored;                  // parts kept uncompressed
    std::function<void(std::string&)> damage_zip;  // applied to the ZIP file's bytes
    std::string error;
  };
  // Gives the lambdas below the worksheet XML to edit in place.
  const auto sheet_xml = [&](Parts& p) -> std::string& { return p[worksheet]; };
  // Cases either edit the XML before zipping or edit the ZIP bytes afterwards; the two damage
  // functions may each be null, and `stored` leaves named parts uncompressed so their text can be
  // found in the archive.
  const Case cases[] = {
      {"worksheet XML cut after 20 rows",
       [&](Parts& p) {
         std::string& xml = sheet_xml(p);
         // Cuts right after the opening tag of row 21, so the XML ends inside a row.
         xml.resize(xml.find(row21) + row21.size());
       },
       {},
       nullptr,
       "The part xl/worksheets/sheet1.xml is damaged: the XML ends before the element <row> is "
       "closed"},
      {"a cell whose value is not closed",
       [&](Parts& p) {
         std::string& xml = sheet_xml(p);
         // 22 is the length of the replaced text: 10 for the cell's start tag, 8 for the value
         // element and 4 for "</c>".
         xml.replace(xml.find("<c r=\"A2\"><v>2</v></c>"), 22, "<c r=\"A2\"><v>2</c>");
       },
       {},
       nullptr,
       "The part xl/worksheets/sheet1.xml is damaged: the end tag </c> does not close <v>"},
      {"a run of blanks past the size bound in the worksheet",
       [&](Parts& p) {
         std::string& xml = sheet_xml(p);
         // A run of whitespace one byte over the tokenizer's bound, placed inside row 21, so the
         // bound applies to text between tags as well.
         xml.insert(xml.find(row21) + row21.size(), TXmlTokenizer::kMaxToken + 1, ' ');
       },
       {},
       nullptr,
       "The part xl/worksheets/sheet1.xml is damaged: a tag or text runs past 8 MB"},
      {"a shared string past the size bound",
       [&](Parts& p) {
         p[strings] = std::string("<sst xmlns=\"") + kMainNs + "\"><si><t>" +
                      std::string(TXmlTokenizer::kMaxToken + 1, 'x') + "</t></si></sst>";
       },
       {},
       nullptr,
       "The part xl/sharedStrings.xml is damaged: a tag or text runs past 8 MB"},
      {"shared strings not well formed",
       [&](Parts& p) {
         p[strings] = std::string("<sst xmlns=\"") + kMainNs + "\"><si><t>a</si></sst>";
       },
       {},
       nullptr,
       "The part xl/sharedStrings.xml is damaged: the end tag </si> does not close <t>"},
      {"one letter of the stored shared strings changed",
       nullptr,
       {strings},
       [&](std::string& zip) {
         const auto entry = testing::FindZipEntry(zip, strings);
         // The search starts at the entry's data so it finds the stored part's bytes; 3 skips
         // "<t>" and changes the 'f' of "first", which the recorded CRC then no longer matches.
         zip[zip.find("<t>first</t>", entry.data) + 3] = 'F';
       },
       "The part xl/sharedStrings.xml is damaged: its CRC does not match the one the ZIP directory "
       "records"},
      {"the CRC recorded for the compressed worksheet changed",
       nullptr,
       {},
       [&](std::string& zip) { testing::ChangeRecordedCrc(zip, worksheet); },
       "The part xl/worksheets/sheet1.xml is damaged: its CRC does not match the one the ZIP "
       "directory records"},
      {"one byte of the compressed worksheet changed",
       nullptr,
       {},
       [&](std::string& zip) {
         const auto entry = testing::FindZipEntry(zip, worksheet);
         // Flips one bit in the middle of the deflated data; only the message prefix is checked
         // here.
         zip[entry.data + entry.compressed_size / 2] ^= 0x10;
       },
       "The part xl/worksheets/sheet1.xml is damaged: "},
      {"the compressed worksheet cut short",
       nullptr,
       {},
       [&](std::string& zip) { testing::CutEntryData(zip, worksheet); },
       "The part xl/worksheets/sheet1.xml is damaged: its compressed data ends early"},
      {"the stored worksheet cut short",
       nullptr,
       {worksheet},
       [&](std::string& zip) { testing::CutEntryData(zip, worksheet); },
       "The part xl/worksheets/sheet1.xml is damaged: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parts parts = Package(rows);
    if (c.damage_parts) c.damage_parts(parts);
    // The undamaged package is written and read back as bytes, damaged in memory, then written
    // again as a second file, and both files are removed at the end of the iteration.
    const TempFileRemover written{WriteZip(parts, c.stored)};
    std::string zip = files::ReadWholeFile(written.path);
    if (c.damage_zip) c.damage_zip(zip);
    const TempFileRemover damaged{
        WriteTempFile("damaged.xlsx", std::vector<std::uint8_t>(zip.begin(), zip.end()))};
    TNativeWorkbook book(Us());
    try {
      book.LoadFromFile(damaged.path);
      ADD_FAILURE() << "loaded " << book.SheetCount() << " sheets";
    } catch (const Error& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.error));
    }
    // Even when the damage is found after twenty rows, the book is left with no sheets.
    EXPECT_EQ(book.SheetCount(), 0u);  // no sheet read before the damage is left behind
  }
}

TEST(XlsxReader, RefusesPartsAndCellsBeyondTheLimits) {
  // A part that inflates far beyond its compressed size stops at the limit.
  Parts parts = Package("");
  // One MiB of spaces compresses to very little, but inflating it goes far past the limit below.
  parts["xl/worksheets/sheet1.xml"] = Sheet(std::string(1 << 20, ' '));
  const TempFileRemover remover{WriteZip(parts)};
  const std::string content = files::ReadWholeFile(remover.path);
  // The package is opened with a limit of 64 << 10 = 65536 bytes on what a part may inflate to.
  const TOpcPackage package(std::vector<std::uint8_t>(content.begin(), content.end()), 64 << 10);
  EXPECT_THROW(package.ReadPart("xl/worksheets/sheet1.xml"), Error);
  // The over-limit part only fails its own read; other parts of the same package still read.
  EXPECT_EQ(package.ReadPart("xl/workbook.xml").substr(0, 9), "<workbook");

  // A worksheet holding more cells than the workbook may still take.
  TNativeWorkbook book(Us());
  TNativeSheet& sheet = book.AddSheet("S");
  // Three cells, one of them an empty <c/>, each of which is charged to the budget.
  const std::string xml = Sheet("<row><c><v>1</v></c><c><v>2</v></c><c/></row>");
  std::uint64_t budget = 3;
  TXmlMemorySource fits(xml);
  ReadWorksheetPart(fits, book, sheet, budget);
  // The three cells use up a budget of exactly 3 and the read succeeds, leaving 0.
  EXPECT_EQ(budget, 0u);
  TXmlMemorySource too_many(xml);
  // The same three cells against a budget of 2 must throw.
  budget = 2;
  EXPECT_THROW(ReadWorksheetPart(too_many, book, sheet, budget), Error);
}

}  // namespace
}  // namespace vellutab

namespace vellutab {
namespace {

// Binary workbooks built record by record: a record is its type and size in 7-bit groups, then
// the payload.
std::string Record(std::uint32_t type, const std::string& payload) {
  std::string out;
  // The low seven bits of the type, with the high bit set when a second type byte follows. For
  // example 0x116 gives 0x96 and then 0x02, while 0x2C fits in the single byte 0x2C.
  out += static_cast<char>((type & 0x7F) | (type > 0x7F ? 0x80 : 0));
  // Only one further type byte is written, holding the type shifted right by seven.
  if (type > 0x7F) out += static_cast<char>(type >> 7);
  std::size_t size = payload.size();
  // The size goes out seven bits at a time, least significant first, the high bit marking that
  // more follow: 300 gives 0xAC then 0x02, and an empty payload still writes a single zero byte.
  do {
    out += static_cast<char>((size & 0x7F) | (size > 0x7F ? 0x80 : 0));
    size >>= 7;
  } while (size != 0);
  return out + payload;
}
// Little-endian: the low byte first.
std::string U16(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8)};
}
// Little-endian, built from the low half followed by the high half.
std::string U32(std::uint32_t v) {
  return U16(v) + U16(v >> 16);
}
// The double's eight bytes in the order the host stores them.
std::string F64(double v) {
  std::string out(8, '\0');
  std::memcpy(out.data(), &v, 8);
  return out;
}
// A text of ASCII characters: its count, then UTF-16LE units.
std::string Wide(const std::string& text) {
  // The count is in characters; each character becomes its byte followed by a zero byte, which
  // matches UTF-16LE only for ASCII.
  std::string out = U32(static_cast<std::uint32_t>(text.size()));
  for (const char c : text)
    out += std::string{c, '\0'};
  return out;
}
// The column and then the cell format index, both as 32-bit values; format 1 and 2 reach the date
// and percent formats of BinaryPackage.
std::string Cell(std::uint32_t column, std::uint32_t format = 0) {
  return U32(column) + U32(format);
}
const std::string kNoFormula = U16(0) + U32(0) + U32(0);  // flags, no tokens, no extra

// A binary workbook package whose sheet "Data" holds `sheet_data` (records inside sheet data);
// cell format 1 shows dates, 2 percentages; the shared strings are "shared" and "second".
Parts BinaryPackage(const std::string& sheet_data) {
  Parts parts;
  parts["[Content_Types].xml"] =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
  // The package relationships point at the binary workbook part, which sends the load to the
  // binary reader.
  parts["_rels/.rels"] = Relationships(Relationship("rId1", "officeDocument", "xl/workbook.bin"));
  parts["xl/_rels/workbook.bin.rels"] =
      Relationships(Relationship("rId1", "worksheet", "worksheets/sheet1.bin") +
                    Relationship("rId2", "styles", "styles.bin") +
                    Relationship("rId3", "sharedStrings", "sharedStrings.bin"));
  // The sheet record carries the relationship id "rId1" and the name "Data" as Wide texts, tying
  // the sheet to the worksheet relationship above.
  parts["xl/workbook.bin"] = Record(0x83, "") + Record(0x99, U32(0) + U32(0)) + Record(0x8F, "") +
                             Record(0x9C, U32(0) + U32(1) + Wide("rId1") + Wide("Data")) +
                             Record(0x90, "") + Record(0x84, "");
  // Twelve zero bytes closing each xf record after its two 16-bit fields.
  const std::string xf_tail(12, '\0');
  // One custom format, 164 "0.00%", then two lists of xf records, each led by a count that matches
  // the records after it (1 and then 3). The second list takes formats 0, 14 and 164, which are
  // cell formats 0, 1 and 2 of the function's comment.
  parts["xl/styles.bin"] =
      Record(0x116, "") + Record(0x2C, U16(164) + Wide("0.00%")) + Record(0x272, U32(1)) +
      Record(0x2F, U16(0xFFFF) + U16(14) + xf_tail) + Record(0x273, "") + Record(0x269, U32(3)) +
      Record(0x2F, U16(0) + U16(0) + xf_tail) + Record(0x2F, U16(0) + U16(14) + xf_tail) +
      Record(0x2F, U16(0) + U16(164) + xf_tail) + Record(0x26A, "") + Record(0x117, "");
  // Two entries: "shared" with a zero flags byte, and "second" with flags 1 followed by run data.
  parts["xl/sharedStrings.bin"] =
      Record(0x9F, U32(2) + U32(2)) + Record(0x13, std::string(1, '\0') + Wide("shared")) +
      Record(0x13, std::string(1, '\x01') + Wide("second") + U32(1) + U16(0) + U16(1)) +
      Record(0xA0, "");
  // `sheet_data` goes between the records that open and close the sheet data, so it must be a
  // sequence of whole records.
  parts["xl/worksheets/sheet1.bin"] =
      Record(0x81, "") + Record(0x94, U32(0) + U32(0) + U32(0) + U32(0)) + Record(0x91, "") +
      sheet_data + Record(0x92, "") + Record(0x82, "");
  return parts;
}

TEST(XlsbReader, ReadsEveryCellRecord) {
  struct Case {
    std::string record;  // the cell, in row 1 after a cell at A1
    const char* display;
    const char* value;
  };
  // Each record sits in row 1 after A1, so its column is 1. The short forms carry no column and
  // land there by following A1. Display and value texts differ where a format is applied: 43831.5
  // under the date format displays as 1/1/2020 but its value keeps the noon time, and 0.7807 under
  // the percent format displays 78.07% while its value stays 0.7807.
  const Case cases[] = {
      {Record(0x01, Cell(1, 1)), "", ""},
      {Record(0x02, Cell(1) + U32((1200455u << 2) | 3)), "12004.55", "12004.55"},
      {Record(0x02, Cell(1) + U32(0xFFFFFFFE)), "-1", "-1"},
      {Record(0x03, Cell(1) + std::string(1, '\x2A')), "#N/A", "#N/A"},
      {Record(0x04, Cell(1) + std::string(1, '\x01')), "TRUE", "True"},
      {Record(0x05, Cell(1, 1) + F64(43831.5)), "1/1/2020", "1/1/2020 12:00:00 PM"},
      {Record(0x05, Cell(1, 2) + F64(0.7807)), "78.07%", "0.7807"},
      {Record(0x06, Cell(1) + Wide("inline")), "inline", "inline"},
      {Record(0x07, Cell(1) + U32(1)), "second", "second"},
      {Record(0x07, Cell(1) + U32(7)), "", ""},  // no such string: left out
      {Record(0x3E, Cell(1) + std::string(1, '\x01') + Wide("rich") + U32(1) + U16(0) + U16(1)),
       "rich", "rich"},
      {Record(0x08, Cell(1) + Wide("result") + kNoFormula), "result", "result"},
      {Record(0x09, Cell(1, 2) + F64(0.25) + kNoFormula), "25.00%", "0.25"},
      {Record(0x0A, Cell(1) + std::string(1, '\0') + kNoFormula), "FALSE", "False"},
      {Record(0x0B, Cell(1) + std::string(1, '\x07') + kNoFormula), "#DIV/0!", "#DIV/0!"},
      // The short forms carry no column: the cell after the previous one.
      {Record(0x0D, U32(0) + U32((7u << 2) | 2)), "7", "7"},
      {Record(0x0E, U32(0) + std::string(1, '\x17')), "#REF!", "#REF!"},
      {Record(0x0F, U32(0) + std::string(1, '\x01')), "TRUE", "True"},
      {Record(0x10, U32(1) + F64(43831)), "1/1/2020", "1/1/2020"},
      {Record(0x11, U32(0) + Wide("short")), "short", "short"},
      {Record(0x12, U32(0) + U32(0)), "shared", "shared"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    // A row record for row 0, then A1 holding shared string 0 ("shared"), then the tested cell.
    const std::string row =
        Record(0x00, U32(0) + std::string(21, '\0')) + Record(0x07, Cell(0) + U32(0)) + c.record;
    // The same file is read first by the native book and then by the values reader.
    const TempFileRemover remover{WriteZip(BinaryPackage(row))};
    TNativeWorkbook book(Us());
    book.LoadFromFile(remover.path);
    ASSERT_EQ(book.SheetCount(), 1u);
    EXPECT_EQ(book.Sheet(0).Name(), "Data");
    EXPECT_EQ(book.Sheet(0).CellDisplayText(0, 0), "shared");
    EXPECT_EQ(book.Sheet(0).CellDisplayText(1, 0), c.display);
    TValuesExcelObject values(Us());
    values.Load(remover.path);
    values.SelectSheet(0);
    // The values reader is one-based and takes (row, column), so (1, 2) is B1.
    EXPECT_EQ(values.CellText(1, 2), c.value);
  }
}

// A damaged part fails the whole load, naming the part; the values reader adds the file.
TEST(XlsbReader, RefusesADamagedPartNamingIt) {
  struct Case {
    const char* part;
    std::function<void(std::string&)> damage;
    const char* what;
  };
  // Each case breaks one part so that the binary reader runs out of bytes in a different way: a
  // part cut short by 10 bytes; records added after the end of the sheet data, whose last record
  // holds 2 bytes where the other tests give a cell's number 8; a lone 0x9C byte, whose high bit
  // promises a second type byte that never comes; and texts whose character counts (1000 and 5) go
  // past their records.
  const Case cases[] = {
      {"xl/worksheets/sheet1.bin", [](std::string& p) { p.resize(p.size() - 10); },
       "a record runs past the end of the part"},
      {"xl/worksheets/sheet1.bin",
       [](std::string& p) {
         p += Record(0x91, "") + Record(0x00, U32(1)) + Record(0x05, Cell(0) + U16(1));
       },
       "Unexpected end of data"},
      {"xl/workbook.bin", [](std::string& p) { p += "\x9C"; }, "a record header is cut short"},
      {"xl/sharedStrings.bin",
       [](std::string& p) { p = Record(0x13, std::string(1, '\0') + U32(1000) + "ab"); },
       "a text runs past the end of its record"},
      {"xl/styles.bin", [](std::string& p) { p = Record(0x2C, U16(164) + U32(5)); },
       "a text runs past the end of its record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.part) + ": " + c.what);
    // A smaller baseline sheet: one row record and one number cell at A1.
    Parts parts = BinaryPackage(Record(0x00, U32(0)) + Record(0x05, Cell(0) + F64(1)));
    c.damage(parts[c.part]);
    const TempFileRemover remover{WriteZip(parts)};
    TNativeWorkbook book(Us());
    try {
      book.LoadFromFile(remover.path);
      ADD_FAILURE() << "loaded";
    } catch (const Error& e) {
      // The native book's message is exactly the part name and the damage, with nothing added.
      EXPECT_EQ(std::string(e.what()),
                std::string("The part ") + c.part + " is damaged: " + c.what);
    }
    // A failed load leaves the book with no sheets.
    EXPECT_EQ(book.SheetCount(), 0u);  // nothing half-loaded
    TValuesExcelObject values(Us());
    try {
      values.Load(remover.path);
      ADD_FAILURE() << "loaded";
    } catch (const Error& e) {
      // The values reader's message ends with the file's path, after the part's own message.
      EXPECT_THAT(e.what(), ::testing::EndsWith(". Excel file: " + remover.path));
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.part));
    }
  }
}

}  // namespace
}  // namespace vellutab
