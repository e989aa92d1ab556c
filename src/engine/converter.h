#pragma once

#include <exception>
#include <string>

#include "engine/convert_status.h"

namespace vellutab {

class TConvertItem;
class TDataReader;
class TDataWriter;
class TBadFileCreator;

// The record loop of one item with its stop rules (Stop, the error limit, the end of the rows) and
// its error reporting through the status.
class TIterativeConverter {
 public:
  TIterativeConverter() = default;
  TIterativeConverter(const TIterativeConverter&) = delete;
  TIterativeConverter& operator=(const TIterativeConverter&) = delete;
  virtual ~TIterativeConverter();

  virtual void Init();
  virtual void StartConvert();
  virtual void EndConvert();
  virtual void CleanUp();
  virtual bool HasNext() = 0;
  virtual void Next() = 0;
  virtual void ConvertOneRecord() = 0;
  virtual bool IsTotalUnknown();
  virtual void CalcTotalRows() = 0;
  virtual int CurrentIndex() = 0;

  // Init, StartConvert, the loop and EndConvert; CleanUp in every case. Raises what a step raised.
  bool Execute();
  // The loop ends before its next record.
  void Stop() { Stopped = true; }
  bool IsStopped() const { return Stopped; }

  // A failure outside single records: "On record index <i>, <message>" to the status, and the
  // message to the error log.
  void ReportError(const std::string& message);

  bool Stopped = false;
  int ErrorsToAllow = 0;
  TConvertStatus Status;
  int LoggedErrors = 0;
  int LoopCount = 0;
  std::string StepName;

 protected:
  // Counts a rejected record: `text` and the message become LastError, OnError fires, and the
  // first five messages of an item reach the error log.
  void CountRecordError(const std::string& text, const std::exception& error);

 private:
  bool ShouldStop();
  void Loop();
};

// Binds the loop to the reader, writer and bad-record file of the session's convert item.
class TGridDataConverter : public TIterativeConverter {
 public:
  // Prepares the item, opens the reader, sets up the bad-record file and checks the columns.
  void Init() override;
  // Starts the writer (once for a shared destination) and goes to the first record.
  void StartConvert() override;
  // Finishes the writer (or, for a shared destination, commits the item's rows) and reports the
  // bad-record file. A writer that cannot finish fails the item.
  void EndConvert() override;
  void CleanUp() override;
  bool HasNext() override;
  void Next() override;
  void ConvertOneRecord() override;
  bool IsTotalUnknown() override;
  void CalcTotalRows() override;
  int CurrentIndex() override;

  // Finishes a shared destination once, after the last item of a run, however the run ended.
  // Returns the error text, empty when there was nothing to finish or it went well.
  std::string FinishSharedDestination();

  void SetItem(TConvertItem* item) { Item = item; }

  TConvertItem* Item = nullptr;  // not owned
  int ColumnCount = 0;
  TDataReader* Reader = nullptr;
  TDataWriter* Writer = nullptr;
  TBadFileCreator* BadFile = nullptr;

 private:
  // Ends the loop after the writer refused a record and can take no more (see
  // TDataWriter::AcceptsMoreRows), with the refusal as the break message.
  void StopForFullDestination(const std::exception& error);
  // Fails the item for `error`, a commit that did not make its rows durable.
  [[noreturn]] void FailUndurableItem(const std::exception& error);
};

}  // namespace vellutab
