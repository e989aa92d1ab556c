#pragma once

// The new-task wizard: "Custom Data" (program, parameters, folder, creator, comment), "Task Name"
// (name and kind of trigger), "Trigger Details", "Account Info" and "Finish". The task is written
// to the scheduler only when "&Finish" is pressed; until then it is held here.

#include <QDialog>
#include <optional>
#include <string>

#include "automation/scheduled_task.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace vellutab {
class TaskScheduler;
}

namespace vellutab::ui {

class TTriggerPanel;

class TNewTaskWizard : public QDialog {
 public:
  // `scheduler` is not owned. The pickers start at the present time.
  TNewTaskWizard(TaskScheduler& scheduler, QWidget* parent);

  // Starts the task with `program` instead of this program.
  void SetProgram(const std::string& program);
  // The task written by "&Finish"; nothing before.
  const std::optional<ScheduledTask>& Task() const { return held_; }

 private:
  enum Page { kCustomData, kTaskName, kTriggerDetails, kAccountInfo, kFinish };

  QWidget* CustomDataPage();
  QWidget* TaskNamePage();
  QWidget* TriggerDetailsPage();
  QWidget* AccountInfoPage();
  QWidget* FinishPage();
  void ShowPage(int page);
  void UpdateButtons();
  void Next();
  void Back();
  // The steps of "&Next >" on the name and details pages.
  void TakeTaskName();
  void TakeTriggerDetails();
  void Finish();
  TriggerKind ChosenKind() const;
  void FillFinishPage();

  TaskScheduler& scheduler_;
  std::optional<ScheduledTask> held_;
  bool replacing_ = false;  // the held task is an existing one, replaced on "&Finish"
  QLabel* title_;
  QStackedWidget* pages_;
  QPushButton* back_;
  QPushButton* next_;
  QLineEdit* application_;
  QLineEdit* parameters_;
  QLineEdit* work_dir_;
  QLineEdit* creator_;
  QPlainTextEdit* comments_;
  QLineEdit* task_name_;
  QComboBox* perform_;
  QGroupBox* user_group_;
  QRadioButton* specific_user_;
  QLineEdit* trigger_user_;
  QGroupBox* connection_group_;
  QRadioButton* local_connection_;
  TTriggerPanel* trigger_panel_;
  QLineEdit* user_name_;
  QLabel* finish_name_;
  QLabel* finish_schedule_;
  QLabel* finish_unsupported_;
};

// Runs the wizard for a new task, starting `program` (this program when empty). Returns the task
// when the wizard was finished and the task written; nothing when it was cancelled, which leaves
// the scheduler's tasks as they were.
std::optional<ScheduledTask> ScheduleNewTask(QWidget* parent, TaskScheduler& scheduler,
                                             const std::string& program);

}  // namespace vellutab::ui
