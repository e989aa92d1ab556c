/*
 * Frames the interactive run. The application object carries the product name and icon, and it
 * turns exceptions that escape event delivery into reports. InstallMessageBoxes routes the
 * messages, questions, busy state and errors of window-less code to Qt. RunInteractiveProgram ties
 * these together in this order: application, hooks, main window, message loop. Reports go through
 * the application object's HandleException when one exists, else straight to the log and the error
 * report.
 */
#include "ui/interactive_program.h"

#include <QIcon>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "engine/ui_messages.h"
#include "log/log.h"
#include "platform/paths.h"
#include "ui/exception_report_dlg.h"
#include "ui/logic/forms/user_messages.h"
#include "ui/logic/main_actions.h"
#include "ui/main_form.h"
#include "ui/qt_text.h"

namespace vellutab::ui {

namespace {

// The installed icon comes from the desktop's icon theme; a program run from its build folder
// takes the one the build rendered.
QIcon ProgramIcon() {
  const std::string built =
      paths::ExtractFilePath(paths::ExecutablePath()) + "packaging/icons/256x256/vellutab.png";
  // QIcon::fromTheme falls back to the icon in the build folder when the theme has no "vellutab"
  // entry.
  return QIcon::fromTheme(QStringLiteral("vellutab"), QIcon(ToQ(built)));
}

}  // namespace

TVellutabApplication::TVellutabApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(ToQ(kProductName));
  setApplicationDisplayName(ToQ(kProductName));
  setWindowIcon(ProgramIcon());
}

bool TVellutabApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ReportException(error);
  }
  // Reached only after a caught exception: the event counts as not handled and the loop goes on.
  // Exceptions not derived from std::exception still propagate.
  return false;
}

void ReportException(const std::exception& error) {
  // Without an application object there is no HandleException, so the error is logged and shown
  // here directly.
  if (TApp::Exists()) {
    TApp::Instance().HandleException(error.what());
  } else {
    GetLogger().Error(error.what());
    ShowErrorReport(error.what());
  }
}

void ShowSystemError(const std::string& message) {
  QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("System Error"), ToQ(message));
}

void InstallMessageBoxes() {
  SetErrorReportHandler(ShowExceptionReport);
  SetMessageHandler([](const std::string& text) {
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                             ToQ(text));
  });
  SetQuestionHandler([](const std::string& text) {
    return QMessageBox::question(QApplication::activeWindow(),
                                 QApplication::applicationDisplayName(),
                                 ToQ(text)) == QMessageBox::Yes;
  });
  // Long work (downloads, loads) lets the windows repaint and take a "Stop" between steps.
  SetProcessMessagesHook([] { QCoreApplication::processEvents(); });
  // Qt stacks override cursors, so each busy=true needs one matching busy=false or the hourglass
  // stays.
  SetBusyHandler([](bool busy) {
    if (busy) {
      QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
      QApplication::restoreOverrideCursor();
    }
  });
}

void RunInteractiveProgram() {
  // Without a display Qt would abort; say what to do instead.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("QT_QPA_PLATFORM") == nullptr) {
    std::fputs(
        "vellutab: there is no display to show the main window on; a command-line run takes "
        "name=value arguments (vellutab --help)\n",
        stderr);
    TApp::Instance().ExitCode = 1;
    return;
  }
  // QApplication keeps references to argc and argv, so they are static and outlive the application
  // object.
  static int argc = 1;
  static char program_name[] = "vellutab";
  static char* argv[] = {program_name, nullptr};
  TVellutabApplication application(argc, argv);
  InstallMessageBoxes();
  {
    TMainForm main_form;
    main_form.show();
    QApplication::exec();
  }
  SetErrorReportHandler(nullptr);
}

}  // namespace vellutab::ui
