#pragma once

#include <QApplication>
#include <QCursor>

namespace vellutab::ui {

// The busy cursor for as long as the object lives, however the work ends.
class Hourglass {
 public:
  Hourglass() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~Hourglass() { QApplication::restoreOverrideCursor(); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;
};

}  // namespace vellutab::ui
