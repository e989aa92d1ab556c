/*
 * Shows the error report window and then sends or saves the report. ShowExceptionReport saves a
 * screenshot of the active window, runs a TExceptionReportDlg for the message, and then opens any
 * server answer as a web page; a static flag sends an error raised meanwhile to the plain system
 * error box. The dialog builds its TExceptionReport from the message, gathered system facts and
 * the configured password key. Its check boxes decide whether the screenshot and the diagnostic
 * log go in, and SendReport either posts the report to the server, keeping the answer, or saves it
 * as a text file and tells the user where.
 */
#include "ui/exception_report_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/application.h"
#include "excel/adaptive_excel_reader.h"
#include "log/log.h"
#include "periphery/update_check.h"
#include "platform/paths.h"
#include "platform/program_config.h"
#include "platform/shell.h"
#include "platform/system_info.h"
#include "ui/hourglass.h"
#include "ui/interactive_program.h"
#include "ui/qt_text.h"
#include "ui/web_browser_form.h"

namespace vellutab::ui {
namespace {

// For example, "16.0" and "x64" give "16.0 (x64)".
std::string VersionAndBitness(const TOfficeArchitecture& program) {
  return program.ProgramVersion + " (" + program.ProgramArch + ")";
}

// The facts are, in order: the OS text, the program version with a fixed "(x86)" tag, the Access
// and Excel version lines, and the application's system info, which is included only when a TApp
// instance exists.
TReportFacts GatherFacts() {
  return {sysinfo::OsVersionText(), FullVersionText() + " (x86)",
          VersionAndBitness(ReadOfficeArchitecture("AccessPath")),
          VersionAndBitness(ReadOfficeArchitecture("ExcelPath")),
          TApp::Exists() ? TApp::Instance().SystemInfo() : std::string()};
}

// The screenshot, shrunk to fit and opened with the desktop's viewer when clicked.
class TScreenshotImage : public QLabel {
 public:
  TScreenshotImage(const std::string& path, QWidget* parent) : QLabel(parent), path_(path) {
    setObjectName(QStringLiteral("imgScreenshot"));
    setAlignment(Qt::AlignCenter);
    // The box is 24 times the size of the letter "M" in each direction. The picture is scaled to
    // fit within twice that width and that height, keeping its aspect ratio.
    const QSize box = fontMetrics().size(0, QStringLiteral("M")) * 24;
    const QPixmap picture(ToQ(path));
    // A file that cannot be loaded leaves an empty label with the normal cursor.
    if (!picture.isNull()) {
      setPixmap(picture.scaled(box.width() * 2, box.height(), Qt::KeepAspectRatio,
                               Qt::SmoothTransformation));
      setCursor(Qt::PointingHandCursor);
    }
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLabel::mouseReleaseEvent(event);
    // The base handler runs first; then the file opens in the desktop's viewer, and ShellOpen's
    // failure text is ignored.
    if (!path_.empty()) ShellOpen(path_);
  }

 private:
  std::string path_;
};

// Saves the active window's picture as a JPEG of quality 70; the path, or empty when no window
// is active or the picture cannot be saved.
std::string SaveScreenshot() {
  QWidget* active = QApplication::activeWindow();
  if (active == nullptr) return {};
  const std::string path = ScreenshotFileName();
  QImageWriter writer(ToQ(path), "jpg");
  writer.setQuality(70);
  return writer.write(active->grab().toImage()) ? path : std::string();
}

}  // namespace

// The name is fixed, so each new screenshot replaces the previous one.
std::string ScreenshotFileName() {
  return paths::AppDataDir(paths::kProductName) + "screenshot.jpg";
}

TExceptionReportDlg::TExceptionReportDlg(const std::string& message, const std::string& screenshot,
                                         std::string server, QWidget* parent)
    : QDialog(parent),
      report_(message, GatherFacts(), ProgramConfig().PasswordKey),
      screenshot_(screenshot),
      server_(std::move(server)) {
  setObjectName(QStringLiteral("TExceptionReportDlg"));
  setWindowTitle(QStringLiteral("Error Message"));

  // Plain-text format keeps any markup in the message from being rendered.
  const QString shown = ToQ(ShownMessage(message));
  auto* message_label = new QLabel(shown, this);
  message_label->setObjectName(QStringLiteral("lblMessage"));
  message_label->setWordWrap(true);
  message_label->setToolTip(shown);
  message_label->setTextFormat(Qt::PlainText);
  QFont bold = message_label->font();
  bold.setBold(true);
  message_label->setFont(bold);

  notify_ = new QLabel(this);
  notify_->setObjectName(QStringLiteral("lblNotify"));
  notify_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  QString notify_text = QStringLiteral("Report error and search the solution");
  // An engine hint about the message, else about the log, takes the link's place.
  TOfficeVersionSolution solution;
  // The hint search tries the message first and the whole diagnostic log only when that finds no
  // hint. A hint replaces the link text and stores its kind as the report's "keyword" field, which
  // ShowExceptionReport later turns into the second argument of ShowWebPage.
  const TOfficeArchitecture access = ReadOfficeArchitecture("AccessPath");
  solution.Analyze(message, access);
  if (solution.Hint.empty()) solution.Analyze(GetDiagnosticText(), access);
  if (!solution.Hint.empty()) {
    notify_text = ToQ(solution.Hint);
    notify_->setToolTip(notify_text);
    report_.SetField("keyword", solution.HintKind);
  }
  notify_->setWordWrap(true);
  // The hint or the default text is HTML-escaped inside a dummy link; activating it sends the
  // report just as "Send Report" does.
  notify_->setText(QStringLiteral("<a href=\"x\">%1</a>").arg(notify_text.toHtmlEscaped()));
  connect(notify_, &QLabel::linkActivated, this, Guarded([this] {
            {
              // The Hourglass lives only in the inner block, so the busy cursor ends before
              // accept() closes the dialog.
              const Hourglass busy;
              SendReport();
            }
            accept();
          }));

  auto* image = new TScreenshotImage(screenshot_, this);
  include_screenshot_ = new QCheckBox(QStringLiteral("Include Screenshot"), this);
  include_screenshot_->setObjectName(QStringLiteral("chkIncludeScreenshot"));
  // With no screenshot, the box is unchecked and disabled and the image is hidden, so SendReport
  // stores an empty screenshot field.
  include_screenshot_->setChecked(!screenshot_.empty());
  include_screenshot_->setEnabled(!screenshot_.empty());
  image->setVisible(!screenshot_.empty());
  connect(include_screenshot_, &QCheckBox::toggled, image, &QWidget::setVisible);

  auto* log = new QPlainTextEdit(this);
  log->setObjectName(QStringLiteral("memLog"));
  log->setReadOnly(true);
  log->setLineWrapMode(QPlainTextEdit::NoWrap);
  log->setMinimumHeight(log->fontMetrics().lineSpacing() * 8);
  // This is a copy for display. SendReport reads the diagnostic text again, so the report carries
  // the log as it is at sending time.
  log->setPlainText(ToQ(GetDiagnosticText()));
  include_log_ = new QCheckBox(QStringLiteral("Include Log"), this);
  include_log_->setObjectName(QStringLiteral("chkIncludeLog"));
  include_log_->setChecked(true);
  connect(include_log_, &QCheckBox::toggled, log, &QWidget::setVisible);

  auto* send = new QPushButton(QStringLiteral("Send Report"), this);
  send->setObjectName(QStringLiteral("btnSendReport"));
  send->setDefault(true);
  connect(send, &QPushButton::clicked, this, Guarded([this] {
            {
              const Hourglass busy;
              SendReport();
            }
            accept();
          }));
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("btnClose"));
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* checks = new QHBoxLayout;
  checks->addWidget(include_screenshot_);
  checks->addWidget(include_log_);
  checks->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(notify_, 1);
  buttons->addWidget(send);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message_label);
  layout->addWidget(image, 1);
  layout->addLayout(checks);
  layout->addWidget(log, 1);
  layout->addLayout(buttons);
  const QSize text = fontMetrics().size(0, QStringLiteral("M"));
  resize(text.width() * 60, text.height() * 32);
}

void TExceptionReportDlg::SendReport() {
  report_.SetField("screenshot", include_screenshot_->isChecked() ? screenshot_ : std::string());
  // An included log is copied into the report and then cleared from the diagnostics; an excluded
  // log is sent as an empty field.
  if (include_log_->isChecked()) {
    report_.SetField("log", GetDiagnosticText());
    ClearDiagnostics();
  } else {
    report_.SetField("log", "");
  }
  // Reset before each attempt, so a failed send leaves `answer_` empty and ShowExceptionReport
  // opens no page.
  answer_.clear();
  try {
    if (!server_.empty()) {
      // The server's answer is kept for the caller, and no message is shown on success.
      answer_ = report_.Send(server_);
      return;
    }
    // No server to send to: a file the user can attach to a mail instead.
    const std::string file = paths::AppDataDir(paths::kProductName) + "exception_report.txt";
    report_.SaveAs(file);
    std::string text = "The error report was saved as \"" + file + "\"";
    if (!report_.Field("screenshot").empty()) {
      text += ", its screenshot as \"" + report_.Field("screenshot") + "\"";
    }
    text += ".";
    if (!ProgramConfig().SupportEmail.empty()) {
      text += " Please attach it to a mail to " + ProgramConfig().SupportEmail + ".";
    }
    QMessageBox::information(this, windowTitle(), ToQ(text));
  } catch (const std::exception& error) {
    answer_.clear();
    QMessageBox::warning(this, windowTitle(), ToQ(error.what()));
  }
}

void ShowExceptionReport(const std::string& message) {
  // The flag stays true for the whole report. An error reported meanwhile, for example from inside
  // the dialog, goes to the system error box instead of opening a second report window.
  static bool reporting = false;
  if (reporting) {
    ShowSystemError(message);
    return;
  }
  reporting = true;
  try {
    QWidget* parent = QApplication::activeWindow();
    std::string screenshot;
    try {
      screenshot = SaveScreenshot();
    } catch (const std::exception&) {
      // No data folder: a report without a screenshot.
    }
    std::string answer;
    std::string keyword;
    {
      // The dialog is destroyed at the end of this block, after its answer and keyword are copied,
      // so the web page opens with no report window left.
      TExceptionReportDlg dialog(message, screenshot, ProgramConfig().ReportServer, parent);
      dialog.exec();
      answer = dialog.Answer();
      keyword = dialog.Report().Field("keyword");
    }
    if (!answer.empty()) ShowWebPage(answer, !keyword.empty(), parent);
  } catch (const std::exception& error) {
    // Shows the original message with the reporting error appended after a blank line.
    ShowSystemError(message + "\n\n" + error.what());
  }
  // Reached after a normal run and after a caught std::exception; clearing the flag lets later
  // errors open a report again.
  reporting = false;
}

}  // namespace vellutab::ui
