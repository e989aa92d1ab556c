/*
 * A five-page modal dialog that builds a ScheduledTask and hands it to a TaskScheduler. The pages
 * sit in a QStackedWidget; ShowPage switches the page and its title, and UpdateButtons decides
 * whether Next is enabled on that page. The task being built is held in held_. TakeTaskName
 * creates it from the first two pages, or takes an existing task of the same name once the user
 * agrees to replace it. TakeTriggerDetails swaps in the trigger panel's trigger, the account page
 * sets the account name, and Finish creates or updates the task in the scheduler. Going Back from
 * the trigger page drops held_, so the task is built again on the next Next.
 */
#include "ui/new_task_wizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "automation/scheduler_support.h"
#include "automation/task_choices.h"
#include "automation/task_scheduler.h"
#include "automation/trigger_description.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "ui/interactive_program.h"
#include "ui/qt_text.h"
#include "ui/trigger_panel.h"
#include "ui/widget_building.h"

namespace vellutab::ui {
namespace {

using namespace std::chrono;

// ShowPage indexes this array by page index, so its order must match the order in which the
// constructor adds the pages.
const char* const kPageTitles[] = {"Custom Data", "Task Name", "Trigger Details", "Account Info",
                                   "Finish"};

// Trigger kinds for which the Task Name page shows the Any User / Specific User group.
bool ChoosesUser(TriggerKind kind) {
  return kind == TriggerKind::AtLogOn || kind == TriggerKind::OnSessionConnect ||
         kind == TriggerKind::OnSessionDisconnect || kind == TriggerKind::OnWorkstationLock ||
         kind == TriggerKind::OnWorkstationUnlock;
}

// Trigger kinds for which the remote or local connection choice is shown; each of these is also in
// ChoosesUser.
bool ChoosesConnection(TriggerKind kind) {
  return kind == TriggerKind::OnSessionConnect || kind == TriggerKind::OnSessionDisconnect;
}

// Today's local date, found by flooring the local time to whole days.
year_month_day Today() {
  return year_month_day(floor<days>(LocalSeconds()));
}

}  // namespace

TNewTaskWizard::TNewTaskWizard(TaskScheduler& scheduler, QWidget* parent)
    : QDialog(parent), scheduler_(scheduler) {
  setObjectName(QStringLiteral("TNewTaskWizard"));
  setWindowTitle(QStringLiteral("Scheduled task wizard"));
  title_ = Named(new QLabel(this), "lblPageTitle");
  QFont bold = title_->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  title_->setFont(bold);
  back_ = Named(new QPushButton(QStringLiteral("< &Back"), this), "btnBack");
  next_ = Named(new QPushButton(QStringLiteral("&Next >"), this), "btnNext");
  // The pages update the buttons as their fields are filled, so the buttons come first.
  pages_ = Named(new QStackedWidget(this), "pgcWizard");
  // A page's index in pages_ is its position in this list. kPageTitles and the page constants used
  // by ShowPage, UpdateButtons and Next rely on this order.
  pages_->addWidget(CustomDataPage());
  pages_->addWidget(TaskNamePage());
  pages_->addWidget(TriggerDetailsPage());
  pages_->addWidget(AccountInfoPage());
  pages_->addWidget(FinishPage());
  auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
  next_->setDefault(true);
  connect(back_, &QPushButton::clicked, this, Guarded([this] { Back(); }));
  connect(next_, &QPushButton::clicked, this, Guarded([this] { Next(); }));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(back_);
  buttons->addWidget(next_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title_);
  layout->addWidget(pages_, 1);
  layout->addLayout(buttons);

  // The creator and the account name both start as the current user. The application starts as
  // this program's own path, which ScheduleNewTask replaces through SetProgram when it is given a
  // program.
  const std::string user = sysinfo::CurrentUserName();
  creator_->setText(ToQ(user));
  user_name_->setText(ToQ(user));
  application_->setText(ToQ(paths::ExecutablePath()));
  trigger_panel_->SetNow(LocalSeconds());
  // ShowPage also runs UpdateButtons, so Back starts disabled.
  ShowPage(kCustomData);
  // The size is set in font units: 80 average characters wide and 28 lines high.
  resize(fontMetrics().averageCharWidth() * 80, fontMetrics().height() * 28);
}

QWidget* TNewTaskWizard::CustomDataPage() {
  auto* page = Named(new QWidget(this), "tsCustomData");
  application_ = Named(new QLineEdit(page), "edtApplication");
  auto* browse = Named(new QPushButton(QStringLiteral("&Browse..."), page), "btnBrowse");
  connect(browse, &QPushButton::clicked, this, Guarded([this] {
            const QString file = QFileDialog::getOpenFileName(this, QString(), application_->text(),
                                                              QtFileFilter(kApplicationFilter));
            if (!file.isEmpty()) application_->setText(file);
          }));
  parameters_ = Named(new QLineEdit(page), "edtParameters");
  work_dir_ = Named(new QLineEdit(page), "edtWorkDir");
  creator_ = Named(new QLineEdit(page), "edtCreator");
  comments_ = Named(new QPlainTextEdit(page), "memComments");
  // This text is real content, not a placeholder. If it is left unedited, TakeTaskName copies it
  // into the task's Comment.
  comments_->setPlainText(QStringLiteral("Type your comments here..."));
  auto* highest = Named(new QCheckBox(QStringLiteral("Run with highest privileges"), page),
                        "chkHighestPrivileges");
  // The privilege box is disabled, and both its tooltip and the note below show
  // kHighestPrivilegesUnsupported.
  highest->setEnabled(false);
  highest->setToolTip(ToQ(kHighestPrivilegesUnsupported));

  auto* program = new QHBoxLayout;
  program->addWidget(application_, 1);
  program->addWidget(browse);
  auto* form = new QFormLayout;
  // A row holding a layout gets no buddy by itself, so its label is made here.
  auto* application_label = new QLabel(QStringLiteral("&Application:"), page);
  application_label->setBuddy(application_);
  form->addRow(application_label, program);
  form->addRow(QStringLiteral("&Parameters:"), parameters_);
  form->addRow(QStringLiteral("&Work Dir:"), work_dir_);
  form->addRow(QStringLiteral("&Creator:"), creator_);
  form->addRow(QStringLiteral("C&omments:"), comments_);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(form, 1);
  layout->addWidget(highest);
  layout->addWidget(Note(kHighestPrivilegesUnsupported, page));
  return page;
}

QWidget* TNewTaskWizard::TaskNamePage() {
  auto* page = Named(new QWidget(this), "tsTaskName");
  task_name_ = Named(new QLineEdit(page), "edtTaskName");
  auto* name_label = new QLabel(
      QStringLiteral(
          "&Type a name for this task.  The task name can be the same name as the program name."),
      page);
  name_label->setWordWrap(true);
  name_label->setBuddy(task_name_);
  perform_ = Named(new QComboBox(page), "cbbPerform");
  auto* model = qobject_cast<QStandardItemModel*>(perform_->model());
  // The combo gets one item per TriggerChoices entry, in the same order, which is how ChosenKind
  // maps an index back to its kind. A kind for which WhyUnsupported gives a reason stays in the
  // list but is disabled, with that reason as its tooltip.
  for (const TriggerChoice& choice : TriggerChoices()) {
    perform_->addItem(ToQ(choice.Text));
    if (const auto reason = WhyUnsupported(choice.Kind)) {
      // The item just added is the last row of the combo's model.
      QStandardItem* item = model->item(perform_->count() - 1);
      item->setEnabled(false);
      item->setToolTip(ToQ(*reason));
    }
  }

  user_group_ = Named(new QGroupBox(page), "grpUser");
  auto* any_user = Named(new QRadioButton(QStringLiteral("Any User"), user_group_), "rbAnyUser");
  specific_user_ =
      Named(new QRadioButton(QStringLiteral("Specific User"), user_group_), "rbSpecificUser");
  trigger_user_ = Named(new QLineEdit(user_group_), "edtUser");
  any_user->setChecked(true);
  trigger_user_->setEnabled(false);
  // The user edit is enabled only while Specific User is checked.
  connect(specific_user_, &QRadioButton::toggled, trigger_user_, &QLineEdit::setEnabled);
  auto* users = new QGridLayout(user_group_);
  users->addWidget(any_user, 0, 0);
  users->addWidget(specific_user_, 1, 0);
  users->addWidget(trigger_user_, 1, 1);

  connection_group_ = Named(new QGroupBox(page), "grpConnection");
  auto* remote =
      Named(new QRadioButton(QStringLiteral("Connection from remote computer"), connection_group_),
            "rbRemoteConnection");
  local_connection_ =
      Named(new QRadioButton(QStringLiteral("Connection from local computer"), connection_group_),
            "rbLocalConnection");
  remote->setChecked(true);
  auto* connections = new QVBoxLayout(connection_group_);
  connections->addWidget(remote);
  connections->addWidget(local_connection_);

  // Shows the groups that fit the chosen kind and rechecks Next. It is called once straight away
  // so that the groups start out matching the first item.
  const auto chosen = [this] {
    const TriggerKind kind = ChosenKind();
    user_group_->setVisible(ChoosesUser(kind));
    connection_group_->setVisible(ChoosesConnection(kind));
    UpdateButtons();
  };
  connect(perform_, &QComboBox::currentIndexChanged, this, chosen);
  connect(task_name_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  chosen();

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(name_label);
  layout->addWidget(task_name_);
  layout->addWidget(new QLabel(QStringLiteral("Perform this task:"), page));
  layout->addWidget(perform_);
  layout->addWidget(user_group_);
  layout->addWidget(connection_group_);
  layout->addStretch(1);
  return page;
}

QWidget* TNewTaskWizard::TriggerDetailsPage() {
  auto* page = Named(new QWidget(this), "tsTriggerDetails");
  trigger_panel_ = new TTriggerPanel(TTriggerPanel::Choosing::One, page);
  // Any change in the panel rechecks Next, which on this page depends on the panel being Complete.
  trigger_panel_->OnChange([this] { UpdateButtons(); });
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(trigger_panel_);
  return page;
}

QWidget* TNewTaskWizard::AccountInfoPage() {
  auto* page = Named(new QWidget(this), "tsAccountInfo");
  auto* intro = new QLabel(QStringLiteral("Enter the name and password of a Windows user.  The "
                                          "task will run as if it was started by that user."),
                           page);
  intro->setWordWrap(true);
  user_name_ = Named(new QLineEdit(page), "edtUserName");
  connect(user_name_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  auto* password = Named(new QLineEdit(page), "edtPassword");
  password->setEchoMode(QLineEdit::Password);
  // The password edit is disabled, and its text is never read into the task.
  password->setEnabled(false);
  password->setToolTip(ToQ(kPasswordUnsupported));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Enter the user n&ame:"), user_name_);
  form->addRow(QStringLiteral("Enter the &password:"), password);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(intro);
  layout->addLayout(form);
  layout->addWidget(Note(kPasswordUnsupported, page));
  layout->addWidget(Note(kAccountUnsupported, page));
  layout->addStretch(1);
  return page;
}

QWidget* TNewTaskWizard::FinishPage() {
  auto* page = Named(new QWidget(this), "tsFinish");
  finish_name_ = Named(new QLabel(page), "lblTaskName");
  finish_schedule_ = Named(new QLabel(page), "lblTaskSchedule");
  finish_schedule_->setWordWrap(true);
  // FillFinishPage fills this label with the parts of the task that are not supported, one per
  // line, and hides it when there are none.
  finish_unsupported_ = Named(new QLabel(page), "lblUnsupported");
  finish_unsupported_->setWordWrap(true);
  QFont bold = finish_name_->font();
  bold.setBold(true);
  finish_name_->setFont(bold);
  finish_schedule_->setFont(bold);
  // The scheduler's own property pages do not exist here, so "&Advanced..." stays hidden.
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(
      new QLabel(QStringLiteral("You have successfully scheduled the following task:"), page));
  layout->addWidget(finish_name_);
  layout->addWidget(new QLabel(QStringLiteral("Windows will perform this task:"), page));
  layout->addWidget(finish_schedule_);
  layout->addWidget(finish_unsupported_);
  layout->addStretch(1);
  layout->addWidget(
      new QLabel(QStringLiteral("Click Finish to add this task to your schedule."), page));
  return page;
}

void TNewTaskWizard::SetProgram(const std::string& program) {
  application_->setText(ToQ(program));
}

void TNewTaskWizard::ShowPage(int page) {
  pages_->setCurrentIndex(page);
  title_->setText(QString::fromLatin1(kPageTitles[page]));
  UpdateButtons();
}

TriggerKind TNewTaskWizard::ChosenKind() const {
  const int index = perform_->currentIndex();
  // With no item selected (index -1), the kind falls back to Once.
  return index < 0 ? TriggerKind::Once : TriggerChoices()[static_cast<std::size_t>(index)].Kind;
}

void TNewTaskWizard::UpdateButtons() {
  const int page = pages_->currentIndex();
  // On the Finish page Next becomes Finish. Custom Data and Finish always allow it; each other
  // page needs its own input, as set below.
  back_->setEnabled(page != kCustomData);
  next_->setText(page == kFinish ? QStringLiteral("&Finish") : QStringLiteral("&Next >"));
  bool enabled = true;
  if (page == kTaskName) enabled = perform_->currentIndex() >= 0 && !task_name_->text().isEmpty();
  if (page == kTriggerDetails) enabled = trigger_panel_->Complete();
  if (page == kAccountInfo) enabled = !user_name_->text().trimmed().isEmpty();
  next_->setEnabled(enabled);
}

// The Task Name step leaves the choice of the next page to TakeTaskName, which may also stay put
// when the user declines to replace an existing task.
void TNewTaskWizard::Next() {
  switch (pages_->currentIndex()) {
    case kCustomData:
      ShowPage(kTaskName);
      break;
    case kTaskName:
      TakeTaskName();
      break;
    case kTriggerDetails:
      TakeTriggerDetails();
      ShowPage(kAccountInfo);
      break;
    case kAccountInfo: {
      const std::string user(text::Trim(FromQ(user_name_->text())));
      // The Account Info page is reached only after TakeTaskName has set held_, so held_ exists
      // here.
      if (user.empty()) return;
      held_->AccountName = user;
      ShowPage(kFinish);
      break;
    }
    default:
      // Finish calls accept(), so the summary is not refreshed afterwards.
      Finish();
      return;
  }
  // The summary is refreshed after every step that holds a task, so it is current when the Finish
  // page appears. After a declined replacement held_ is empty and nothing is filled.
  if (held_) FillFinishPage();
}

void TNewTaskWizard::TakeTaskName() {
  const TriggerKind kind = ChosenKind();
  const std::string name = FromQ(task_name_->text());
  const year_month_day today = Today();
  // The task is built only when none is held. Coming back to Task Name from Account Info keeps
  // held_, so later passes only update the first trigger's kind, date, user and connection.
  if (!held_) {
    TaskTrigger trigger;
    trigger.Kind = kind;
    // Answering No to the replace question returns with held_ still empty, so the wizard stays on
    // Task Name.
    if (std::optional<ScheduledTask> existing = scheduler_.Get(name)) {
      const QString question =
          QStringLiteral("A task with the name %1 already exists.  Do you want to replace it?")
              .arg(ToQ(name));
      if (QMessageBox::question(this, windowTitle(), question,
                                QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
      // The existing task is kept, its fields are overwritten below, and replacing_ makes Finish
      // call Update instead of Create.
      held_ = std::move(existing);
      replacing_ = true;
    } else {
      held_ = ScheduledTask{};
      held_->Name = name;
      replacing_ = false;
    }
    held_->Triggers = {trigger};
    const std::string application = FromQ(application_->text());
    held_->Application = application;
    held_->Parameters =
        TaskParameters(application, FromQ(parameters_->text()), name, paths::ExecutablePath());
    held_->WorkingDirectory = FromQ(work_dir_->text());
    held_->Comment = FromQ(comments_->toPlainText());
    held_->Creator = FromQ(creator_->text());
  }
  // Triggers always holds exactly one entry here: it was set at creation or by TakeTriggerDetails.
  TaskTrigger& first = held_->Triggers.front();
  first.Kind = kind;
  first.BeginDate = today;
  trigger_panel_->ShowKind(kind);
  // Time kinds go to Trigger Details, where the panel builds the full trigger. Other kinds skip
  // that page: they take the current time of day as StartTime (at 14:30:05 this is 52205 seconds)
  // and go straight to Account Info.
  if (IsTimeKind(kind)) {
    ShowPage(kTriggerDetails);
    return;
  }
  const local_seconds now = LocalSeconds();
  first.StartTime = now - floor<days>(now);
  first.UserName = specific_user_->isChecked() ? FromQ(trigger_user_->text()) : std::string();
  // The connection is remote unless Local is checked, and it is stored even when the group is
  // hidden.
  first.RemoteConnection = !local_connection_->isChecked();
  ShowPage(kAccountInfo);
}

void TNewTaskWizard::TakeTriggerDetails() {
  TaskTrigger base;
  base.Kind = ChosenKind();
  base.BeginDate = Today();
  // The trigger from the Task Name step, including its user and connection, is replaced by the
  // panel's, built from a fresh base with the chosen kind and today's date.
  held_->Triggers = {trigger_panel_->Trigger(base, base.BeginDate)};
}

void TNewTaskWizard::Finish() {
  // replacing_ is true only when the user agreed to replace a task of the same name in
  // TakeTaskName.
  if (replacing_) {
    scheduler_.Update(*held_);
  } else {
    scheduler_.Create(*held_);
  }
  accept();
}

void TNewTaskWizard::Back() {
  const int page = pages_->currentIndex();
  if (page == kTriggerDetails) {
    // The task is made again, and an existing name asked about again, on the next "&Next >".
    held_.reset();
    replacing_ = false;
    ShowPage(kTaskName);
    return;
  }
  // Non-time kinds skip Trigger Details when going forward, so Back takes them straight from
  // Account Info to Task Name. Every other case steps back one page.
  if (page == kAccountInfo && held_ && !IsTimeKind(held_->Triggers.front().Kind)) {
    ShowPage(kTaskName);
    return;
  }
  ShowPage(page - 1);
}

void TNewTaskWizard::FillFinishPage() {
  finish_name_->setText(ToQ(held_->Name));
  // Only the first trigger is described; with no triggers the line is left blank.
  finish_schedule_->setText(
      held_->Triggers.empty() ? QString() : ToQ(TriggerDescription(held_->Triggers.front())));
  QStringList unsupported;
  // The unsupported parts are worked out for the current user and shown one per line.
  for (const std::string& part : UnsupportedParts(*held_, sysinfo::CurrentUserName()))
    unsupported << ToQ(part);
  finish_unsupported_->setText(unsupported.join(QLatin1Char('\n')));
  finish_unsupported_->setVisible(!unsupported.isEmpty());
}

std::optional<ScheduledTask> ScheduleNewTask(QWidget* parent, TaskScheduler& scheduler,
                                             const std::string& program) {
  TNewTaskWizard wizard(scheduler, parent);
  if (!program.empty()) wizard.SetProgram(program);
  // The dialog is accepted only by Finish, after the scheduler call, so a task is returned only
  // once it has been created or updated.
  if (wizard.exec() != QDialog::Accepted) return std::nullopt;
  return wizard.Task();
}

}  // namespace vellutab::ui
