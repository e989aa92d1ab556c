/*
 * Runs a session one item at a time. For each index, ConfigOne configures the single shared item_,
 * Converter runs its record loop, and AfterConvertOne hands the index back to the mapping options.
 * Each result is recorded in FailedNames or SucceededNames, in Outcomes and in the batch outputer.
 * A shared destination is finished once after the items, even when the run raises. Execute
 * connects Converter.Status to a convert outputer and turns any raised error into RunError and a
 * false result.
 */
#include "engine/session_executor.h"

#include <algorithm>
#include <cstdio>

#include "engine/bad_file_creator.h"
#include "log/log.h"
#include "model/session.h"
#include "model/session_factory.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/run_mode.h"
#include "platform/text.h"

namespace vellutab {
namespace {

// `text` with its line breaks turned into blanks, trimmed.
std::string OneLine(std::string text) {
  // Example: "a\r\nb " becomes "a  b", with each break character turned into its own blank and the
  // trailing blank trimmed.
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return std::string(text::Trim(text));
}

}  // namespace

void ConfigOne(TConvertSession& session, int index, TConvertItem& item,
               const std::string& run_log_file) {
  // The mapping options select the item first, so the options configured below belong to this
  // index.
  session.ItemMapOptions->ConfigItem(index);
  for (TDataConvertModel* options : session.Options())
    GetLogger().Debug(options->Description());
  TSourceOptions& source = *session.SourceSetOptions->SourceOptions;
  item.Configure(source, *session.DestSetOptions->DestOptions, *session.RowsSelectOptions,
                 *session.MiscOptions);
  std::string data_file;
  source.GetParam("datafile", data_file);
  // Both the session's log file and the run's log file are checked, and an empty one is skipped.
  // The check raises before the item writes anything.
  for (const std::string& log_file : {session.MiscOptions->LogFile, run_log_file}) {
    if (log_file.empty()) continue;
    if (log_file == source.SourceName() || files::SamePath(log_file, data_file) ||
        files::SamePath(log_file, session.FileName)) {
      throw Error("Log File can not set to Source Data File.");
    }
  }
  // An output file of the item must not be any of these either.
  item.RunFiles = {data_file, session.FileName, session.MiscOptions->LogFile, run_log_file};
}

void AfterConvertOne(TConvertSession& session, int index) {
  session.ItemMapOptions->AfterConvertOne(index);
}

int SessionItemCount(TConvertSession& session) {
  return session.ItemMapOptions->ItemCount();
}

// Converter keeps a pointer to item_, which lives as long as this executor.
TConvertSessionExecutor::TConvertSessionExecutor() {
  Converter.SetItem(&item_);
}

void TConvertSessionExecutor::SetSession(TConvertSession* session) {
  TSessionExecutor::SetSession(session);
  Converter.SetItem(&item_);
}

void TConvertSessionExecutor::Stop() {
  Stopped = true;
  // Two flags are set: the executor's flag stops ConvertItems before the next item, and
  // Converter's flag ends the current item's record loop before its next record.
  Converter.Stop();
  Output("Stopped");
}

void TConvertSessionExecutor::Report(const std::string& text) {
  Output(text);
  GetLogger().Debug(text);
}

bool TConvertSessionExecutor::Execute() {
  if (IsGuiMode()) WriteRunTemplate();
  bool result = false;
  try {
    ItemCount = SessionItemCount(*Session);
    if (BatchOutputer != nullptr) {
      BatchOutputer->Start();
      BatchOutputer->SetItemCount(ItemCount);
    }
    // An outputer that is not a TConvertOutputer receives only text lines, not status events.
    ConvertOutputer = dynamic_cast<TConvertOutputer*>(Outputer);
    if (ConvertOutputer != nullptr) {
      ConvertOutputer->SetStatus(&Converter.Status);
      ConvertOutputer->Attach();
    }
    Convert();
    result = true;
  } catch (const std::exception& error) {
    RunError = error.what();
    if (Outputer != nullptr) {
      // Writing the error can itself raise, for example on a log-file failure. That is swallowed
      // so the logger still records the original error.
      try {
        Outputer->Output(error.what());
      } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): logged just below
      }
    }
    GetLogger().Error(std::string("In TConvertSessionExecutor.Execute, ") + error.what());
  }
  ReportIfErrors("Convert Has Exception.");
  return result;
}

void TConvertSessionExecutor::WriteRunTemplate() {
  const std::string path = paths::AppDataDir(paths::kProductName) + "recent." + Session->DefaultExt;
  // A template that cannot be created is only logged, and the run goes on.
  if (const std::string error = files::CreateOrEmptyFile(path); !error.empty()) {
    GetLogger().Debug("Cannot create template session file \"" + path + "\": " + error);
    return;
  }
  try {
    Session->SaveOptions(path);
    GetLogger().Debug(files::ReadWholeFile(path));
  } catch (const std::exception& error) {
    GetLogger().Debug(std::string("Cannot dump session file: ") + error.what());
  }
}

void TConvertSessionExecutor::Convert() {
  const std::string noun = SetNoun(Session->ConvertTypeOptions->SourceType);
  TotalRecords = 0;
  FailedNames.clear();
  SucceededNames.clear();
  Outcomes.clear();
  AfterRunErrors.clear();
  RunError.clear();
  // Cleared so the first item of this run starts the shared destination again.
  item_.DestStarted = false;
  Report("Start Convert");
  int attempted = 0;
  try {
    // The catch-all makes the shared destination finish on any error before it is re-raised.
    ConvertItems(attempted);
  } catch (...) {
    FinishDestination();
    throw;
  }
  FinishDestination();
  // Cleared after a finished run so the next Execute is not stopped before its first item.
  Stopped = false;
  Report("Total Convert Records: " + std::to_string(TotalRecords));
  Report("End Convert");
  // The summary is written only for multi-item runs. Example: 5 attempted and 2 in FailedNames
  // gives "Succeeded 3". Items that failed in configuration count as attempted.
  if (ItemCount > 1) {
    const int failed = static_cast<int>(FailedNames.size());
    Report("Total " + std::to_string(ItemCount) + " " + noun);
    Report("Converted " + std::to_string(attempted) + " " + noun);
    Report("Succeeded " + std::to_string(attempted - failed) + " " + noun);
    Report("Failed (partly) " + std::to_string(failed) + " " + noun);
    if (failed > 0) {
      Report("Failed (partly) " + noun + ":");
      for (const std::string& name : FailedNames)
        Report(name);
    }
  }
  if (BatchOutputer != nullptr) BatchOutputer->Finish(TotalRecords);
  // Only fully succeeded items reach AfterConvertAll; partly converted ones are left out.
  AfterRunErrors = Session->SourceSetOptions->AfterConvertAll(SucceededNames);
}

void TConvertSessionExecutor::ConvertItems(int& attempted) {
  for (int i = 0; i < ItemCount && !Stopped; ++i) {
    ++attempted;
    TSourceOptions& source = *Session->SourceSetOptions->SourceOptions;
    try {
      // The outputer's log file is passed in, so ConfigOne can refuse it as a source or session
      // file.
      ConfigOne(*Session, i, item_, Outputer != nullptr ? Outputer->LogFile : std::string());
    } catch (const std::exception& error) {
      std::string name = source.SourceName();
      // A source with no name is reported by its index.
      if (name.empty()) name = "Item on index: " + std::to_string(i);
      HandleItemError(error, "ConvertSession.ConfigOne(" + std::to_string(i) + ")");
      FailedNames.push_back(name);
      const std::string file = source.SourceFileName();
      // A configuration failure records 0 rows and no bad-record file, and falls back to the name
      // when there is no source file.
      Outcomes.push_back({file.empty() ? name : file, "Failed", OneLine(error.what()), 0, ""});
      continue;
    }
    const std::string name = source.SourceName();
    if (item_.ShouldConvertData()) {
      try {
        Converter.Execute();
      } catch (const std::exception& error) {
        char text[512];
        // StepName is preferred over the error message. The line is cut at 511 characters.
        std::snprintf(text, sizeof text, "MaybeExceptReason: %s , DataIndex: %d. ",
                      (Converter.StepName.empty() ? error.what() : Converter.StepName.c_str()),
                      Converter.LoopCount);
        GetLogger().Debug(text);
        HandleItemError(error, "GridDataConverter.Execute");
        FailedNames.push_back(name);
        Outcomes.push_back(
            {source.SourceFileName(), "Failed", OneLine(error.what()), 0, WrittenBadFile()});
        continue;
      }
    }
    try {
      // An AfterConvertOne failure is only logged, and the item is still counted.
      AfterConvertOne(*Session, i);
    } catch (const std::exception& error) {
      GetLogger().Debug(error.what());
    }
    TotalRecords += Converter.Status.ConvertedRows;
    // An item counts as partly converted when it was stopped or any record was rejected. Its
    // message is then FirstError, or the one-line break message when there is none.
    const bool partly = Converter.IsStopped() || Converter.Status.ErrorCount > 0;
    (partly ? FailedNames : SucceededNames).push_back(name);
    if (partly) {
      const TConvertStatus& status = Converter.Status;
      Outcomes.push_back(
          {source.SourceFileName(), "Partly",
           status.FirstError.empty() ? OneLine(status.BreakMessage) : status.FirstError,
           status.ConvertedRows, WrittenBadFile()});
    }
    ReportItem(source.SourceFileName(), partly ? "Partly" : "Success",
               Session->DestSetOptions->DestOptions->DestName());
  }
}

void TConvertSessionExecutor::FinishDestination() {
  const std::string error = Converter.FinishSharedDestination();
  if (error.empty()) return;
  HandleItemError(Error(error), "GridDataConverter.FinishDestination");
}

std::string TConvertSessionExecutor::WrittenBadFile() const {
  const TBadFileCreator* bad_file = Converter.BadFile;
  // A bad-record file is named only when something was written to it.
  return bad_file != nullptr && bad_file->HasWritten ? bad_file->FileName : std::string();
}

void TConvertSessionExecutor::Output(const std::string& text) {
  if (Outputer != nullptr) Outputer->Output(text);
}

void TConvertSessionExecutor::HandleItemError(const std::exception& error,
                                              const std::string& place) {
  Output("Convert Failed");
  Output("ConvertSessionExecutor.Convert " + place + " Exception");
  Output(error.what());
  // This hint is added only when the trimmed message is exactly that text.
  if (text::Trim(error.what()) == "I/O error 32") {
    Output("Please close data file if it is opened in other application.");
  }
  ReportItem(Session->SourceSetOptions->SourceOptions->SourceFileName(), "Failed",
             Session->DestSetOptions->DestOptions->DestName());
  GetLogger().Error("In " + place + ", " + error.what());
}

void TConvertSessionExecutor::ReportItem(const std::string& source_name, const std::string& status,
                                         const std::string& dest_name) {
  if (BatchOutputer == nullptr) return;
  BatchOutputer->BeginItem(source_name);
  BatchOutputer->ItemStatus(status);
  // Failed items report no row count.
  if (status != "Failed") BatchOutputer->ItemRows(Converter.Status.ConvertedRows);
  BatchOutputer->ItemDest(dest_name);
}

}  // namespace vellutab
