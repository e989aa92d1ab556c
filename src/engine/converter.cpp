/*
 * TIterativeConverter drives a record loop: Execute runs Init, StartConvert, Loop and EndConvert,
 * then always runs CleanUp and rethrows any failure. TGridDataConverter fills these hooks from a
 * TConvertItem. Init prepares the item and opens its reader. The loop copies each record value by
 * value into the writer and sends refused records to the bad-record file. EndConvert then commits
 * or finishes the destination. A shared destination stays started across items until
 * FinishSharedDestination. Status counters and events are kept current throughout for the
 * outputers.
 */
#include "engine/converter.h"

#include <algorithm>

#include "contracts/data_reader.h"
#include "contracts/data_writer.h"
#include "engine/convert_item.h"
#include "engine/ui_messages.h"
#include "log/log.h"
#include "platform/error.h"
#include "platform/text.h"

namespace vellutab {
namespace {

// Only the first five record errors of an item reach the error log; later ones only update Status.
constexpr int kLoggedErrorsPerItem = 5;
// Write failures get a debug line with their position up to the twentieth error, then a single
// notice.
constexpr int kDetailedWriteErrors = 20;

}  // namespace

// --- TIterativeConverter -------------------------------------------------------------------------

TIterativeConverter::~TIterativeConverter() {
  Stop();
}

void TIterativeConverter::Init() {}

void TIterativeConverter::StartConvert() {
  Stopped = false;
  LoggedErrors = 0;
  CalcTotalRows();
  Status.Start();
}

void TIterativeConverter::EndConvert() {
  // A stopped run keeps its announced total, so the figures show that it ended short.
  if (!Stopped) Status.AdjustTotal();
  Status.Finish();
}

void TIterativeConverter::CleanUp() {}

bool TIterativeConverter::IsTotalUnknown() {
  return Status.TotalRows == -1;
}

bool TIterativeConverter::Execute() {
  try {
    Init();
    StartConvert();
    Loop();
    EndConvert();
  } catch (...) {
    // CleanUp runs on both paths, so the hooks release their resources even when a step throws.
    CleanUp();
    throw;
  }
  CleanUp();
  return true;
}

void TIterativeConverter::Loop() {
  LoopCount = 0;
  StepName = "HasNext";
  while (HasNext() && !ShouldStop()) {
    StepName = "ConvertOneRecord";
    ConvertOneRecord();
    StepName = "DoAfterConvertOneRecord";
    // Converted rows are the current index minus the errors, clamped at 0. For example, index 10
    // with 3 errors gives 7.
    Status.ConvertedRows = std::max(0, CurrentIndex() - Status.ErrorCount);
    Status.FireProgress();
    ProcessPendingMessages();
    StepName = "Next";
    Next();
    ++LoopCount;
  }
}

bool TIterativeConverter::ShouldStop() {
  if (Stopped) return true;
  // An ErrorsToAllow of 0 or below never stops the loop. With 5, the sixth error stops it before
  // the next record.
  if (ErrorsToAllow > 0 && Status.ErrorCount > ErrorsToAllow) {
    Status.BreakMessage = "Maxinum error count (" + std::to_string(ErrorsToAllow) + ") exceeded. ";
    GetLogger().Info(Status.BreakMessage);
    Status.FireBreak();
    return true;
  }
  // With a known total, the loop ends once the index passes it; with a total of 100 it stops at
  // index 101.
  return !IsTotalUnknown() && CurrentIndex() > Status.TotalRows;
}

namespace {

// The last line of an error text: what is wrong (the lines before repeat the statement).
std::string LastLine(std::string_view error) {
  std::string_view what = text::Trim(error);
  // Only the text after the last line break is kept, e.g. "INSERT ...\r\nduplicate key" gives
  // "duplicate key".
  if (const std::size_t last = what.find_last_of("\r\n"); last != std::string_view::npos) {
    what = text::Trim(what.substr(last + 1));
  }
  return std::string(what);
}

// The first line of `text` (where the record is) and the last line of `error`, on one line.
std::string ShortErrorText(std::string_view text, std::string_view error) {
  // With no line break, find_first_of gives npos and substr takes the whole text.
  const std::string_view where = text::Trim(text.substr(0, text.find_first_of("\r\n")));
  return std::string(where) + ": " + LastLine(error);
}

}  // namespace

void TIterativeConverter::CountRecordError(const std::string& text, const std::exception& error) {
  ++Status.ErrorCount;
  // LastError always holds the full text of the newest error, while FirstError is set only once
  // per item.
  Status.LastError = text + "\r\n" + error.what();
  if (Status.FirstError.empty()) Status.FirstError = ShortErrorText(text, error.what());
  Status.FireError();
  if (LoggedErrors < kLoggedErrorsPerItem) {
    GetLogger().Error(error.what());
    ++LoggedErrors;
  }
}

void TIterativeConverter::ReportError(const std::string& message) {
  // Unlike CountRecordError, this leaves ErrorCount alone. Item-level messages therefore neither
  // count toward ErrorsToAllow nor lower ConvertedRows.
  Status.LastError = "On record index " + std::to_string(CurrentIndex()) + ", " + message;
  Status.FireError();
  GetLogger().Error(message);
}

// --- TGridDataConverter --------------------------------------------------------------------------

void TGridDataConverter::Init() {
  TLogger& log = GetLogger();
  log.Debug("TGridDataConverter.Init ConvertItem.Prepare");
  Item->Prepare();
  log.Debug("TGridDataConverter.Init DataReader");
  Reader = Item->DataReader;
  log.Debug("TGridDataConverter.Init DataWriter");
  Writer = Item->DataWriter;
  log.Debug("TGridDataConverter.Init BadFileCreator");
  BadFile = &Item->BadFile;
  ErrorsToAllow = Item->ErrorsToAllow();
  Status.SourceText = Reader->SourceText();
  Status.TargetText = Writer->TargetText();
  log.Debug("TGridDataConverter.SetupNeedDebugOnRecordLevel: -1");
  log.Debug("TGridDataConverter.Init DataReader.Open");
  Reader->Open();
  log.Debug("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
  Item->DoAfterDataReaderOpen();
  log.Debug("TGridDataConverter.Init BadFileCreator.StartCreate");
  BadFile->StartCreate();
  // Read after DoAfterDataReaderOpen has already raised on a writer with too few columns, so every
  // read column has a writer column.
  ColumnCount = Reader->FieldCount();
}

void TGridDataConverter::StartConvert() {
  TIterativeConverter::StartConvert();
  TLogger& log = GetLogger();
  try {
    // A shared destination's BeforeWork runs for the first item only; DestStarted tells later
    // items and Prepare that it is running.
    if (!Item->IsSharedDest() || !Item->DestStarted) {
      log.Debug("TGridDataConverter.StartConvert DataWriter.BeforeWork");
      Writer->BeforeWork();
      Item->DestStarted = true;
    }
    log.Debug("TGridDataConverter.StartConvert DataReader.GotoIndex");
    // Record indexes start at 1, matching the row selection wrapper.
    Reader->GotoIndex(1);
    log.Debug("TGridDataConverter.StartConvert Done");
  } catch (const std::exception& error) {
    // The failure goes to Status, then is raised again, so Execute cleans up and passes it on.
    ReportError(error.what());
    throw Error(error.what());
  }
}

void TGridDataConverter::EndConvert() {
  TLogger& log = GetLogger();
  try {
    if (Item->IsSharedDest()) {
      // Every item's rows are made durable at its end; the destination itself is finished once
      // the run is over (FinishSharedDestination).
      Writer->CommitItem();
    } else {
      log.Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
      // Cleared before AfterWork, so a failing finish does not leave the destination marked as
      // started for the next item.
      Item->DestStarted = false;
      Writer->AfterWork();
    }
    log.Debug("TGridDataConverter.EndConvert Done");
  } catch (const std::exception& error) {
    // A failing commit or finish throws from here, which skips the bad-file notice and AdjustTotal
    // below; Execute still runs CleanUp.
    FailUndurableItem(error);
  }
  // Sent through ReportError, so the notice becomes LastError without counting as a record error.
  if (BadFile->HasWritten) ReportError("Please see the Bad File: " + BadFile->FileName + ".");
  TIterativeConverter::EndConvert();
}

std::string TGridDataConverter::FinishSharedDestination() {
  // Returns empty text when there is nothing to finish or it finished, and the error message when
  // it failed; it never throws.
  if (Item == nullptr || !Item->DestStarted || Item->DataWriter == nullptr) return {};
  // Cleared first, so AfterWork runs at most once even when it throws.
  Item->DestStarted = false;
  try {
    GetLogger().Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
    Item->DataWriter->AfterWork();
    GetLogger().Debug("TGridDataConverter.EndConvert Done");
    return {};
  } catch (const std::exception& error) {
    ReportError(error.what());
    return error.what();
  }
}

void TGridDataConverter::CleanUp() {
  if (BadFile != nullptr) BadFile->Finish();
  if (Reader != nullptr) Reader->Close();
}

bool TGridDataConverter::HasNext() {
  return Reader->HasNext();
}

void TGridDataConverter::Next() {
  Reader->Next();
}

bool TGridDataConverter::IsTotalUnknown() {
  return Reader->IsCountUnknown();
}

void TGridDataConverter::CalcTotalRows() {
  Status.TotalRows = Reader->RecordCount();
  GetLogger().Debug("CalcTotalRows: " + std::to_string(Status.TotalRows));
}

int TGridDataConverter::CurrentIndex() {
  return Reader->RecordIndex();
}

void TGridDataConverter::ConvertOneRecord() {
  Writer->NewRecord();
  // The first value that cannot be read or set ends the record, and the writer never gets Write
  // for it.
  for (int i = 0; i < ColumnCount; ++i) {
    std::string value;
    try {
      value = Reader->FilteredValue(i);
    } catch (const std::exception& error) {
      GetLogger().Debug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" +
                        std::to_string(i) + ")");
      // A read failure is counted but not sent to the bad file, unlike a set or write failure.
      CountRecordError("Read Data Error, at: " + Reader->PositionText(), error);
      return;
    }
    try {
      Writer->SetValue(i, value);
    } catch (const std::exception& error) {
      GetLogger().Debug("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" +
                        std::to_string(i) + ")");
      CountRecordError("Set Value Error, at " + Reader->PositionText() +
                           ", Col: " + std::to_string(i) + " [" + Reader->FieldName(i) + "]" +
                           ", Value: " + value,
                       error);
      // The bad file gets the reader's raw values, not the filtered value that was refused.
      BadFile->WriteRecord();
      return;
    }
  }
  try {
    Writer->Write();
  } catch (const std::exception& error) {
    // The rows since the last commit are gone.
    if (Writer->LostUncommittedRows()) FailUndurableItem(error);
    // This point is reached only when the writer kept its earlier rows; otherwise
    // FailUndurableItem has thrown and ended the item.
    if (Status.ErrorCount < kDetailedWriteErrors) {
      GetLogger().Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write " +
                        Reader->PositionText() + ": " + error.what());
    } else if (Status.ErrorCount == kDetailedWriteErrors) {
      GetLogger().Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
    }
    // The error text lists each column's trimmed raw value and its character count, one line per
    // column after the position line.
    std::string text = "Write Data Error, at: " + Reader->PositionText() + "\r\n";
    for (int i = 0; i < ColumnCount; ++i) {
      const std::string v(text::Trim(Reader->Value(i)));
      text += "Col: " + std::to_string(i) + "  Value: " + v +
              "  Length: " + std::to_string(text::CharCount(v)) + "\r\n";
    }
    CountRecordError(text, error);
    BadFile->WriteRecord();
    // A destination that takes no more rows ends the loop, but only after this record has been
    // counted and written to the bad file.
    if (!Writer->AcceptsMoreRows()) StopForFullDestination(error);
  }
}

void TGridDataConverter::FailUndurableItem(const std::exception& error) {
  // Rows that could not be made durable must not be reported as converted: the item fails.
  ReportError(error.what());
  // OnEnd is fired here because the throw skips the base EndConvert.
  Status.Finish();
  throw Error(error.what());
}

void TGridDataConverter::StopForFullDestination(const std::exception& error) {
  // Every later record would be refused the same way: the load ends here, and EndConvert still
  // makes the rows before this one durable.
  Status.BreakMessage = LastLine(error.what()) + " ";
  GetLogger().Info(Status.BreakMessage);
  Status.FireBreak();
  Stop();
}

}  // namespace vellutab
