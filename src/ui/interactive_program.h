#pragma once

// The interactive program's frame: the Qt application object with the program's exception hook,
// the "System Error" box, and the call that runs the main window.

#include <QApplication>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

namespace vellutab::ui {

// An exception escaping an event handler is logged and reported, and the program goes on.
class TVellutabApplication : public QApplication {
 public:
  TVellutabApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Logs and reports an exception that reached the top of an interactive action: through the
// application object's HandleException (the log, "exception.log", the error box).
void ReportException(const std::exception& error);

// A handler whose exceptions are reported instead of unwinding through Qt. It takes exactly the
// arguments the handler takes, so Qt passes a handler without arguments none of the signal's.
template <class Handler>
struct TGuardedHandler {
  Handler handler;

  template <class... Args>
  requires std::is_invocable_v<const Handler&, Args...>
  void operator()(Args&&... args) const {
    try {
      handler(std::forward<Args>(args)...);
    } catch (const std::exception& error) {
      ReportException(error);
    }
  }
};

template <class Handler>
TGuardedHandler<Handler> Guarded(Handler handler) {
  return {std::move(handler)};
}

// The error box titled "System Error" over the active window.
void ShowSystemError(const std::string& message);

// Makes the messages, questions and busy cursor that window-less code asks for real message
// boxes and the hourglass, errors the exception report window, and lets long work process the
// windows' events between its steps.
void InstallMessageBoxes();

// Creates the application object, shows the main window and runs the message loop until it
// closes. Only the interactive branch of a run calls this.
void RunInteractiveProgram();

}  // namespace vellutab::ui
