#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vellutab {

// A source seen as numbered records of text values with named columns. Column indexes are 0-based,
// record numbers 1-based. Any operation may raise Error; the converter catches what FilteredValue
// raises per value and everything else per item.
class TDataReader {
 public:
  TDataReader() = default;
  TDataReader(const TDataReader&) = delete;
  TDataReader& operator=(const TDataReader&) = delete;
  virtual ~TDataReader() = default;

  // 1-based number of the current data record; 1 right after GotoIndex(1).
  virtual int RecordIndex();
  // Locates the current record for messages; starts with a blank (" Row 12").
  virtual std::string PositionText();
  // Whether the source's first row holds the column names.
  virtual bool HasHeader();
  // "DataReader class <class>\r\n Desc: <SourceText>", logged once per item.
  virtual std::string Describe();
  // Opens the source; afterwards FieldCount, FieldName and RecordCount are valid.
  virtual void Open() = 0;
  // Releases the source; harmless when it is not open.
  virtual void Close() = 0;
  virtual void Reopen();
  // Opens for reading at most `count` records (the structure sample).
  virtual void OpenFirst(int count);
  virtual void GotoIndex(int index) = 0;
  // True while the current position holds a record.
  virtual bool HasNext() = 0;
  virtual void Next() = 0;
  virtual std::string FieldName(int index) = 0;
  // Raw text of the column in the current record.
  virtual std::string Value(int index) = 0;
  // The text to write; readers may transform the raw value.
  virtual std::string FilteredValue(int index);
  // Number of data records, header row excluded.
  virtual int RecordCount() = 0;
  virtual int FieldCount() = 0;
  // True when RecordCount is not a trustworthy upper bound.
  virtual bool IsCountUnknown();
  virtual std::string SourceText() = 0;
  // Path of the bad-record file for this source.
  virtual std::string BadFileName() = 0;

  // Name of the most derived class, for Describe texts.
  virtual std::string_view ClassName() const = 0;

  void SetHasHeader(bool has_header) { has_header_ = has_header; }

 protected:
  void SetRecordIndex(int index) { record_index_ = index; }

 private:
  bool has_header_ = false;
  int record_index_ = 0;
};

// Forwards everything to an inner reader it does not own. Reopen, OpenFirst and IsCountUnknown keep
// the base behaviour, so a wrapped reader always reports a trusted count.
class TFilterDataReader : public TDataReader {
 public:
  explicit TFilterDataReader(TDataReader& inner) : inner_(inner) {}

  int RecordIndex() override;
  std::string PositionText() override;
  bool HasHeader() override;
  // "FilterDataReader class <class>\r\n <inner Describe>".
  std::string Describe() override;
  void Open() override;
  void Close() override;
  void GotoIndex(int index) override;
  bool HasNext() override;
  void Next() override;
  std::string FieldName(int index) override;
  std::string Value(int index) override;
  std::string FilteredValue(int index) override;
  int RecordCount() override;
  int FieldCount() override;
  std::string SourceText() override;
  std::string BadFileName() override;
  std::string_view ClassName() const override { return "TFilterDataReader"; }

 protected:
  TDataReader& Inner() { return inner_; }

 private:
  TDataReader& inner_;
};

// Exposes only the inner columns listed in Columns, in that order.
class TPartColumnDataReader : public TFilterDataReader {
 public:
  TPartColumnDataReader(TDataReader& inner, std::vector<int> columns)
      : TFilterDataReader(inner), Columns(std::move(columns)) {}

  std::string FieldName(int index) override;
  std::string Value(int index) override;
  std::string FilteredValue(int index) override;
  int FieldCount() override;
  std::string_view ClassName() const override { return "TPartColumnDataReader"; }

  std::vector<int> Columns;  // 0-based inner column indexes

 private:
  int InnerColumn(int index) const;
};

// Makes the column-selecting wrapper for a source; a new wrapper replaces (frees) the previous one.
class TPartColumnDataReaderAdapter {
 public:
  TDataReader& Wrap(TDataReader& inner, std::vector<int> columns);

 private:
  std::unique_ptr<TPartColumnDataReader> wrapper_;
};

// Exposes at most MaxRows records of the inner reader, starting with its record FirstRow. Positions
// in messages stay those of the whole source.
class TPartRowDataReader : public TFilterDataReader {
 public:
  TPartRowDataReader(TDataReader& inner, int first_row, int max_rows)
      : TFilterDataReader(inner), FirstRow(first_row), MaxRows(max_rows) {}

  int RecordIndex() override;
  void GotoIndex(int index) override;
  int RecordCount() override;
  std::string_view ClassName() const override { return "TPartRowDataReader"; }

  int FirstRow;  // 1-based inner record number of the first record
  int MaxRows;
};

}  // namespace vellutab
