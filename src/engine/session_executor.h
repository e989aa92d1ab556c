#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/batch_outputers.h"
#include "engine/convert_item.h"
#include "engine/converter.h"
#include "engine/outputers.h"

namespace vellutab {

class TConvertSession;

// Runs a session and reports to an outputer.
class TSessionExecutor {
 public:
  TSessionExecutor() = default;
  TSessionExecutor(const TSessionExecutor&) = delete;
  TSessionExecutor& operator=(const TSessionExecutor&) = delete;
  virtual ~TSessionExecutor() = default;

  virtual void SetSession(TConvertSession* session) { Session = session; }
  // True when the run completed; false when it ended with an error (which was reported).
  virtual bool Execute() = 0;
  virtual void Stop() = 0;

  void SetOutputer(TOutputer* outputer) { Outputer = outputer; }

  TConvertSession* Session = nullptr;  // not owned
  TOutputer* Outputer = nullptr;       // not owned
};

// Runs a conversion session item by item: configures each item, runs the row converter, classes
// the item as "Success", "Partly" or "Failed" and reports the totals.
class TConvertSessionExecutor : public TSessionExecutor {
 public:
  TConvertSessionExecutor();

  void SetSession(TConvertSession* session) override;
  bool Execute() override;
  // Ends the run after the current item.
  void Stop() override;
  virtual void Convert();

  void SetBatchOutputer(TBatchOutputer* batch_outputer) { BatchOutputer = batch_outputer; }
  // Outputs the text and logs it at debug level.
  void Report(const std::string& text);

  bool Stopped = false;
  int ItemCount = 0;
  int TotalRecords = 0;
  TGridDataConverter Converter;
  TConvertOutputer* ConvertOutputer = nullptr;  // Outputer, when it follows the converter
  TBatchOutputer* BatchOutputer = nullptr;      // not owned

  // What became of an item that did not fully succeed.
  struct TItemOutcome {
    std::string Name;        // the source file
    std::string Status;      // "Partly" or "Failed"
    std::string FirstError;  // on one line
    int ConvertedRows = 0;
    std::string BadFile;  // where its rejected records went; empty when none were written
  };

  // The item names of the last run.
  std::vector<std::string> SucceededNames;
  std::vector<std::string> FailedNames;
  std::vector<TItemOutcome> Outcomes;  // the items of FailedNames, in run order
  // What the run could not do after its items (moving loaded files), and the error that ended a
  // run early; a run with either has not done all it was asked.
  std::vector<std::string> AfterRunErrors;
  std::string RunError;

 private:
  void Output(const std::string& text);
  void WriteRunTemplate();
  void ConvertItems(int& attempted);
  void HandleItemError(const std::exception& error, const std::string& place);
  void ReportItem(const std::string& source_name, const std::string& status,
                  const std::string& dest_name);
  void FinishDestination();
  std::string WrittenBadFile() const;

  // The convert item of the session being run: it prepares each item for the converter.
  TConvertItem item_;
};

// The session's part of running an item: the item map configures item `index`, every option
// object is described in the log and `item` receives the item's option objects. Raises
// "Log File can not set to Source Data File." when the session's log file, or the run's own log
// file, is the item's data file or the session file (compared as canonical paths).
void ConfigOne(TConvertSession& session, int index, TConvertItem& item,
               const std::string& run_log_file = "");
void AfterConvertOne(TConvertSession& session, int index);
int SessionItemCount(TConvertSession& session);

}  // namespace vellutab
