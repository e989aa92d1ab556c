/*
 * Builds and runs the properties dialog of one scheduled task, and the account dialog it may open
 * on "OK". The constructor builds four tabs from a copy of the task and a separate copy of its
 * triggers. The Schedule tab shows one trigger at a time: time-based ones in a TTriggerPanel,
 * others as read-only text. Each trigger's edits are written back to `triggers_` before another is
 * shown or the task is saved. On "OK", Edited() gathers every control's value into a new task, and
 * that task is passed to the scheduler's Update before the dialog accepts.
 */
#include "ui/task_props_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "automation/run_time_text.h"
#include "automation/scheduler_support.h"
#include "automation/task_choices.h"
#include "automation/task_scheduler.h"
#include "automation/trigger_description.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/locale_settings.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "ui/interactive_program.h"
#include "ui/qt_text.h"
#include "ui/trigger_panel.h"
#include "ui/widget_building.h"

namespace vellutab::ui {
namespace {

using namespace std::chrono;

constexpr int kCheckedEntry = 3;  // the entry a duration box takes when its check box is checked

// A check box that is checked while its box holds an entry other than the first (empty) one;
// checking it picks the fourth entry, unchecking it empties the box.
QCheckBox* SwitchFor(QComboBox* box, const QString& caption, const char* name, QWidget* parent) {
  // `clicked` is used rather than `toggled` because it fires only on user clicks, not on
  // setChecked; so the index handler below cannot set off this one again, and the two connections
  // cannot loop.
  auto* check = Named(new QCheckBox(caption, parent), name);
  // Entry 0 is the empty entry of an optional box, so a box still showing it leaves the switch
  // unchecked.
  check->setChecked(box->currentIndex() > 0);
  QObject::connect(check, &QCheckBox::clicked, box,
                   [box](bool on) { box->setCurrentIndex(on ? kCheckedEntry : 0); });
  QObject::connect(box, &QComboBox::currentIndexChanged, check,
                   [check](int index) { check->setChecked(index > 0); });
  return check;
}

}  // namespace

// `triggers_` is copied apart from `task_` so edits to the shown trigger can be kept without
// touching `task_`; Edited() copies them back into the result.
TPropsDlg::TPropsDlg(TaskScheduler& scheduler, const ScheduledTask& task,
                     const TaskRunInfo& run_info, QWidget* parent)
    : QDialog(parent), scheduler_(scheduler), task_(task), triggers_(task.Triggers) {
  setObjectName(QStringLiteral("TPropsDlg"));
  setWindowTitle(QStringLiteral("%1 Properties").arg(ToQ(task.Name)));
  auto* tabs = Named(new QTabWidget(this), "pgcProps");
  tabs->addTab(TaskTab(), QStringLiteral("Task"));
  tabs->addTab(ScheduleTab(run_info), QStringLiteral("Schedule"));
  tabs->addTab(SettingsTab(), QStringLiteral("Settings"));
  tabs->addTab(CustomTab(), QStringLiteral("Custom"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
  // accept() runs only after Update returns, so the dialog closes only once the edited task was
  // handed over.
  connect(buttons, &QDialogButtonBox::accepted, this, Guarded([this] {
            scheduler_.Update(Edited());
            accept();
          }));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs, 1);
  layout->addWidget(buttons);
  // This must come after every tab is built, because it reads the flag list and the restart and
  // idle boxes made by SettingsTab.
  UpdateEnabling();
  // Sized by the font: about 90 average characters wide and 32 text lines high.
  resize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 32);
}

QWidget* TPropsDlg::TaskTab() {
  auto* page = Named(new QWidget(this), "tsTask");
  // One fixed, read-only row: starting a program is the only action kind shown, with its
  // application and parameters joined by a space.
  auto* actions = Named(new QTableWidget(1, 2, page), "tblActions");
  actions->setHorizontalHeaderLabels({QStringLiteral("Action"), QStringLiteral("Details")});
  actions->setItem(0, 0, new QTableWidgetItem(ToQ(ActionKindText(TaskActionKind::StartProgram))));
  actions->setItem(0, 1, new QTableWidgetItem(ToQ(task_.Application + " " + task_.Parameters)));
  actions->setEditTriggers(QAbstractItemView::NoEditTriggers);
  actions->setSelectionBehavior(QAbstractItemView::SelectRows);
  actions->resizeColumnToContents(0);
  actions->horizontalHeader()->setStretchLastSection(true);
  actions->verticalHeader()->hide();
  actions->selectRow(0);
  actions->setMaximumHeight(actions->fontMetrics().height() * 5);

  auto* program = Named(new QGroupBox(ToQ(ActionKindText(TaskActionKind::StartProgram)), page),
                        "grpStartProgram");
  action_name_ = Named(new QLineEdit(ToQ(task_.Application), program), "edtActionName");
  action_parameters_ = Named(new QLineEdit(ToQ(task_.Parameters), program), "edtActionParameters");
  start_in_ = Named(new QLineEdit(ToQ(task_.WorkingDirectory), program), "edtStartIn");
  auto* browse = Named(new QPushButton(QStringLiteral("Browse..."), program), "btnBrowse");
  connect(browse, &QPushButton::clicked, this, Guarded([this] {
            // The picker opens at the current name; cancelling returns an empty string, which
            // leaves the name as it was.
            const QString file = QFileDialog::getOpenFileName(this, QString(), action_name_->text(),
                                                              QtFileFilter(kApplicationFilter));
            if (!file.isEmpty()) action_name_->setText(file);
          }));
  auto* name_row = new QHBoxLayout;
  name_row->addWidget(action_name_, 1);
  name_row->addWidget(browse);
  auto* form = new QFormLayout(program);
  // A row holding a layout gets no buddy by itself, so its label is made here.
  auto* action_name_label = new QLabel(QStringLiteral("&Name:"), program);
  action_name_label->setBuddy(action_name_);
  form->addRow(action_name_label, name_row);
  form->addRow(QStringLiteral("&Parameters:"), action_parameters_);
  form->addRow(QStringLiteral("&Start in:"), start_in_);

  // The note names both unshown action kinds but gives only the reason for sending email,
  // dereferenced as-is, so that kind must have a reason.
  const std::string other_actions = std::string(ActionKindText(TaskActionKind::SendEmail)) + ", " +
                                    std::string(ActionKindText(TaskActionKind::DisplayMessage)) +
                                    ": " + *WhyUnsupported(TaskActionKind::SendEmail);
  // Shown read-only with the stored value; Edited() writes false whatever the box shows.
  auto* highest = Named(new QCheckBox(QStringLiteral("Run with highest privileges"), page),
                        "chkHighestPrivileges");
  highest->setChecked(task_.HighestPrivileges);
  highest->setEnabled(false);
  highest->setToolTip(ToQ(kHighestPrivilegesUnsupported));
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(actions);
  layout->addWidget(program);
  layout->addWidget(Note(other_actions, page));
  layout->addStretch(1);
  layout->addWidget(highest);
  layout->addWidget(Note(kHighestPrivilegesUnsupported, page));
  return page;
}

QWidget* TPropsDlg::ScheduleTab(const TaskRunInfo& run_info) {
  auto* page = Named(new QWidget(this), "tsSchedule");
  const LocaleSettings& locale = CurrentLocale();
  auto* next_run =
      Named(new QLabel(ToQ(LongRunTimeText(run_info.NextRun, locale)), page), "lblNextRunTime");
  auto* last_run =
      Named(new QLabel(ToQ(LongRunTimeText(run_info.LastRun, locale)), page), "lblLastRunTime");
  schedule_ = Named(new QComboBox(page), "cbbSchedule");
  // Combo entry i describes `triggers_[i]`; ShowTrigger and KeepShownTrigger index `triggers_` by
  // that same number.
  for (const TaskTrigger& trigger : triggers_)
    schedule_->addItem(ToQ(TriggerDescription(trigger)));
  trigger_panel_ = new TTriggerPanel(TTriggerPanel::Choosing::Several, page);
  event_trigger_ = Named(new QLabel(page), "lblEventTrigger");
  event_trigger_->setWordWrap(true);
  event_trigger_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  trigger_pages_ = new QStackedWidget(page);
  trigger_pages_->addWidget(trigger_panel_);
  trigger_pages_->addWidget(event_trigger_);
  // The trigger being left is saved into `triggers_` before the new one is loaded, since the panel
  // holds only one trigger and loading would overwrite the edits.
  connect(schedule_, &QComboBox::currentIndexChanged, this, [this](int index) {
    KeepShownTrigger();
    ShowTrigger(index);
  });
  // The items were added before the connection, so the first current-index change was never
  // handled; this call shows the starting trigger, or hides the pages when there are no triggers
  // (index -1).
  ShowTrigger(schedule_->currentIndex());

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Next Run Time:"), next_run);
  form->addRow(QStringLiteral("Last Run Time:"), last_run);
  form->addRow(QStringLiteral("&Schedule:"), schedule_);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(form);
  layout->addWidget(trigger_pages_, 1);
  return page;
}

QComboBox* TPropsDlg::DurationBox(const char* name, std::span<const std::string_view> choices,
                                  bool optional, const std::string& duration,
                                  std::string_view fallback) {
  // Example: optional with choices {a, b, c} and a stored duration matching b (position 1) gives
  // entries {"", a, b, c} and index 2.
  auto* box = Named(new QComboBox(this), name);
  if (optional) box->addItem(QString());
  for (const std::string_view choice : choices)
    box->addItem(ToQ(choice));
  const int first = optional ? 1 : 0;
  // With no stored duration, an optional box shows the empty entry; a required box shows the
  // fallback's choice, or the first choice when the fallback matches none.
  if (duration.empty()) {
    const auto at = ChoiceOfDuration(choices, DurationOfChoice(fallback));
    box->setCurrentIndex(optional || !at ? 0 : static_cast<int>(*at));
    return box;
  }
  if (const auto at = ChoiceOfDuration(choices, duration)) {
    box->setCurrentIndex(first + static_cast<int>(*at));
    return box;
  }
  // Kept as it is stored, so "OK" writes back the same duration.
  box->addItem(ToQ(duration));
  box->setCurrentIndex(box->count() - 1);
  return box;
}

QWidget* TPropsDlg::SettingsTab() {
  auto* page = Named(new QWidget(this), "tsSettings");
  flags_ = Named(new QListWidget(page), "lstFlags");
  // Row i holds TaskFlag i; UpdateEnabling and Edited() find a flag's row by its enum value, so
  // this order must stay.
  for (int i = 0; i < kTaskFlagCount; ++i) {
    const auto flag = static_cast<TaskFlag>(i);
    auto* item = new QListWidgetItem(ToQ(FlagText(flag)), flags_);
    item->setCheckState(task_.Has(flag) ? Qt::Checked : Qt::Unchecked);
    // Without Qt::ItemIsEnabled the item is disabled: it shows the stored state but cannot be
    // changed, and UpdateEnabling skips it.
    if (const auto reason = WhyUnsupported(flag)) {
      item->setFlags(Qt::ItemIsUserCheckable);
      item->setToolTip(ToQ(*reason));
      continue;
    }
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
  }
  connect(flags_, &QListWidget::itemChanged, this, [this] { UpdateEnabling(); });

  // Idle boxes have no empty entry, so they always name a duration; a task without one shows the
  // given fallback.
  idle_duration_ = DurationBox("cbbIdleDuration", IdleDurationChoices(), false, task_.IdleDuration,
                               "10 minutes");
  idle_wait_ = DurationBox("cbbIdleWait", IdleWaitChoices(), false, task_.IdleWait, "15 minutes");
  auto* idle = Named(new QGroupBox(QStringLiteral(" Idle "), page), "grpIdle");
  auto* idle_form = new QFormLayout(idle);
  idle_form->addRow(QStringLiteral("Start if the computer is idle for"), idle_duration_);
  idle_form->addRow(QStringLiteral("Wait idle for"), idle_wait_);
  idle_form->addRow(Note(*WhyUnsupported(TaskFlag::StartWhenIdle), idle));

  restart_interval_ =
      DurationBox("cbbRestartInterval", IdleDurationChoices(), true, task_.RestartInterval, "");
  restart_ = SwitchFor(restart_interval_, QStringLiteral("If task fails, restart every"),
                       "chkRestart", page);
  restart_count_ = Named(new QSpinBox(page), "seRestartCount");
  restart_count_->setRange(0, 1000);
  // An empty or non-numeric stored count reads as 0 through atoi.
  restart_count_->setValue(std::atoi(task_.RestartCount.c_str()));
  // The restart count matters only with a restart interval, so its enabling follows this box.
  connect(restart_interval_, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabling(); });
  time_limit_box_ =
      DurationBox("cbbTimeLimit", TimeLimitChoices(), true, task_.ExecutionTimeLimit, "");
  time_limit_ = SwitchFor(time_limit_box_, QStringLiteral("Stop the task, if it runs longer than"),
                          "chkTimeLimit", page);
  delete_after_box_ =
      DurationBox("cbbDeleteAfter", DeleteAfterChoices(), true, task_.DeleteAfterDelay, "");
  delete_after_ = SwitchFor(delete_after_box_,
                            QStringLiteral("If the task not scheduled to run again, delete after"),
                            "chkDeleteAfter", page);
  // Both stay disabled; any stored delay still shows and is written back unchanged by Edited().
  for (QWidget* control : std::initializer_list<QWidget*>{delete_after_, delete_after_box_}) {
    control->setEnabled(false);
    control->setToolTip(ToQ(kDeleteAfterUnsupported));
  }

  auto* limits = new QGridLayout;
  limits->addWidget(restart_, 0, 0);
  limits->addWidget(restart_interval_, 0, 1);
  limits->addWidget(new QLabel(QStringLiteral("Attempt to restart up to"), page), 1, 0);
  limits->addWidget(restart_count_, 1, 1);
  limits->addWidget(time_limit_, 2, 0);
  limits->addWidget(time_limit_box_, 2, 1);
  limits->addWidget(delete_after_, 3, 0);
  limits->addWidget(delete_after_box_, 3, 1);
  limits->addWidget(Note(kDeleteAfterUnsupported, page), 4, 0, 1, 2);
  limits->setColumnStretch(2, 1);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(QStringLiteral("Flags"), page));
  layout->addWidget(flags_, 1);
  layout->addWidget(idle);
  layout->addLayout(limits);
  return page;
}

QWidget* TPropsDlg::CustomTab() {
  auto* page = Named(new QWidget(this), "tsCustom");
  comments_ = Named(new QPlainTextEdit(ToQ(task_.Comment), page), "memComments");
  auto* layout = new QVBoxLayout(page);
  auto* label = new QLabel(QStringLiteral("&Comments:"), page);
  label->setBuddy(comments_);
  layout->addWidget(label);
  layout->addWidget(comments_, 1);
  return page;
}

void TPropsDlg::ShowTrigger(int index) {
  // Recorded first, even for -1, so KeepShownTrigger knows which trigger the panel holds.
  shown_trigger_ = index;
  // Index -1 comes from an empty combo, that is, a task without triggers.
  if (index < 0) {
    trigger_pages_->hide();
    return;
  }
  const TaskTrigger& trigger = triggers_[static_cast<std::size_t>(index)];
  // Only time-based triggers can be edited in the panel; other kinds get their description, plus
  // the reason they are unsupported when there is one.
  if (IsTimeKind(trigger.Kind)) {
    trigger_panel_->Load(trigger);
    trigger_pages_->setCurrentWidget(trigger_panel_);
    return;
  }
  QString text = ToQ(TriggerDescription(trigger));
  if (const auto reason = WhyUnsupported(trigger.Kind)) text += QLatin1Char('\n') + ToQ(*reason);
  event_trigger_->setText(text);
  trigger_pages_->setCurrentWidget(event_trigger_);
}

void TPropsDlg::KeepShownTrigger() {
  // Nothing is shown yet, or the task has no triggers.
  if (shown_trigger_ < 0) return;
  TaskTrigger& trigger = triggers_[static_cast<std::size_t>(shown_trigger_)];
  // Triggers of other kinds were only displayed, so they stay as stored.
  if (!IsTimeKind(trigger.Kind)) return;
  // Today's local date is passed because the panel uses it as the begin date of weekly and monthly
  // triggers, whose date row is hidden.
  trigger = trigger_panel_->Trigger(trigger, year_month_day(floor<days>(LocalSeconds())));
  // The entry is retitled so the combo matches the edited trigger.
  schedule_->setItemText(shown_trigger_, ToQ(TriggerDescription(trigger)));
}

void TPropsDlg::UpdateEnabling() {
  // Idle durations and the idle-dependent flags count only when "start when idle" is checked.
  const bool idle =
      flags_->item(static_cast<int>(TaskFlag::StartWhenIdle))->checkState() == Qt::Checked;
  idle_duration_->setEnabled(idle);
  idle_wait_->setEnabled(idle);
  for (const TaskFlag flag : {TaskFlag::StopOnIdleEnd, TaskFlag::RestartOnIdleResume}) {
    QListWidgetItem* item = flags_->item(static_cast<int>(flag));
    // Unsupported flags stay disabled whatever the idle state.
    if (!WhyUnsupported(flag))
      item->setFlags(idle ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
  }
  // Index 0 is the restart box's empty entry, meaning no restart.
  restart_count_->setEnabled(restart_interval_->currentIndex() > 0);
}

ScheduledTask TPropsDlg::Edited() {
  ScheduledTask task = task_;
  task.Comment = FromQ(comments_->toPlainText());
  // The check box is never enabled, so the task runs with its user's rights.
  task.HighestPrivileges = false;
  task.IdleDuration = DurationOfChoice(FromQ(idle_duration_->currentText()));
  task.IdleWait = DurationOfChoice(FromQ(idle_wait_->currentText()));
  task.RestartInterval = DurationOfChoice(FromQ(restart_interval_->currentText()));
  // With no restart interval the count is stored empty; otherwise the spin value, for example 3
  // gives "3".
  task.RestartCount =
      task.RestartInterval.empty() ? std::string() : std::to_string(restart_count_->value());
  task.ExecutionTimeLimit = DurationOfChoice(FromQ(time_limit_box_->currentText()));
  task.DeleteAfterDelay = DurationOfChoice(FromQ(delete_after_box_->currentText()));
  task.Application = FromQ(action_name_->text());
  task.Parameters = FromQ(action_parameters_->text());
  task.WorkingDirectory = FromQ(start_in_->text());
  // Each flag row, unsupported ones too, is written from its check state, so an unsupported flag
  // keeps the value it was loaded with.
  for (int i = 0; i < kTaskFlagCount; ++i)
    task.Set(static_cast<TaskFlag>(i), flags_->item(i)->checkState() == Qt::Checked);
  // When the account dialog is cancelled, the account stays as it was; the password entered there
  // is not put into the task.
  if (!task.Has(TaskFlag::StartOnlyWhenLoggedOn)) {
    std::string user = task.AccountName;
    std::string password;
    if (EditTaskAccount(this, user, password)) task.AccountName = user;
  }
  // Flushes edits to the trigger still on screen, which no combo change has saved yet.
  KeepShownTrigger();
  task.Triggers = triggers_;
  return task;
}

bool EditTaskProperties(QWidget* parent, TaskScheduler& scheduler, const std::string& name) {
  const std::optional<ScheduledTask> task = scheduler.Get(name);
  // A missing task is reported by throwing rather than by returning false.
  if (!task) throw Error("There is no task named \"" + name + "\".");
  TPropsDlg dialog(scheduler, *task, scheduler.RunInfo(name), parent);
  return dialog.exec() == QDialog::Accepted;
}

bool EditTaskAccount(QWidget* parent, std::string& user_name, std::string& password) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("TfrmTaskAccount"));
  dialog.setWindowTitle(QStringLiteral("Task Account Details"));
  auto* name = Named(new QLineEdit(ToQ(user_name), &dialog), "edtUserName");
  auto* secret = Named(new QLineEdit(ToQ(password), &dialog), "edtPassword");
  secret->setEchoMode(QLineEdit::Password);
  auto* show = Named(new QCheckBox(QStringLiteral("&Show password"), &dialog), "chkShowPassword");
  auto* system =
      Named(new QCheckBox(QStringLiteral("Use SYSTEM &account (admin rights required!)"), &dialog),
            "chkSystemAccount");
  // The system account is preselected when no account is given, or when the name compares equal to
  // "system" under SameText.
  system->setChecked((user_name.empty() && password.empty()) ||
                     text::SameText(user_name, "system"));
  // Only an administrator can switch the system-account box; others see its initial state locked.
  system->setEnabled(sysinfo::IsUserAnAdmin());
  QObject::connect(show, &QCheckBox::toggled, secret, [secret](bool on) {
    secret->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
  });
  const auto enable = [name, secret, show, system] {
    // The user name can be typed only when the system account is not chosen.
    const bool own = !system->isChecked();
    name->setEnabled(own);
    // No password is ever stored, so there is nothing to enter.
    secret->setEnabled(false);
    show->setEnabled(false);
    secret->setToolTip(ToQ(kPasswordUnsupported));
    show->setToolTip(ToQ(kPasswordUnsupported));
  };
  QObject::connect(system, &QCheckBox::toggled, &dialog, enable);
  // Run once so the starting state matches the box before the dialog is shown.
  enable();
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&User name:"), name);
  form->addRow(QStringLiteral("&Password:"), secret);
  form->addRow(QString(), show);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(Note(kPasswordUnsupported, &dialog));
  layout->addWidget(system);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Choosing the system account is returned as an empty user name and password.
  if (system->isChecked()) {
    user_name.clear();
    password.clear();
    return true;
  }
  user_name = FromQ(name->text());
  password = FromQ(secret->text());
  return true;
}

}  // namespace vellutab::ui
