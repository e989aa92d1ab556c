#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contracts/data_reader.h"
#include "engine/bad_file_creator.h"

namespace vellutab {

class TDataWriter;
class TSourceOptions;
class TDestOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;

// The bridge between the option objects of the current item and the row converter: prepares the
// source and the destination, selects rows, checks the column counts and owns the bad-record file.
class TConvertItem {
 public:
  // Points the item at the option objects of the next item (none owned).
  void Configure(TSourceOptions& source, TDestOptions& dest, TConvertRowsSelectOptions& rows,
                 TConvertMiscOptions& misc);

  // Prepares the source and (unless a shared destination is already in use) the destination,
  // wraps the reader for row selection and hands the source structure and samples to the writer.
  void Prepare();
  // Sets up the bad-record file for the opened reader and checks the column counts.
  void DoAfterDataReaderOpen();
  // Raises when the writer takes fewer columns than the reader gives.
  void CheckColumnCount();
  int ErrorsToAllow() const;
  bool ShouldConvertData() const;

  // A destination shared by several items is started by the first item that gets to start it.
  bool IsSharedDest() const;
  bool DestStarted = false;

  TSourceOptions* SourceOptions = nullptr;
  TDestOptions* DestOptions = nullptr;
  TConvertRowsSelectOptions* RowsSelectOptions = nullptr;
  TConvertMiscOptions* MiscOptions = nullptr;
  TDataReader* DataReader = nullptr;
  TDataWriter* DataWriter = nullptr;
  TBadFileCreator BadFile;
  // The files the run reads or logs to (the workbook, the session, the log files): a file
  // destination may not write any of them.
  std::vector<std::string> RunFiles;

 private:
  void SelectRows();
  void RefuseOutputOverInput() const;

  std::unique_ptr<TPartRowDataReader> row_reader_;
};

}  // namespace vellutab
