/*
 * A dialog listing the scheduler's tasks, one row per name, with schedule, run times, status and
 * creator. Each row keeps its task name in a data role. FillRow rewrites a row's texts from the
 * scheduler; TaskSchedulerRefresh rebuilds every row, while run, enable and properties refill only
 * the rows they touched. UpdateActions runs after selection and list changes. It enables actions
 * by selection and sets the enable action's caption, which EnableSelected reads to decide the
 * direction of the switch.
 */
#include "ui/task_list_form.h"

#include <QAction>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "automation/run_time_text.h"
#include "automation/task_scheduler.h"
#include "automation/trigger_description.h"
#include "platform/locale_settings.h"
#include "platform/system_info.h"
#include "ui/interactive_program.h"
#include "ui/new_task_wizard.h"
#include "ui/qt_text.h"
#include "ui/task_props_dialog.h"

namespace vellutab::ui {
namespace {

// In the order of the header labels set in the constructor.
enum Column { kName, kSchedule, kNextRun, kLastRun, kStatus, kCreator };

// The name is stored under this role in the name column, apart from the shown text, so a row keeps
// its task even when FillRow leaves its text blank.
constexpr int kNameRole = Qt::UserRole;

QString NameOf(const QTreeWidgetItem* row) {
  return row->data(kName, kNameRole).toString();
}

// The icon of the program's file type, found by its name alone: the file is neither opened nor
// required to exist. A type the icon theme does not know shows the plain file icon.
QIcon ProgramIcon(const std::string& application) {
  // One provider for every call, built on first use.
  static const QFileIconProvider provider;
  const QMimeType type =
      QMimeDatabase().mimeTypeForFile(ToQ(application), QMimeDatabase::MatchExtension);
  return QIcon::fromTheme(
      type.iconName(),
      QIcon::fromTheme(type.genericIconName(), provider.icon(QFileIconProvider::File)));
}

}  // namespace

TTaskListForm::TTaskListForm(TaskScheduler& scheduler, QWidget* parent)
    : QDialog(parent), scheduler_(scheduler) {
  setObjectName(QStringLiteral("TTaskListForm"));
  setWindowTitle(QStringLiteral("Task Scheduler"));
  // Each hint is "tool tip|status tip", split by AddAction.
  new_ = AddAction("acNew", QStringLiteral("New Task"), QStringLiteral("New|Creates a new task"));
  run_ = AddAction("acRun", QStringLiteral("Run"), QStringLiteral("Run|Runs the task immediately"));
  // "Disable" only until UpdateActions sets the caption from the selection.
  enable_ = AddAction("acEnable", QStringLiteral("Disable"),
                      QStringLiteral("Enable or disable|Arms or disarms the task's schedule"));
  delete_ = AddAction("acDelete", QStringLiteral("Delete"),
                      QStringLiteral("Delete|Deletes the seleceted task(s)"));
  properties_ = AddAction("acProperties", QStringLiteral("Properties"),
                          QStringLiteral("Properties|Displays Properties Dialog"));
  refresh_ = AddAction("acRefresh", QStringLiteral("Refresh"),
                       QStringLiteral("Refresh|Refreshes the task list"));
  close_ =
      AddAction("acClose", QStringLiteral("Close"), QStringLiteral("Close|Closes the application"));
  connect(new_, &QAction::triggered, this, Guarded([this] { NewTask(); }));
  connect(run_, &QAction::triggered, this, Guarded([this] { RunSelected(); }));
  connect(enable_, &QAction::triggered, this, Guarded([this] { EnableSelected(); }));
  connect(delete_, &QAction::triggered, this, Guarded([this] { DeleteSelected(); }));
  connect(properties_, &QAction::triggered, this, Guarded([this] { ShowProperties(); }));
  connect(refresh_, &QAction::triggered, this, Guarded([this] { TaskSchedulerRefresh(); }));
  connect(close_, &QAction::triggered, this, &QDialog::accept);

  auto* toolbar = new QToolBar(this);
  toolbar->setObjectName(QStringLiteral("tlbTasks"));
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (QAction* action : {new_, run_, enable_, delete_, properties_, refresh_})
    toolbar->addAction(action);
  toolbar->addSeparator();
  toolbar->addAction(close_);

  header_ = new QLabel(this);
  header_->setObjectName(QStringLiteral("lblHeader"));
  // A margin of a quarter line height.
  header_->setMargin(header_->fontMetrics().height() / 4);
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("ListView"));
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Schedule"),
                          QStringLiteral("Next Run Time"), QStringLiteral("Last Run Time"),
                          QStringLiteral("Status"), QStringLiteral("Creator")});
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  // Opens only with exactly one row selected, the one case where UpdateActions enables properties.
  connect(list_, &QTreeWidget::itemDoubleClicked, this, Guarded([this] {
            if (properties_->isEnabled()) ShowProperties();
          }));
  // The guarded handler takes no arguments: clang cannot work out a generic wrapper's arity for
  // a signal with arguments.
  connect(list_, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { Guarded([this, at] { ShowPopup(at); })(); });

  selection_menu_ = new QMenu(this);
  selection_menu_->setObjectName(QStringLiteral("pmSelection"));
  selection_menu_->addAction(run_);
  selection_menu_->addAction(enable_);
  selection_menu_->addSeparator();
  selection_menu_->addAction(delete_);
  selection_menu_->addAction(properties_);
  list_menu_ = new QMenu(this);
  list_menu_->setObjectName(QStringLiteral("pmList"));
  list_menu_->addAction(new_);
  list_menu_->addSeparator();
  list_menu_->addAction(refresh_);

  status_ = new QStatusBar(this);
  status_->setObjectName(QStringLiteral("StatusBar"));
  status_->setSizeGripEnabled(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolbar);
  layout->addWidget(header_);
  layout->addWidget(list_, 1);
  layout->addWidget(status_);
  // About 170 average characters wide and 24 lines high.
  resize(fontMetrics().averageCharWidth() * 170, fontMetrics().height() * 24);

  // Fills the list and sets the action states before the dialog is shown.
  TaskSchedulerRefresh();
}

QAction* TTaskListForm::AddAction(const char* name, const QString& caption, const QString& hint) {
  auto* action = new QAction(caption, this);
  action->setObjectName(QString::fromLatin1(name));
  // Example: "New|Creates a new task" gives tool tip "New" and status tip "Creates a new task".
  // Without a bar, indexOf gives -1, and left(-1) and mid(0) both return the whole hint.
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  action->setToolTip(hint.left(bar));
  action->setStatusTip(hint.mid(bar + 1));
  return action;
}

bool TTaskListForm::event(QEvent* event) {
  // A dialog has no status bar of its own to receive the actions' hints.
  if (event->type() == QEvent::StatusTip) {
    // Status tips of hovered toolbar and menu actions arrive here and go to the form's own status
    // bar.
    status_->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QDialog::event(event);
}

void TTaskListForm::TaskSchedulerRefresh() {
  // clear deletes all rows and the selection with them, so the actions are updated at the end.
  list_->clear();
  for (const std::string& name : scheduler_.List()) {
    auto* row = new QTreeWidgetItem(list_);
    row->setData(kName, kNameRole, ToQ(name));
    FillRow(row, name);
  }
  for (int column = 0; column < list_->columnCount(); ++column)
    list_->resizeColumnToContents(column);
  header_->setText(QStringLiteral(" Scheduled tasks on %1").arg(ToQ(sysinfo::ComputerName())));
  UpdateActions();
}

void TTaskListForm::FillRow(QTreeWidgetItem* row, const std::string& name) {
  const std::optional<ScheduledTask> task = scheduler_.Get(name);
  // A name the scheduler cannot return leaves the row as it was; a new row then has only its
  // stored name and blank columns.
  if (!task) return;
  const TaskRunInfo info = scheduler_.RunInfo(name);
  const LocaleSettings& locale = CurrentLocale();
  QStringList schedule;
  for (const TaskTrigger& trigger : task->Triggers)
    schedule << ToQ(TriggerDescription(trigger));
  row->setText(kName, ToQ(name));
  row->setIcon(kName, ProgramIcon(task->Application));
  // Every trigger described, joined with "; ".
  row->setText(kSchedule, schedule.join(QStringLiteral("; ")));
  row->setText(kNextRun, ToQ(RunTimeText(info.NextRun, locale)));
  row->setText(kLastRun, ToQ(RunTimeText(info.LastRun, locale)));
  row->setText(kStatus, ToQ(StatusText(info.Status)));
  row->setText(kCreator, ToQ(task->Creator));
}

QList<QTreeWidgetItem*> TTaskListForm::SelectedRows() const {
  // In list order, whatever order they were selected in.
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    if (list_->topLevelItem(i)->isSelected()) rows << list_->topLevelItem(i);
  }
  return rows;
}

void TTaskListForm::UpdateActions() {
  const QList<QTreeWidgetItem*> rows = SelectedRows();
  // Properties needs exactly one task; run, delete and enable need any non-empty selection.
  properties_->setEnabled(rows.size() == 1);
  run_->setEnabled(!rows.isEmpty());
  delete_->setEnabled(!rows.isEmpty());
  enable_->setEnabled(!rows.isEmpty());
  // Example: of two selected rows, one is Disabled, so the caption is "Enable" and EnableSelected
  // enables both. With none disabled, the caption is "Disable".
  const bool any_disabled = std::any_of(rows.begin(), rows.end(), [](QTreeWidgetItem* row) {
    return row->text(kStatus) == ToQ(StatusText(TaskStatus::Disabled));
  });
  enable_->setText(any_disabled ? QStringLiteral("Enable") : QStringLiteral("Disable"));
}

void TTaskListForm::NewTask() {
  // An empty program: the wizard starts without one.
  ScheduleProgram({});
}

void TTaskListForm::ScheduleProgram(const std::string& program) {
  // The list is reloaded only when the wizard returns true.
  if (ScheduleNewTask(this, scheduler_, program)) TaskSchedulerRefresh();
}

void TTaskListForm::RunSelected() {
  const QList<QTreeWidgetItem*> rows = SelectedRows();
  // All tasks are started first and refilled afterwards, so status and run times are read after
  // every start.
  for (QTreeWidgetItem* row : rows)
    scheduler_.RunNow(FromQ(NameOf(row)));
  for (QTreeWidgetItem* row : rows)
    FillRow(row, FromQ(NameOf(row)));
}

void TTaskListForm::EnableSelected() {
  // The caption set by UpdateActions decides one direction for all selected rows.
  const bool enable = enable_->text() == QStringLiteral("Enable");
  const QList<QTreeWidgetItem*> rows = SelectedRows();
  for (QTreeWidgetItem* row : rows)
    scheduler_.SetEnabled(FromQ(NameOf(row)), enable);
  for (QTreeWidgetItem* row : rows)
    FillRow(row, FromQ(NameOf(row)));
  // Recomputes the caption from the refilled statuses.
  UpdateActions();
}

void TTaskListForm::DeleteSelected() {
  if (QMessageBox::warning(this, windowTitle(),
                           QStringLiteral("Are you sure you want to delete the selected task(s)?"),
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
    return;
  // Walks from the end so deleting a row does not shift indexes still to be visited.
  for (int i = list_->topLevelItemCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* row = list_->topLevelItem(i);
    if (!row->isSelected()) continue;
    // A task that cannot be deleted keeps its row; the others go on.
    try {
      scheduler_.Delete(FromQ(NameOf(row)));
    } catch (const std::exception&) {
      // A task the scheduler fails to delete keeps its row, and no message is shown.
      continue;
    }
    delete row;
  }
  UpdateActions();
}

void TTaskListForm::ShowProperties() {
  const QList<QTreeWidgetItem*> rows = SelectedRows();
  if (rows.size() != 1) return;
  const std::string name = FromQ(NameOf(rows.front()));
  // One row is refilled when the edit returns true; otherwise the whole list is reloaded.
  if (EditTaskProperties(this, scheduler_, name)) {
    FillRow(rows.front(), name);
    return;
  }
  TaskSchedulerRefresh();
}

void TTaskListForm::ShowPopup(const QPoint& at) {
  // Brings the action states up to date before either menu shows them.
  UpdateActions();
  QMenu* menu = SelectedRows().isEmpty() ? list_menu_ : selection_menu_;
  // The requested position is in viewport coordinates, hence the viewport's mapping.
  menu->popup(list_->viewport()->mapToGlobal(at));
}

}  // namespace vellutab::ui
