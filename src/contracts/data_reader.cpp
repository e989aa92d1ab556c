/*
 * Default behaviour of the reader contract and of its wrappers. TFilterDataReader passes each call
 * straight to the inner reader. TPartColumnDataReader and TPartRowDataReader override only the
 * calls that select columns or renumber rows, so wrappers can be stacked. Each wrapper holds only
 * a reference, so the inner reader must outlive it.
 */
#include "contracts/data_reader.h"

#include <algorithm>

#include "platform/error.h"

namespace vellutab {

int TDataReader::RecordIndex() {
  return record_index_;
}

std::string TDataReader::PositionText() {
  return " Row " + std::to_string(RecordIndex());
}

bool TDataReader::HasHeader() {
  return has_header_;
}

// ClassName is virtual, so the text names the most derived class even when it is called through a
// base reference.
std::string TDataReader::Describe() {
  return "DataReader class " + std::string(ClassName()) + "\r\n Desc: " + SourceText();
}

// By default Reopen and OpenFirst just call Open; OpenFirst ignores the count, so a plain reader
// opens the whole source.
void TDataReader::Reopen() {
  Open();
}

void TDataReader::OpenFirst(int /*count*/) {
  Open();
}

std::string TDataReader::FilteredValue(int index) {
  return Value(index);
}

bool TDataReader::IsCountUnknown() {
  return false;
}

int TFilterDataReader::RecordIndex() {
  return inner_.RecordIndex();
}
std::string TFilterDataReader::PositionText() {
  return inner_.PositionText();
}
bool TFilterDataReader::HasHeader() {
  return inner_.HasHeader();
}
std::string TFilterDataReader::Describe() {
  // Nests the inner text, so stacked wrappers produce one "FilterDataReader class" line per layer
  // above the source's own "DataReader class" line.
  return "FilterDataReader class " + std::string(ClassName()) + "\r\n " + inner_.Describe();
}
void TFilterDataReader::Open() {
  inner_.Open();
}
void TFilterDataReader::Close() {
  inner_.Close();
}
void TFilterDataReader::GotoIndex(int index) {
  inner_.GotoIndex(index);
}
bool TFilterDataReader::HasNext() {
  return inner_.HasNext();
}
void TFilterDataReader::Next() {
  inner_.Next();
}
std::string TFilterDataReader::FieldName(int index) {
  return inner_.FieldName(index);
}
std::string TFilterDataReader::Value(int index) {
  return inner_.Value(index);
}
std::string TFilterDataReader::FilteredValue(int index) {
  return inner_.FilteredValue(index);
}
int TFilterDataReader::RecordCount() {
  return inner_.RecordCount();
}
int TFilterDataReader::FieldCount() {
  return inner_.FieldCount();
}
std::string TFilterDataReader::SourceText() {
  return inner_.SourceText();
}
std::string TFilterDataReader::BadFileName() {
  return inner_.BadFileName();
}

// Columns {2, 0} make field 0 read inner column 2 and field 1 read inner column 0; index 2 or -1
// raises Error.
int TPartColumnDataReader::InnerColumn(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= Columns.size()) {
    throw Error("Column index out of range: " + std::to_string(index));
  }
  return Columns[static_cast<std::size_t>(index)];
}

std::string TPartColumnDataReader::FieldName(int index) {
  return Inner().FieldName(InnerColumn(index));
}
std::string TPartColumnDataReader::Value(int index) {
  return Inner().Value(InnerColumn(index));
}
std::string TPartColumnDataReader::FilteredValue(int index) {
  return Inner().FilteredValue(InnerColumn(index));
}
int TPartColumnDataReader::FieldCount() {
  return static_cast<int>(Columns.size());
}

// Replacing wrapper_ frees the previous wrapper, so any reference returned by an earlier Wrap
// becomes invalid.
TDataReader& TPartColumnDataReaderAdapter::Wrap(TDataReader& inner, std::vector<int> columns) {
  wrapper_ = std::make_unique<TPartColumnDataReader>(inner, std::move(columns));
  return *wrapper_;
}

// With FirstRow 11, inner record 11 is record 1 here; GotoIndex applies the inverse, so
// GotoIndex(1) moves the inner reader to 11.
int TPartRowDataReader::RecordIndex() {
  return Inner().RecordIndex() - FirstRow + 1;
}

void TPartRowDataReader::GotoIndex(int index) {
  Inner().GotoIndex(index + FirstRow - 1);
}

int TPartRowDataReader::RecordCount() {
  // With 100 inner records, FirstRow 11 and MaxRows 50, the count is min(90, 50) = 50. FirstRow
  // 120 gives -19, which is raised to 0.
  return std::max(0, std::min(Inner().RecordCount() + 1 - FirstRow, MaxRows));
}

}  // namespace vellutab
