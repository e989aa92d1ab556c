#pragma once

// The run page: the controller that runs the session on the page's progress bars, labels and
// output memo, and the controls it draws on.

#include <memory>
#include <string>

#include "engine/batch_outputers.h"
#include "engine/outputers.h"
#include "engine/session_executor.h"
#include "ui/logic/forms/data_convert_controller.h"

namespace vellutab {

class TConvertSession;
class TUniConnection;

// A progress block of the page (bar, counters, percentage, notices) as a monitor drives it.
class TPageProgressControls : public TProgressControls {
 public:
  // The controls are not owned.
  TPageProgressControls(TProgressControl& bar, TLabelControl& status, TLabelControl& percent,
                        TLabelControl& message)
      : bar_(bar), status_(status), percent_(percent), message_(message) {}
  int BarMax() const override { return bar_.Max(); }
  void SetBarMax(int max) override { bar_.SetMax(max); }
  void SetBarPosition(int position) override { bar_.SetPosition(position); }
  std::string StatusText() const override { return status_.Caption(); }
  void SetStatusText(const std::string& text) override { status_.SetCaption(text); }
  void SetPercentText(const std::string& text) override { percent_.SetCaption(text); }
  void SetMessageText(const std::string& text) override { message_.SetCaption(text); }

 private:
  TProgressControl& bar_;
  TLabelControl& status_;
  TLabelControl& percent_;
  TLabelControl& message_;
};

class TMemoOutputWindow : public TOutputWindow {
 public:
  explicit TMemoOutputWindow(TMemoControl& memo) : memo_(memo) {}
  void AddLine(const std::string& text) override { memo_.AddLine(text); }
  void ClearLines() override { memo_.Clear(); }

 private:
  TMemoControl& memo_;
};

// The item block: bar, labels and the output memo; the package also finds "View".
class TConvertExecuteUIPackage : public TPartUIPackage {
 public:
  std::string_view ClassName() const override { return "TConvertExecuteUIPackage"; }
  void Bind(TPageForm& form) override;

  TProgressControl* Bar = nullptr;
  TLabelControl* Message = nullptr;
  TLabelControl* Notify = nullptr;
  TLabelControl* Percent = nullptr;
  TMemoControl* Output = nullptr;
  TButtonControl* View = nullptr;
};

// Adds the block of the whole batch of workbooks.
class TNItemConvertExecuteUIPackage : public TConvertExecuteUIPackage {
 public:
  std::string_view ClassName() const override { return "TNItemConvertExecuteUIPackage"; }
  void Bind(TPageForm& form) override;

  TProgressControl* BatchBar = nullptr;
  TLabelControl* BatchMessage = nullptr;
  TLabelControl* BatchNotify = nullptr;
  TLabelControl* BatchPercent = nullptr;
};

// Runs the session on the page. The run stays on the caller's thread; between records the
// engine lets pending user events (such as "Stop") through.
class TConvertSessionExecuteController : public TDataConvertController {
 public:
  TConvertSessionExecuteController();
  std::string_view ClassName() const override { return "TConvertSessionExecuteController"; }
  void InitUI() override;
  // The session is not owned.
  void SetSession(TConvertSession* session) { session_ = session; }
  // The target's connection (not owned; may be null), checked and reopened before each run.
  void SetTargetConnection(TUniConnection* connection) { connection_ = connection; }

  // Checks the connection, then converts; false when the run did not start.
  bool Run();
  // Asks the running conversion to stop at its next record.
  void Stop();
  bool Running() const { return running_; }

  TConvertSessionExecutor& Executor() { return executor_; }

 private:
  TConvertSession* session_ = nullptr;
  TUniConnection* connection_ = nullptr;
  TConvertSessionExecutor executor_;
  TProgressConvertOutputer outputer_;
  std::unique_ptr<TPageProgressControls> controls_;
  std::unique_ptr<TMemoOutputWindow> window_;
  bool running_ = false;
};

// Adds the batch block, moved once per workbook.
class TNItemConvertSessionExecuteController : public TConvertSessionExecuteController {
 public:
  // `source_type` names the items in the batch block's counters ("files").
  explicit TNItemConvertSessionExecuteController(std::string source_type)
      : source_type_(std::move(source_type)) {}
  std::string_view ClassName() const override { return "TNItemConvertSessionExecuteController"; }
  void InitUI() override;

 private:
  std::string source_type_;
  TProgressBatchOutputer batch_outputer_;
  std::unique_ptr<TPageProgressControls> batch_controls_;
};

}  // namespace vellutab
