/*
 * Tests wrappers that expose part of another data reader: a window of rows from a start row and a
 * maximum count, and a subset of columns in a chosen order. It also checks the text Describe
 * builds for a wrapped reader and for a writer. Every case runs over an in-memory reader of ten
 * rows whose first and third columns carry the row number.
 */
#include "contracts/data_reader.h"

#include <gtest/gtest.h>

#include "contracts/data_writer.h"
#include "support/memory_reader.h"

namespace vellutab {
namespace {

using testing::MemoryReader;

MemoryReader TenRows() {
  std::vector<std::vector<std::string>> rows;
  for (int i = 1; i <= 10; ++i)
    rows.push_back({"a" + std::to_string(i), "b", "c" + std::to_string(i)});
  return MemoryReader({"A", "B", "C"}, rows);
}

TEST(PartRowDataReader, MapsRecordNumbersOntoTheInnerReader) {
  MemoryReader inner = TenRows();
  // Indexes are 1-based on both sides: the window's index 1 is inner row 4, so Value(0) reads
  // "a4".
  TPartRowDataReader part(inner, 4, 2);
  part.Open();
  EXPECT_EQ(part.RecordCount(), 2);
  part.GotoIndex(1);
  EXPECT_EQ(inner.RecordIndex(), 4);
  EXPECT_EQ(part.RecordIndex(), 1);
  EXPECT_EQ(part.Value(0), "a4");
  EXPECT_EQ(part.PositionText(), " Row 4");  // positions stay those of the whole source

  struct Case {
    int first_row;
    int max_rows;
    int expected;
  };
  // The count is the smaller of max_rows and the rows left from first_row, never below zero.
  // (10,5) leaves one row, (11,5) and (50,5) leave none, and a max of 0 gives 0.
  const Case cases[] = {{1, 100, 10}, {4, 2, 2}, {10, 5, 1}, {11, 5, 0}, {50, 5, 0}, {1, 0, 0}};
  for (const Case& c : cases) {
    TPartRowDataReader r(inner, c.first_row, c.max_rows);
    EXPECT_EQ(r.RecordCount(), c.expected) << c.first_row << "/" << c.max_rows;
  }
  MemoryReader two({"A"}, {{"1"}, {"2"}});
  EXPECT_EQ(TPartRowDataReader(two, 4, 2).RecordCount(), 0);
}

TEST(PartColumnDataReader, ExposesTheListedInnerColumnsInOrder) {
  MemoryReader inner = TenRows();
  TPartColumnDataReaderAdapter adapter;
  // Column i of the wrapper is inner column list[i], so {2,0} puts C first and A second. An index
  // past the list throws Error.
  TDataReader& part = adapter.Wrap(inner, {2, 0});
  part.Open();
  part.GotoIndex(3);
  EXPECT_EQ(part.FieldCount(), 2);
  EXPECT_EQ(part.FieldName(0), "C");
  EXPECT_EQ(part.Value(0), "c3");
  EXPECT_EQ(part.FilteredValue(1), "a3");
  EXPECT_THROW(part.Value(2), Error);
}

TEST(FilterDataReader, DescribesWrapperFirstThenTheInnerReader) {
  MemoryReader inner = TenRows();
  TPartColumnDataReader part(inner, {0});
  // The wrapper's line comes first, then the inner reader's lines, each indented by one space and
  // separated by CRLF.
  EXPECT_EQ(part.Describe(),
            "FilterDataReader class TPartColumnDataReader\r\n DataReader class TMemoryReader\r\n "
            "Desc: From Memory");
  EXPECT_FALSE(part.IsCountUnknown());
}

TEST(DataWriter, DescribesItselfWithItsTarget) {
  class NamedWriter : public TDataWriter {
   public:
    std::vector<std::string> FieldNames() override { return {"x", "y"}; }
    std::string TargetText() override { return "To Table: T"; }
    std::string_view ClassName() const override { return "TNamedWriter"; }
  } writer;
  EXPECT_EQ(writer.Describe(), "DataWriter class TNamedWriter\r\n Desc: To Table: T");
  EXPECT_EQ(writer.WriteColumnCount(), 2);
  // A writer that overrides nothing else asks for initialisation from the source table's structure
  // but needs no source sample.
  EXPECT_TRUE(writer.NeedsInitBySourceTableStruct());
  EXPECT_FALSE(writer.NeedsSourceSample());
}

}  // namespace
}  // namespace vellutab
