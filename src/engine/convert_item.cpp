/*
 * Ties one conversion item's option objects to its reader and writer. Configure points at the
 * options. Prepare builds the reader, and also the writer unless a shared destination is already
 * started. It then narrows the rows and hands the writer the source structure and samples.
 * DoAfterDataReaderOpen must run after the reader is opened; it sets up the bad-record file and
 * checks the column counts. Every failure is raised as an Error for the caller.
 */
#include "engine/convert_item.h"

#include <cstdio>

#include "contracts/data_writer.h"
#include "engine/file_writers.h"
#include "log/log.h"
#include "model/convert_options.h"
#include "model/dest_options.h"
#include "model/source_options.h"
#include "platform/error.h"
#include "platform/files.h"

namespace vellutab {

void TConvertItem::Configure(TSourceOptions& source, TDestOptions& dest,
                             TConvertRowsSelectOptions& rows, TConvertMiscOptions& misc) {
  SourceOptions = &source;
  DestOptions = &dest;
  RowsSelectOptions = &rows;
  MiscOptions = &misc;
}

void TConvertItem::RefuseOutputOverInput() const {
  // Only file writers are checked; other destinations have no output path to compare.
  const auto* file_writer = dynamic_cast<const TFileWriter*>(DataWriter);
  if (file_writer == nullptr) return;
  for (const std::string& path : RunFiles) {
    if (files::SamePath(file_writer->ResolvedFileName, path)) {
      throw Error("The output file \"" + file_writer->ResolvedFileName +
                  "\" is not written: it is one of the files this run reads or logs to.");
    }
  }
}

bool TConvertItem::IsSharedDest() const {
  return DestOptions->SharedDest;
}

void TConvertItem::Prepare() {
  TLogger& log = GetLogger();
  log.Debug("SourceOptions.PrepareConvert");
  SourceOptions->PrepareConvert();
  log.Debug("SourceOptions.DataReader");
  DataReader = &SourceOptions->GetDataReader();
  // A started shared destination keeps its writer across items, so its options are not prepared
  // again. The writer is still built when none exists yet.
  if (!IsSharedDest() || !DestStarted || DataWriter == nullptr) {
    log.Debug("DestOptions.PrepareConvert");
    DestOptions->PrepareConvert();
    log.Debug("DestOptions.DataWriter");
    DataWriter = DestOptions->DataWriter;
    if (DataWriter == nullptr) throw Error("The destination has no data writer.");
    RefuseOutputOverInput();
  }
  log.Debug("ConfigDataReaderWithConvertRowsSelectOptions");
  SelectRows();
  if (DataWriter->NeedsInitBySourceTableStruct()) {
    log.Debug("FDataWriter.InitBySourceTableStruct");
    DataWriter->InitBySourceTableStruct(SourceOptions->TableStruct());
  }
  if (DataWriter->NeedsSourceSample()) {
    log.Debug("FDataWriter.ReadSourceSample");
    DataWriter->ReadSourceSample(SourceOptions->Samples);
  }
  log.Debug(SourceOptions->Description());
  log.Debug(DestOptions->Description());
  log.Debug(DataReader->Describe());
  log.Debug(DataWriter->Describe());
}

void TConvertItem::SelectRows() {
  if (!RowsSelectOptions->RestrictsRows()) return;
  const int skip = RowsSelectOptions->SkipRows;
  const int total = DataReader->RecordCount();
  // A count of 0 or below skips the check. For example, skip 10 of 10 records raises, while skip 9
  // leaves one record.
  if (total > 0 && skip >= total) {
    throw Error("Error: Skip rows (" + std::to_string(skip) + ") >= Total rows (" +
                std::to_string(total) + ")");
  }
  // The wrapper starts at record skip + 1, so indexes count from 1: skip 3 starts reading at
  // record 4.
  row_reader_ =
      std::make_unique<TPartRowDataReader>(*DataReader, skip + 1, RowsSelectOptions->LoadRows);
  // The item owns the wrapper. From here on, DataReader points at the wrapper, not at the source's
  // reader.
  DataReader = row_reader_.get();
}

void TConvertItem::DoAfterDataReaderOpen() {
  BadFile.Init(*DataReader);
  CheckColumnCount();
}

void TConvertItem::CheckColumnCount() {
  const int read = DataReader->FieldCount();
  const int write = DataWriter->WriteColumnCount();
  // Extra writer columns are allowed; only fewer writer columns raise, e.g. reading 5 with a
  // writer of 4.
  if (write >= read) return;
  // snprintf cuts the message to 255 characters if the numbers make it longer.
  char text[256];
  std::snprintf(text, sizeof text,
                "ReadColumnCount: %d > WriteColumnCount: %d, SourceOptions.SelectedColumnCount: "
                "%d, SourceOptions.OriginColumnCount: %d. ",
                read, write, SourceOptions->SelectedColumnCount(),
                SourceOptions->OriginColumnCount());
  throw Error(text);
}

int TConvertItem::ErrorsToAllow() const {
  return MiscOptions->ErrorsToAllow;
}

bool TConvertItem::ShouldConvertData() const {
  return DestOptions->ShouldConvertData();
}

}  // namespace vellutab
