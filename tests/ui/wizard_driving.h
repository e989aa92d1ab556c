#pragma once

// Driving a wizard window as a user does: the widgets of its visible page, its buttons, and paths
// typed into a path edit.

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QString>
#include <string>

#include <gtest/gtest.h>

#include "ui/control_binder.h"

namespace vellutab::testing {

// The widget of that name on the wizard's visible page.
template <class T>
T* OnPage(QWidget* window, const char* name) {
  QWidget* page = window->findChild<QStackedWidget*>()->currentWidget();
  T* widget = page->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

// The visible page's own button of that name, or else the window's.
inline void Press(QWidget* window, const char* button) {
  auto* stack = window->findChild<QStackedWidget*>();
  QPushButton* found =
      stack != nullptr
          ? stack->currentWidget()->findChild<QPushButton*>(QString::fromLatin1(button))
          : nullptr;
  if (found == nullptr) found = window->findChild<QPushButton*>(QString::fromLatin1(button));
  ASSERT_NE(found, nullptr) << button;
  found->click();
}

// Types a path into a path edit of the visible page and leaves it.
inline void TypePath(QWidget* window, const char* name, const std::string& path) {
  QLineEdit* edit = OnPage<ui::TPathComboEdit>(window, name)->Combo()->lineEdit();
  edit->setText(QString::fromStdString(path));
  emit edit->editingFinished();
}

}  // namespace vellutab::testing
