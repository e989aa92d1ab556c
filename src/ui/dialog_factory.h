#pragma once

// The main window's dialogs that are not its children: the about box and the start dialog.

#include "ui/logic/start_task.h"

class QWidget;

namespace vellutab::ui {

class TDialogFactory {
 public:
  void ShowAbout(QWidget* parent) const;
  // "Start a task - Vellutab", modal; what the user chose.
  TStartTaskChoice ShowStartTask(QWidget* parent) const;
  // The start dialog, unless the user turned it off or this factory showed it before.
  TStartTaskChoice ShowStartTaskOnce(QWidget* parent);

 private:
  bool start_task_shown_ = false;
};

}  // namespace vellutab::ui
