/*
 * Wires the run page's progress controls and output memo to the session executor and runs it. The
 * constructor gives the executor its outputer. InitUI then attaches the page's controls to that
 * outputer, and on the N-item page also a batch outputer, before Run can show progress. Run checks
 * the target connection, marks the controller as running for the length of Execute, and hands the
 * session to the executor.
 */
#include "ui/logic/forms/run_area.h"

#include "dac/uni_connection.h"
#include "model/session.h"
#include "model/session_factory.h"
#include "ui/logic/forms/user_messages.h"

namespace vellutab {
namespace {

// Reopens a closed connection; shows the database's message when that fails.
bool CheckConnection(TUniConnection* connection) {
  // With no connection set there is nothing to check, so the run may go ahead.
  if (connection == nullptr) return true;
  try {
    if (!connection->Connected()) connection->Connect();
    return true;
  } catch (const std::exception& error) {
    ShowMessage(error.what());
    return false;
  }
}

// Clears the flag however the run ends.
class TRunningFlag {
 public:
  // Set on construction and cleared in the destructor, so running_ is false again even when
  // Execute throws.
  explicit TRunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~TRunningFlag() { flag_ = false; }
  TRunningFlag(const TRunningFlag&) = delete;
  TRunningFlag& operator=(const TRunningFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void TConvertExecuteUIPackage::Bind(TPageForm& form) {
  TPartUIPackage::Bind(form);
  Bar = &form.Find<TProgressControl>("pbConvert");
  Message = &form.Find<TLabelControl>("lblMessage");
  Notify = &form.Find<TLabelControl>("lblNotify");
  Percent = &form.Find<TLabelControl>("lblPercent");
  Output = &form.Find<TMemoControl>("memOutput");
  View = &form.Find<TButtonControl>("btnView");
}

void TNItemConvertExecuteUIPackage::Bind(TPageForm& form) {
  TConvertExecuteUIPackage::Bind(form);
  BatchBar = &form.Find<TProgressControl>("pbBatch");
  BatchMessage = &form.Find<TLabelControl>("lblBatchMessage");
  BatchNotify = &form.Find<TLabelControl>("lblBatchNotify");
  BatchPercent = &form.Find<TLabelControl>("lblBatchPercent");
}

TConvertSessionExecuteController::TConvertSessionExecuteController() {
  executor_.SetOutputer(&outputer_);
}

void TConvertSessionExecuteController::InitUI() {
  auto& package =
      CastTo<TConvertExecuteUIPackage>(UIPackage(), "TUIPackage", "TConvertExecuteUIPackage");
  controls_ = std::make_unique<TPageProgressControls>(*package.Bar, *package.Message,
                                                      *package.Percent, *package.Notify);
  window_ = std::make_unique<TMemoOutputWindow>(*package.Output);
  outputer_.AttachControls(controls_.get(), window_.get());
}

bool TConvertSessionExecuteController::Run() {
  // The connection is checked before running_ is raised, so a failed check leaves Running() false.
  if (!CheckConnection(connection_)) return false;
  const TRunningFlag running(running_);
  // session_ must be set beforehand; its log file goes to the outputer before the output is
  // cleared and the first message is written.
  outputer_.SetLogFile(session_->MiscOptions->LogFile);
  outputer_.Clear();
  outputer_.Monitor.SetMessage("Converting...");
  outputer_.Output("Converting...");
  executor_.SetSession(session_);
  executor_.Execute();
  return true;
}

void TConvertSessionExecuteController::Stop() {
  executor_.Stop();
}

void TNItemConvertSessionExecuteController::InitUI() {
  auto& package = CastTo<TNItemConvertExecuteUIPackage>(UIPackage(), "TUIPackage",
                                                        "TNItemConvertExecuteUIPackage");
  batch_controls_ = std::make_unique<TPageProgressControls>(
      *package.BatchBar, *package.BatchMessage, *package.BatchPercent, *package.BatchNotify);
  // The batch controls are attached before the base InitUI builds the item controls, and the batch
  // outputer is given to the executor only after that.
  batch_outputer_.AttachControls(batch_controls_.get(), SetNoun(source_type_));
  TConvertSessionExecuteController::InitUI();
  Executor().SetBatchOutputer(&batch_outputer_);
}

}  // namespace vellutab
