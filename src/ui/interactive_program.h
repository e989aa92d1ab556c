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

// Wraps a handler so that an exception it raises is reported instead of unwinding through Qt.
// A handler that takes no arguments ignores those of the signal.
template <class Handler>
auto Guarded(Handler handler) {
  return [handler = std::move(handler)](auto&&... args) {
    try {
      if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>) {
        handler(std::forward<decltype(args)>(args)...);
      } else {
        handler();
      }
    } catch (const std::exception& error) {
      ReportException(error);
    }
  };
}

// The error box titled "System Error" over the active window.
void ShowSystemError(const std::string& message);

// Makes the messages, questions and busy cursor that window-less code asks for real message
// boxes and the hourglass, and errors the exception report window.
void InstallMessageBoxes();

// Creates the application object, shows the main window and runs the message loop until it
// closes. Only the interactive branch of a run calls this.
void RunInteractiveProgram();

}  // namespace vellutab::ui
