#pragma once

// Answers the modal windows an action opens, as a user would: each answer runs once a window of
// the expected object or class name is the active modal window.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace vellutab::testing {

struct ModalAnswer {
  QString window;  // object name, or class name such as "QMessageBox"
  std::function<void(QWidget*)> answer;
};

// Runs `action` (which may block in modal loops) while the answers are given in order; returns
// how many were given. A window that never shows up leaves its answer ungiven.
inline int RunAnswering(const std::function<void()>& action, std::vector<ModalAnswer> answers) {
  std::size_t next = 0;
  QPointer<QWidget> answered;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (next >= answers.size()) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == answered) return;
    if (modal->objectName() != answers[next].window &&
        QString::fromLatin1(modal->metaObject()->className()) != answers[next].window) {
      return;
    }
    answered = modal;
    // The answer may open another modal loop; it runs outside this timer so polling goes on.
    QTimer::singleShot(0, modal, [modal, answer = answers[next].answer] { answer(modal); });
    ++next;
  });
  poll.start();
  action();
  // Answers to windows that open after the action returned (none normally).
  for (int i = 0; i < 50 && next < answers.size(); ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return static_cast<int>(next);
}

}  // namespace vellutab::testing
