#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/session_factory.h"
#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "support/memory_reader.h"

// Small stand-ins for the workbook source and table destination kinds: a "workbook" is a text
// file of comma-separated lines whose first line names the columns.
namespace vellutab::testing {

class CsvFileReader : public MemoryReader {
 public:
  CsvFileReader() : MemoryReader({}, {}) {}

  void Open() override {
    // A file whose content starts with BROKEN stands for a damaged workbook.
    if (!files::FileExists(path)) throw Error("Can not find file: " + path);
    if (files::ReadWholeFile(path).starts_with("BROKEN")) throw Error("Broken workbook: " + path);
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : codepage::SplitLines(files::ReadWholeFile(path))) {
      std::vector<std::string> cells;
      std::size_t start = 0;
      // Cells split on every comma with no quoting: "a,,b" gives three cells with an empty middle
      // one, and a line without commas gives one cell.
      for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos;
           start = comma + 1) {
        cells.push_back(line.substr(start, comma - start));
      }
      cells.push_back(line.substr(start));
      rows.push_back(cells);
    }
    // The first line becomes the column names and the rest the records; an empty file gives no
    // names and no rows.
    std::vector<std::string> names = rows.empty() ? std::vector<std::string>{} : rows.front();
    if (!rows.empty()) rows.erase(rows.begin());
    SetRows(names, rows);
    // The base Open comes after SetRows, so it rewinds over the new rows and counts the open.
    MemoryReader::Open();
  }
  std::string SourceText() override { return "From File: " + path; }
  std::string BadFileName() override { return paths::ChangeFileExt(path, "") + "_bad.csv"; }
  bool HasHeader() override { return true; }
  std::string_view ClassName() const override { return "TCsvFileReader"; }

  std::string path;
};

class TTestSourceOptions : public TSourceOptions {
 public:
  void SaveToFile(TMyIniFile& ini, std::string_view section) override {
    TSourceOptions::SaveToFile(ini, section);
    ini.WriteString(section, "SourceFile", SourceFile);
  }
  void LoadFromFile(const TMyIniFile& ini, std::string_view section) override {
    TSourceOptions::LoadFromFile(ini, section);
    SourceFile = ini.ReadString(section, "SourceFile", "");
    // Falls back to a DataFile entry when SourceFile is missing or empty.
    if (SourceFile.empty()) SourceFile = ini.ReadString(section, "DataFile", "");
  }
  std::unique_ptr<TDataReader> CreateDataReader() override {
    return std::make_unique<CsvFileReader>();
  }
  // The cast holds only while DataReader() is the CsvFileReader that CreateDataReader made.
  void ConfigDataReader() override { static_cast<CsvFileReader&>(DataReader()).path = SourceFile; }
  std::string SourceName() override { return SourceFile; }
  std::string SourceFileName() override { return paths::ExtractFileName(SourceFile); }
  void SetDataFile(const std::string& path) override { SourceFile = path; }
  void SetParam(const std::string&, const std::string&) override {}
  void GetParam(const std::string& name, std::string& value) override {
    // Only the datafile parameter is known; for any other name value is left unchanged.
    if (name == "datafile") value = SourceFile;
  }
  std::string_view ClassName() const override { return "TExcelSourceOptions"; }

  std::string SourceFile;
};

class TTestFolderChoice : public TSourceSetChoiceOptions {
 public:
  void SaveToFile(TMyIniFile& ini, std::string_view section) override {
    ini.WriteString(section, "DataFolder", DataFolder);
  }
  void LoadFromFile(const TMyIniFile& ini, std::string_view section) override {
    DataFolder = ini.ReadString(section, "DataFolder", "");
  }
  bool SameAs(const TDataConvertModel& other) const override {
    const auto* o = SameClass(*this, other);
    return o != nullptr && o->DataFolder == DataFolder;
  }
  void Loaded() override {
    files_.clear();
    std::error_code error;
    // The error_code overload makes a missing or unreadable folder give an empty list instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder, error)) {
      // The extension test is case-sensitive, so .CSV files are skipped.
      if (entry.path().extension() == ".csv") files_.push_back(entry.path().string());
    }
    // Sorted so item indexes and FirstFile do not depend on directory order.
    std::sort(files_.begin(), files_.end());
  }
  std::string FirstFile() override { return files_.empty() ? "" : files_.front(); }
  int ItemCount() override { return static_cast<int>(files_.size()); }
  void ConfigItem(TSourceOptions& source, int index) override {
    // An index outside the list throws std::out_of_range.
    source.SetDataFile(files_.at(static_cast<std::size_t>(index)));
  }
  int IndexOfItem(const std::string&) override { return -1; }
  std::vector<std::string> ItemNames() override { return files_; }
  std::string ChoiceDescription() override { return DataFolder; }
  std::string_view ClassName() const override { return "TFolderChoiceOptions"; }

  std::string DataFolder;

 private:
  std::vector<std::string> files_;
};

// Stores records in memory. A record holding the value "bad" is rejected by Write, "setbad" by
// SetValue; the flags make the finishing steps fail.
class RecordingWriter : public TDataWriter {
 public:
  // Holds a reference to the field list, which must outlive the writer; the destination passes its
  // own DestFields.
  explicit RecordingWriter(std::vector<std::string>& fields) : fields_(fields) {}

  std::vector<std::string> FieldNames() override { return fields_; }
  void BeforeWork() override { ++before_work; }
  void AfterWork() override {
    ++after_work;
    // Throws before moving the pending rows, so they stay uncommitted.
    if (fail_after_work) throw Error("Commit failed");
    committed.insert(committed.end(), pending.begin(), pending.end());
    pending.clear();
  }
  void CommitItem() override {
    ++commit_item;
    committed.insert(committed.end(), pending.begin(), pending.end());
    pending.clear();
  }
  // Each record starts as one empty string per field.
  void NewRecord() override { record.assign(fields_.size(), ""); }
  void SetValue(int index, const std::string& value) override {
    if (value == "setbad") throw Error("Bad value");
    record.at(static_cast<std::size_t>(index)) = value;
  }
  void Write() override {
    // The hook runs before any check, even on a write that then fails.
    if (on_write) on_write();
    ++writes;
    // writes was just incremented, so a value of 3 fails the third call; the pending rows are
    // dropped and LostUncommittedRows turns true.
    if (fail_commit_at_write == writes) {
      pending.clear();
      lost_pending = true;
      throw Error("Commit failed");
    }
    // Pending rows count against room: with room 2, one row committed and one pending, the next
    // write throws and AcceptsMoreRows stays false from then on.
    if (room && committed.size() + pending.size() >= *room) {
      full = true;
      throw Error("The destination is full.");
    }
    // This check comes last, so a failed commit or a full destination is reported before a
    // rejected record.
    for (const std::string& value : record) {
      if (value == "bad") throw Error("Rejected record");
    }
    pending.push_back(record);
  }
  bool AcceptsMoreRows() override { return !full; }
  bool LostUncommittedRows() override { return lost_pending; }
  std::string TargetText() override { return "To Table: T"; }
  std::string_view ClassName() const override { return "TRecordingWriter"; }

  std::vector<std::string> record;
  std::vector<std::vector<std::string>> pending;
  std::vector<std::vector<std::string>> committed;
  int before_work = 0;
  int after_work = 0;
  int commit_item = 0;
  bool fail_after_work = false;
  // The write whose record completes a group that cannot be committed (the rows are lost).
  std::optional<int> fail_commit_at_write;
  bool lost_pending = false;
  std::function<void()> on_write;
  int writes = 0;
  // Rows the destination holds at most, as an Access file at its size limit; unlimited when unset.
  std::optional<std::size_t> room;
  bool full = false;

 private:
  std::vector<std::string>& fields_;
};

class TTestDestOptions : public TDestOptions {
 public:
  void SaveToFile(TMyIniFile& ini, std::string_view section) override {
    ini.WriteString(section, "DestTable", DestTable);
  }
  void LoadFromFile(const TMyIniFile& ini, std::string_view section) override {
    DestTable = ini.ReadString(section, "DestTable", "");
  }
  bool SameAs(const TDataConvertModel& other) const override {
    const auto* o = SameClass(*this, other);
    // Needs the same class, equal base settings and the same table.
    return o != nullptr && TDestOptions::SameAs(other) && o->DestTable == DestTable;
  }
  // The options own the writer; PrepareWriter only exposes a raw pointer to it through DataWriter.
  void CreateWriters() override { writer = std::make_unique<RecordingWriter>(DestFields); }
  void PrepareWriter() override { DataWriter = writer.get(); }
  // Empty when no table is set, otherwise e.g. "Table T".
  std::string DestDescription() override { return DestTable.empty() ? "" : "Table " + DestTable; }
  std::string DestName() override { return DestTable; }
  void SetDefaultFieldFormats() override {}
  std::string_view ClassName() const override { return "TTableDestOptions"; }

  std::string DestTable;
  std::unique_ptr<RecordingWriter> writer;
};

inline void RegisterTestKinds() {
  RegisterClass<TTestSourceOptions>("ExcelSourceOptions");
  RegisterClass<TTestFolderChoice>("FolderChoiceOptions");
  RegisterClass<TTestDestOptions>("TableDestOptions");
}

}  // namespace vellutab::testing
