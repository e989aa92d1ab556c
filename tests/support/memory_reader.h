/*
 * MemoryReader is a TDataReader over column names and string rows held in vectors, with a record
 * index starting at 1 kept through SetRecordIndex and RecordIndex. Open rewinds to the first
 * record and counts its calls, Next advances, and HasNext is true while the index lies within
 * 1..RecordCount. Value reads the current row and throws once the reader is closed.
 */
#pragma once

#include <string>
#include <vector>

#include "contracts/data_reader.h"
#include "platform/error.h"

namespace vellutab::testing {

// A data reader over rows held in memory; the first row holds the column names.
class MemoryReader : public TDataReader {
 public:
  MemoryReader(std::vector<std::string> names, std::vector<std::vector<std::string>> rows)
      : names_(std::move(names)), rows_(std::move(rows)) {}

  // Opens positioned on the first record.
  void Open() override {
    ++open_count;
    open_ = true;
    SetRecordIndex(1);
  }
  void Close() override { open_ = false; }
  void GotoIndex(int index) override { SetRecordIndex(index); }
  bool HasNext() override { return RecordIndex() >= 1 && RecordIndex() <= RecordCount(); }
  void Next() override { SetRecordIndex(RecordIndex() + 1); }
  std::string FieldName(int index) override { return names_.at(static_cast<std::size_t>(index)); }
  std::string Value(int index) override {
    if (!open_) throw Error("reader is closed");
    // The index starts at 1, so record 1 is rows_[0]; an index outside the rows throws
    // std::out_of_range from at().
    const auto& row = rows_.at(static_cast<std::size_t>(RecordIndex() - 1));
    // A row shorter than the field list reads as empty strings for the missing cells.
    return static_cast<std::size_t>(index) < row.size() ? row[static_cast<std::size_t>(index)] : "";
  }
  int RecordCount() override { return static_cast<int>(rows_.size()); }
  int FieldCount() override { return static_cast<int>(names_.size()); }
  std::string SourceText() override { return "From Memory"; }
  std::string BadFileName() override { return bad_file_name; }
  std::string_view ClassName() const override { return "TMemoryReader"; }

  bool IsOpen() const { return open_; }
  // Leaves the record index and open state as they were.
  void SetRows(std::vector<std::string> names, std::vector<std::vector<std::string>> rows) {
    names_ = std::move(names);
    rows_ = std::move(rows);
  }

  // Public so a test can check how many times Open ran.
  int open_count = 0;
  std::string bad_file_name;

 private:
  std::vector<std::string> names_;
  std::vector<std::vector<std::string>> rows_;
  bool open_ = false;
};

}  // namespace vellutab::testing
