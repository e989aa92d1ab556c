#pragma once

// Answers the modal windows an action opens, as a user would: each answer runs once a window of
// the expected object or class name is the active modal window. A modal window that stays in
// front unanswered (an error box the test did not expect, say) fails the test and is closed, so
// that the action returns instead of waiting for a click that never comes.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vellutab::testing {

struct ModalAnswer {
  QString window;  // object name, or class name such as "QMessageBox"
  std::function<void(QWidget*)> answer;
};

// How long a modal window may stay in front without an answer before it counts as stuck: far
// longer than any window of the tests needs to do its work, even in a sanitizer build.
constexpr int kStuckModalMilliseconds = 30000;

// Fails the test with what `modal` says, and closes it.
inline void CloseStuckModal(QWidget* modal) {
  QString says = modal->windowTitle();
  if (const auto* box = qobject_cast<QMessageBox*>(modal)) says += ": " + box->text();
  ADD_FAILURE() << "A modal window stayed open unanswered: "
                << (modal->objectName().isEmpty() ? modal->metaObject()->className()
                                                  : modal->objectName().toStdString())
                << " (" << says.toStdString() << ")";
  if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    dialog->reject();
  } else {
    modal->close();
  }
}

// Runs `action` (which may block in modal loops) while the answers are given in order; returns
// how many were given. A window that never shows up leaves its answer ungiven.
inline int RunAnswering(const std::function<void()>& action, std::vector<ModalAnswer> answers) {
  std::size_t next = 0;
  QPointer<QWidget> answered;
  QPointer<QWidget> waiting;  // the modal window in front since `since` started
  QElapsedTimer since;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != waiting) {
      waiting = modal;
      since.start();
    } else if (modal != nullptr && since.hasExpired(kStuckModalMilliseconds)) {
      waiting = nullptr;
      CloseStuckModal(modal);
      return;
    }
    if (next >= answers.size()) return;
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
