#pragma once

// The window that reports an error nothing else handled: the message, a screenshot of the
// window the user was in, the diagnostic log, and sending all of it to the maker (or saving it
// as a file when no report server is configured).

#include <QDialog>
#include <string>

#include "periphery/exception_report.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace vellutab::ui {

class TExceptionReportDlg : public QDialog {
 public:
  // `screenshot` is the path of the screenshot file, empty when there is none. `server` is the
  // report server; empty: the report is saved as a file instead.
  TExceptionReportDlg(const std::string& message, const std::string& screenshot, std::string server,
                      QWidget* parent);

  TExceptionReport& Report() { return report_; }
  // What the report server answered; empty when nothing was sent or sending failed.
  const std::string& Answer() const { return answer_; }
  // Sends the report with the parts the check boxes include; a failure is shown in a message box.
  void SendReport();

 private:
  TExceptionReport report_;
  std::string screenshot_;
  std::string server_;
  std::string answer_;
  QLabel* notify_;
  QCheckBox* include_screenshot_;
  QCheckBox* include_log_;
};

// Saves a screenshot of the active window, shows the report window for `message` and then the
// server's answer, if any; returns when they are closed. An error raised while reporting falls
// back to the "System Error" box, as does an error met while a report window is open.
void ShowExceptionReport(const std::string& message);

// Where the screenshot of a report goes: "screenshot.jpg" in the product's data folder.
std::string ScreenshotFileName();

}  // namespace vellutab::ui
