#pragma once

// "Task Scheduler": the tasks of the scheduler with their schedule, next and last run, status and
// creator; new, run, enable or disable, delete, properties and refresh.

#include <QDialog>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace vellutab {
class TaskScheduler;
}

namespace vellutab::ui {

class TTaskListForm : public QDialog {
 public:
  // `scheduler` is not owned. The list is filled at once.
  TTaskListForm(TaskScheduler& scheduler, QWidget* parent);

  // Reloads the list from the scheduler.
  void TaskSchedulerRefresh();
  // The new-task wizard starting `program`; the list is refreshed when it was finished.
  void ScheduleProgram(const std::string& program);

 protected:
  bool event(QEvent* event) override;

 private:
  QAction* AddAction(const char* name, const QString& caption, const QString& hint);
  void FillRow(QTreeWidgetItem* row, const std::string& name);
  void UpdateActions();
  QList<QTreeWidgetItem*> SelectedRows() const;
  void NewTask();
  void RunSelected();
  void EnableSelected();
  void DeleteSelected();
  void ShowProperties();
  void ShowPopup(const QPoint& at);

  TaskScheduler& scheduler_;
  QTreeWidget* list_;
  QLabel* header_;
  QStatusBar* status_;
  QAction* new_;
  QAction* run_;
  QAction* enable_;
  QAction* delete_;
  QAction* properties_;
  QAction* refresh_;
  QAction* close_;
  QMenu* selection_menu_;
  QMenu* list_menu_;
};

}  // namespace vellutab::ui
