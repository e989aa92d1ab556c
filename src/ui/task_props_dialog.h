#pragma once

// "<name> Properties": the program a task starts, its schedule, settings and comment; and "Task
// Account Details", the account a task runs as.

#include <QDialog>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "automation/scheduled_task.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QStackedWidget;

namespace vellutab {
class TaskScheduler;
}

namespace vellutab::ui {

class TTriggerPanel;

class TPropsDlg : public QDialog {
 public:
  // `scheduler` is not owned; "OK" saves the task there, and the dialog stays open when that fails.
  TPropsDlg(TaskScheduler& scheduler, const ScheduledTask& task, const TaskRunInfo& run_info,
            QWidget* parent);

  // The task with the controls' values. Asks for the account when the task may run while its user
  // is logged off ("Start Only when user logged on" unchecked); cancelling keeps the account.
  ScheduledTask Edited();

 private:
  QWidget* TaskTab();
  QWidget* ScheduleTab(const TaskRunInfo& run_info);
  QWidget* SettingsTab();
  QWidget* CustomTab();
  // A duration box with the choices (after an empty entry when `optional`), showing `duration`:
  // a duration that is none of them is listed as it is.
  QComboBox* DurationBox(const char* name, std::span<const std::string_view> choices, bool optional,
                         const std::string& duration, std::string_view fallback);
  void ShowTrigger(int index);
  void KeepShownTrigger();
  void UpdateEnabling();

  TaskScheduler& scheduler_;
  ScheduledTask task_;
  std::vector<TaskTrigger> triggers_;
  int shown_trigger_ = -1;
  QLineEdit* action_name_;
  QLineEdit* action_parameters_;
  QLineEdit* start_in_;
  QComboBox* schedule_;
  QStackedWidget* trigger_pages_;
  TTriggerPanel* trigger_panel_;
  QLabel* event_trigger_;
  QListWidget* flags_;
  QComboBox* idle_duration_;
  QComboBox* idle_wait_;
  QCheckBox* restart_;
  QComboBox* restart_interval_;
  QSpinBox* restart_count_;
  QCheckBox* time_limit_;
  QComboBox* time_limit_box_;
  QCheckBox* delete_after_;
  QComboBox* delete_after_box_;
  QPlainTextEdit* comments_;
};

// Edits the named task and saves it on "OK". Returns whether it was saved; "Cancel" leaves the
// task as it was.
bool EditTaskProperties(QWidget* parent, TaskScheduler& scheduler, const std::string& name);

// "Task Account Details" starting from `user_name` and `password`; on "OK" both take the entered
// values (empty for the system account). Returns whether "OK" was pressed.
bool EditTaskAccount(QWidget* parent, std::string& user_name, std::string& password);

}  // namespace vellutab::ui
