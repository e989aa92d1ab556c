/*
 * Holds the shared state of a conversion source: the selected source columns (saved to and read
 * from an ini section as 1-based numbers), the column names and sample rows last read, and a data
 * reader and table structure made on first use. PrepareConvert sets the order of calls before a
 * conversion: BeforePrepare, ReadSourceStructure, ValidateColumns, an empty selection widened to
 * all columns, BuildTableStruct, then PrepareDataReader. Derived classes supply the reader, its
 * configuration and the source's name through the pure virtual methods.
 */
#include "model/source_options.h"

#include <algorithm>

#include "platform/ini_file.h"
#include "valueparse/table_struct.h"

namespace vellutab {
namespace {

// Rows copied into Samples by ReadSourceStructure; fewer when the source has fewer records.
constexpr int kSampleRows = 10;

// Turns 0-based indexes into the saved 1-based text, e.g. {0, 2} gives "1|3", and an empty
// selection gives an empty text.
std::string JoinColumns(const std::vector<int>& columns) {
  std::string joined;
  for (const int column : columns) {
    if (!joined.empty()) joined += '|';
    joined += std::to_string(column + 1);
  }
  return joined;
}

// 0-based indexes from 1-based numbers joined by "|"; empty when any entry is not a positive
// number, which leaves every column selected.
std::vector<int> ParseColumns(std::string_view joined) {
  std::vector<int> columns;
  // Consumes one entry per pass, e.g. "1|3" gives {0, 2}, while "0|2" gives {} because 0 is not
  // positive; a trailing bar ends the loop after the entries before it.
  while (!joined.empty()) {
    const auto bar = joined.find('|');
    const auto number = ParseIniInteger(joined.substr(0, bar));
    if (!number || *number < 1 || joined.substr(0, bar).starts_with('$')) return {};
    columns.push_back(*number - 1);
    joined = bar == std::string_view::npos ? std::string_view() : joined.substr(bar + 1);
  }
  return columns;
}

// Closes the reader however the structure read ends.
class ReaderCloser {
 public:
  explicit ReaderCloser(TDataReader& reader) : reader_(reader) {}
  ReaderCloser(const ReaderCloser&) = delete;
  ReaderCloser& operator=(const ReaderCloser&) = delete;
  // Close errors are swallowed because a destructor that throws during stack unwinding would
  // terminate the program.
  ~ReaderCloser() {
    try {
      reader_.Close();
    } catch (...) {  // NOLINT(bugprone-empty-catch): the read's own error is the one to report
    }
  }

 private:
  TDataReader& reader_;
};

}  // namespace

TSourceOptions::TSourceOptions() = default;
TSourceOptions::~TSourceOptions() = default;

// Runs after construction rather than in the constructor, because a virtual call made from the
// base constructor would not reach the derived CreateDataReader.
void TSourceOptions::AfterConstruction() {
  data_reader_ = CreateDataReader();
  CreateTableStruct();
}

void TSourceOptions::SaveToFile(TMyIniFile& ini, std::string_view section) {
  ini.WriteString(section, "Columns", JoinColumns(SelectedColumns));
  ini.WriteBool(section, "MapColumns", MapColumns);
}

void TSourceOptions::LoadFromFile(const TMyIniFile& ini, std::string_view section) {
  SelectedColumns = ParseColumns(ini.ReadString(section, "Columns", ""));
  MapColumns = ini.ReadBool(section, "MapColumns", false);
}

// Selections are compared through their saved text, so only equal index lists in equal order
// match; comparing ClassName keeps two different source kinds apart.
bool TSourceOptions::SameAs(const TDataConvertModel& other) const {
  const auto* o = dynamic_cast<const TSourceOptions*>(&other);
  return o != nullptr && o->ClassName() == ClassName() &&
         JoinColumns(SelectedColumns) == JoinColumns(o->SelectedColumns) &&
         MapColumns == o->MapColumns;
}

void TSourceOptions::Loaded() {
  ReadSourceStructure();
}

std::string TSourceOptions::Description() {
  return TDataConvertModel::Description() + "\r\nSource:" + SourceName();
}

void TSourceOptions::CreateTableStruct() {
  table_struct_ = std::make_unique<TTableStruct>();
}

TDataReader& TSourceOptions::GetDataReader() {
  if (AllColumnsSelected()) return DataReader();
  return column_adapter_.Wrap(DataReader(), SelectedColumns);
}

void TSourceOptions::PrepareDataReader() {
  ConfigDataReader();
}

void TSourceOptions::BuildTableStruct() {
  TableStruct().SetFieldNames(SelectedColumnNames());
}

void TSourceOptions::ValidateColumns() {
  // With no source columns last is -1, so any selected index clears the selection; e.g. 3 columns
  // and {0, 4} clears it, and PrepareConvert then selects all three.
  const int last = OriginColumnCount() - 1;
  if (std::any_of(SelectedColumns.begin(), SelectedColumns.end(),
                  [last](int column) { return column > last; })) {
    ClearSelection();
  }
}

bool TSourceOptions::HasHeader() {
  return true;
}

void TSourceOptions::BeforePrepare() {}

void TSourceOptions::ResetColumns() {
  BuildTableStruct();
}

void TSourceOptions::PrepareConvert() {
  BeforePrepare();
  ReadSourceStructure();
  ValidateColumns();
  if (SelectedColumns.empty()) SelectAllColumns();
  BuildTableStruct();
  PrepareDataReader();
}

void TSourceOptions::ReadSourceStructure() {
  OriginColumns.clear();
  Samples.clear();
  TableStruct().Clear();
  // The reader is configured before OpenFirst so that the structure comes from the current source
  // settings.
  PrepareDataReader();
  TDataReader& reader = DataReader();
  reader.OpenFirst(kSampleRows);
  // Made only after OpenFirst returns, so Close runs on every exit after a successful open,
  // including an exception from the field reads.
  const ReaderCloser closer(reader);
  const int record_count = reader.RecordCount();
  const int field_count = reader.FieldCount();
  for (int i = 0; i < field_count; ++i)
    OriginColumns.push_back(reader.FieldName(i));
  const int rows = std::min(kSampleRows, record_count);
  for (int row = 0; row < rows; ++row) {
    // The first record is current after OpenFirst and Next moves to each later one, e.g. 4 records
    // give 4 sample rows with 3 Next calls.
    if (row > 0) reader.Next();
    std::vector<std::string>& values = Samples.emplace_back();
    for (int i = 0; i < field_count; ++i)
      values.push_back(reader.Value(i));
  }
}

void TSourceOptions::SelectAllColumns() {
  SelectedColumns.clear();
  for (int i = 0; i < OriginColumnCount(); ++i)
    SelectedColumns.push_back(i);
}

std::vector<std::string> TSourceOptions::SelectedColumnNames() const {
  std::vector<std::string> names;
  for (const int column : SelectedColumns) {
    // Indexes outside the source columns are skipped, so there may be fewer names than entries in
    // SelectedColumns.
    if (column >= 0 && column < OriginColumnCount()) {
      names.push_back(OriginColumns[static_cast<std::size_t>(column)]);
    }
  }
  return names;
}

bool TSourceOptions::AllColumnsSelected() const {
  // E.g. with 3 columns, {0, 1, 2} is true and {0, 2, 1} false; with no columns, an empty
  // selection is true.
  if (SelectedColumnCount() != OriginColumnCount()) return false;
  for (std::size_t i = 0; i < SelectedColumns.size(); ++i) {
    if (SelectedColumns[i] != static_cast<int>(i)) return false;
  }
  return true;
}

bool TSourceOptions::IsColumnSelected(int index) const {
  return std::find(SelectedColumns.begin(), SelectedColumns.end(), index) != SelectedColumns.end();
}

TDataReader& TSourceOptions::DataReader() {
  // Created on first use when AfterConstruction has not made the reader yet; TableStruct follows
  // the same rule.
  if (!data_reader_) data_reader_ = CreateDataReader();
  return *data_reader_;
}

TTableStruct& TSourceOptions::TableStruct() {
  if (!table_struct_) CreateTableStruct();
  return *table_struct_;
}

}  // namespace vellutab
