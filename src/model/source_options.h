#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contracts/data_reader.h"
#include "contracts/data_writer.h"
#include "model/data_convert_model.h"

namespace vellutab {

class TTableStruct;

// Base of the source options: which source columns are converted, the structure last read from the
// source (column names and up to 10 sample rows), and the data reader that reads it.
class TSourceOptions : public TDataConvertModel {
 public:
  TSourceOptions();
  ~TSourceOptions() override;

  // Creates the data reader and the table structure.
  void AfterConstruction() override;
  // Writes "Columns" (1-based numbers joined by "|") and "MapColumns".
  void SaveToFile(TMyIniFile& ini, std::string_view section) override;
  // Reads "Columns" and "MapColumns"; a "Columns" entry that is not a positive number clears the
  // whole selection, so that every column is converted.
  void LoadFromFile(const TMyIniFile& ini, std::string_view section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  // Reads the source's structure: the column names and up to 10 rows.
  void Loaded() override;
  std::string Description() override;

  virtual void CreateTableStruct();
  // DataReader when every column is selected, else a column-selecting reader over it.
  virtual TDataReader& GetDataReader();
  virtual std::unique_ptr<TDataReader> CreateDataReader() = 0;
  virtual void ConfigDataReader() = 0;
  virtual void PrepareDataReader();
  // Gives the table structure the names of the selected columns, in selection order.
  virtual void BuildTableStruct();
  // Clears the selection when a selected index is beyond the last source column.
  virtual void ValidateColumns();
  virtual bool HasHeader();
  virtual void BeforePrepare();
  virtual void ResetColumns();
  virtual std::string SourceName() = 0;
  virtual std::string SourceFileName() = 0;
  virtual void SetDataFile(const std::string& path) = 0;
  virtual void SetParam(const std::string& name, const std::string& value) = 0;
  // Leaves `value` untouched for names it does not know.
  virtual void GetParam(const std::string& name, std::string& value) = 0;

  // Before an item is converted: BeforePrepare, read the structure, validate the selection (all
  // columns when it is empty), build the table structure and configure the reader afresh.
  void PrepareConvert();
  void ReadSourceStructure();
  void SelectAllColumns();
  std::vector<std::string> SelectedColumnNames() const;
  int SelectedColumnCount() const { return static_cast<int>(SelectedColumns.size()); }
  int OriginColumnCount() const { return static_cast<int>(OriginColumns.size()); }
  // True only for the selection 0, 1, ..., n-1 in that order: a reordered or repeating selection
  // of as many columns needs the column-selecting reader.
  bool AllColumnsSelected() const;
  bool IsColumnSelected(int index) const;
  void ClearSelection() { SelectedColumns.clear(); }

  // The reader made by CreateDataReader, owned.
  TDataReader& DataReader();
  TTableStruct& TableStruct();

  std::string SetType = "SetType1To1";  // "SetType1To1", "SetTypeNTo1" or "SetTypeNToN"
  bool MapColumns = false;
  std::vector<int> SelectedColumns;  // 0-based source column indexes, in output order
  std::vector<std::string> OriginColumns;
  SampleRows Samples;

 private:
  std::unique_ptr<TDataReader> data_reader_;
  std::unique_ptr<TTableStruct> table_struct_;
  TPartColumnDataReaderAdapter column_adapter_;
};

}  // namespace vellutab
