#pragma once

// Small helpers of the windows built in code.

#include <QLabel>
#include <QString>
#include <string_view>

#include "ui/qt_text.h"

namespace vellutab::ui {

// `widget` with the object name `name` (the component name tests and bindings find it by).
template <class T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A greyed, word-wrapped explanation under the fields it explains.
inline QLabel* Note(std::string_view text, QWidget* parent) {
  auto* label = new QLabel(ToQ(text), parent);
  label->setWordWrap(true);
  label->setEnabled(false);
  return label;
}

}  // namespace vellutab::ui
