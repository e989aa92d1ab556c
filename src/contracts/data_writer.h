#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellutab {

class TTableStruct;

// Up to 10 rows of raw source values, each row in source column order.
using SampleRows = std::vector<std::vector<std::string>>;

// A destination that accepts records field by field. Per destination the engine calls
// InitBySourceTableStruct / ReadSourceSample when asked for, FieldNames, BeforeWork once, then per
// record NewRecord, SetValue for every column in order and Write, and AfterWork once.
class TDataWriter {
 public:
  TDataWriter() = default;
  TDataWriter(const TDataWriter&) = delete;
  TDataWriter& operator=(const TDataWriter&) = delete;
  virtual ~TDataWriter() = default;

  // The destination fields in the order SetValue addresses them.
  virtual std::vector<std::string> FieldNames() = 0;
  virtual void BeforeWork();
  virtual void AfterWork();
  virtual void NewRecord();
  // Sets field `index` (the reader's column index) of the current record.
  virtual void SetValue(int index, const std::string& value);
  // Stores the current record; raises Error when the record is rejected.
  virtual void Write();
  virtual std::string TargetText();
  virtual bool NeedsInitBySourceTableStruct();
  virtual void InitBySourceTableStruct(TTableStruct& table_struct);
  virtual bool NeedsSourceSample();
  virtual void ReadSourceSample(const SampleRows& samples);
  // Makes the rows written so far durable, when several items share the destination and the
  // current item has ended; the destination stays open for the next item.
  virtual void CommitItem();
  // False once the destination can take no row at all any more (an Access file at its size
  // limit): the record Write refused last is then the reason the load stops.
  virtual bool AcceptsMoreRows();
  // True when the record Write refused last was refused because the rows stored since the last
  // commit could not be made durable: they are gone, so the item fails rather than count them.
  virtual bool LostUncommittedRows();

  // Name of the most derived class, for Describe texts.
  virtual std::string_view ClassName() const = 0;

  // "DataWriter class <class>\r\n Desc: <TargetText>".
  std::string Describe();
  int WriteColumnCount() { return static_cast<int>(FieldNames().size()); }
};

}  // namespace vellutab
