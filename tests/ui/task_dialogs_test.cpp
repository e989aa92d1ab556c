// The batch-file dialog, the task list, the new-task wizard and the task properties in offscreen
// windows, over tasks kept by the file backend in a scratch folder with a fixed clock.

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "automation/file_scheduler.h"
#include "automation/program_scheduler.h"
#include "automation/run_time_text.h"
#include "automation/trigger_description.h"
#include "dac/access_file_creator.h"
#include "database/factory/db_factories.h"
#include "modal_answers.h"
#include "platform/ini_file.h"
#include "platform/locale_settings.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "support/temp_dir.h"
#include "ui/batch_file_dialog.h"
#include "ui/main_form.h"
#include "ui/task_list_form.h"

namespace vellutab::ui {
namespace {

using namespace std::chrono;
using testing::ModalAnswer;
using testing::RunAnswering;

// Single-bit weekday masks that the tests OR together into a trigger's Weekdays field; kMon | kFri
// is 34, with both bits set.
constexpr std::uint32_t kMon = 2, kThu = 16, kFri = 32;
// A Wednesday noon.
const local_seconds kNow = local_days(2031y / March / 5) + hours{12};

// Finds a descendant by object name at any depth; a missing one is reported as a test failure
// naming it, and the null pointer is returned as found.
template <class T>
T* Child(QObject* parent, const char* name) {
  T* child = parent->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

void Click(QWidget* window, const char* button) {
  Child<QAbstractButton>(window, button)->click();
}

// The cast relies on the answer being registered for "QMessageBox", so the window handed in is
// one; clicking the standard button closes it with that result.
void Answer(QWidget* box, QMessageBox::StandardButton button) {
  static_cast<QMessageBox*>(box)->button(button)->click();
}

// The trigger starts well before the fixed clock, at 8:30, so the next run the list shows is
// worked out from kNow alone; the creator is fixed so the last column can be compared.
ScheduledTask WeeklyTask(const std::string& name, std::uint32_t weekdays) {
  ScheduledTask task;
  task.Name = name;
  task.Application = "/usr/bin/true";
  task.Creator = "ann";
  TaskTrigger trigger;
  trigger.Kind = TriggerKind::Weekly;
  trigger.BeginDate = 2030y / January / 1;
  trigger.StartTime = hours{8} + minutes{30};
  trigger.Weekdays = weekdays;
  task.Triggers = {trigger};
  return task;
}

// Formats a time the way the task list does, with the current locale, so expected cells match
// whatever locale the run has.
std::string RunText(local_seconds when) {
  return RunTimeText(when, CurrentLocale());
}

// Each test gets its own scratch folder and a file-backed scheduler installed program-wide, so the
// dialogs and the test read and write the same stored tasks.
class TaskDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every next and last run the scheduler computes uses the fixed Wednesday noon instead of the
    // real clock.
    auto scheduler = std::make_unique<FileScheduler>(dir_.File("tasks"), [] { return kNow; });
    // The raw pointer is taken before the move hands ownership to the program; it stays valid only
    // until TearDown replaces the scheduler.
    scheduler_ = scheduler.get();
    SetProgramTaskScheduler(std::move(scheduler));
  }
  void TearDown() override {
    // The program-wide scheduler is dropped here, before the scratch folder member is destroyed,
    // and the logon is ended so the next test starts logged off.
    SetProgramTaskScheduler(nullptr);
    TargetDBFactory().GetLogon().Logoff();
  }

  // Logs on to a new database "db.mdb".
  bool LogOn() {
    // The database is created empty, with no user name and no password, then logged on to through
    // a single "database=" parameter; the result tells whether logon succeeded.
    const std::string database = dir_.File("db.mdb");
    CreateAccessDatabase(database, "", "");
    return TargetDBFactory().GetLogon().LogonFromParams({"database=" + database});
  }

  // The rows of the list as "name|schedule|next|last|status|creator".
  static QStringList Rows(QWidget* form) {
    // Cells are read column by column and joined with '|', so tests pick a column with
    // QString::section; section 3, for example, is the last run.
    auto* list = Child<QTreeWidget>(form, "ListView");
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QStringList cells;
      for (int column = 0; column < list->columnCount(); ++column)
        cells << list->topLevelItem(i)->text(column);
      rows << cells.join(QLatin1Char('|'));
    }
    return rows;
  }

  // The selection is cleared first, so an empty list leaves nothing selected and each call selects
  // exactly the rows given.
  static void Select(QWidget* form, std::initializer_list<int> rows) {
    auto* list = Child<QTreeWidget>(form, "ListView");
    list->clearSelection();
    for (const int row : rows)
      list->topLevelItem(row)->setSelected(true);
  }

  // Opens the task list from the main window, runs `inside` on it, closes it.
  void WithTaskList(const std::function<void(QWidget*)>& inside,
                    std::vector<ModalAnswer> nested = {}) {
    // The list form is answered first; its close action ends its modal run, and the nested
    // answers, appended after it, match windows that open from inside while the form is up, in the
    // order they appear.
    TMainForm main_form;
    std::vector<ModalAnswer> answers = {{QStringLiteral("TTaskListForm"), [inside](QWidget* form) {
                                           inside(form);
                                           Child<QAction>(form, "acClose")->trigger();
                                         }}};
    answers.insert(answers.end(), nested.begin(), nested.end());
    // Counting all answers makes the test fail when any expected window, such as a nested wizard
    // or dialog, never showed up.
    const std::size_t expected = answers.size();
    EXPECT_EQ(RunAnswering([&] { Child<QAction>(&main_form, "miScheduledTasks")->trigger(); },
                           std::move(answers)),
              static_cast<int>(expected));
  }

  vellutab::testing::TempDir dir_;
  FileScheduler* scheduler_ = nullptr;
};

TEST_F(TaskDialogsTest, BatchDialogWritesTheTestedScriptStoresTheLogonAndOpensTheScript) {
  ASSERT_TRUE(LogOn());
  // Every character the shell would act on inside double quotes.
  const std::string stem = dir_.File("it's a \"load\" $(touch x) `id` $HOME");
  std::vector<std::string> opened;
  // The opener callback stands in for showing the script: it records each file it is asked to open
  // and returns an empty string.
  TLogonBatchFileCreator creator(nullptr, &TargetDBFactory().GetLogon().LogonOption(), *scheduler_,
                                 [&opened](const std::string& file) {
                                   opened.push_back(file);
                                   return std::string();
                                 });
  QString message;
  bool written = false;
  // Two modal windows are expected in order: the batch dialog, then the message box confirming the
  // file.
  const int answered = RunAnswering(
      [&] { written = creator.CreateBatchFileForSession(nullptr, stem + ".xlf"); },
      {{QStringLiteral("TLogonBatchFileCreateDlg"),
        [](QWidget* dialog) {
          // The dialog shows the logged-on Access target with its database file, and its source
          // panel is hidden.
          EXPECT_EQ(Child<QLabel>(dialog, "lblDestDBType")->text(), "Access (Target DB)");
          EXPECT_TRUE(Child<QWidget>(dialog, "pnlSource")->isHidden());
          EXPECT_TRUE(Child<QLabel>(dialog, "lblDestDBOptionString")->text().contains("db.mdb"));
          Click(dialog, "btnOK");
        }},
       {QStringLiteral("QMessageBox"), [&message](QWidget* box) {
          message = static_cast<QMessageBox*>(box)->text();
          Answer(box, QMessageBox::Ok);
        }}});
  ASSERT_EQ(answered, 2);
  EXPECT_TRUE(written);
  // The script takes the session file's stem with ".bat" in place of ".xlf".
  const std::string batch = stem + ".bat";
  EXPECT_EQ(message.toStdString(), "File " + batch + " Created.");
  EXPECT_EQ(opened, std::vector<std::string>{batch});
  // The script is the writer's, whose run with such a path is tested by itself.
  EXPECT_EQ(vellutab::testing::ReadFile(batch),
            BatchScriptText(paths::ExecutablePath(), "session", stem + ".xlf", stem + ".log"));
  // Only the owner may read, write and run the script: group and other bits are all clear.
  struct stat status {};
  ASSERT_EQ(::stat(batch.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  // The session file is written too, with a [TargetDB] section holding the logon.
  EXPECT_NE(vellutab::testing::ReadFile(stem + ".xlf").find("[TargetDB]"), std::string::npos);
}

TEST_F(TaskDialogsTest, BatchDialogRefusesMissingNamesAndStays) {
  ASSERT_TRUE(LogOn());
  TLogonBatchFileCreator creator(nullptr, &TargetDBFactory().GetLogon().LogonOption(), *scheduler_,
                                 [](const std::string&) { return std::string(); });
  // Each case empties one name field and gives the refusal text expected for it.
  struct Case {
    const char* edit;  // emptied
    const char* message;
  };
  for (const Case& c : {Case{"edtSessionFile", "Please enter sessoin file name."},
                        Case{"edtLogFile", "Please enter log file name."},
                        Case{"edtBatchFile", "Please enter batch file name."}}) {
    SCOPED_TRACE(c.edit);
    QString message;
    bool still_open = false;
    // Starts true, so a false afterwards can only come from the call itself.
    bool written = true;
    // The answers expect the dialog, the refusal box, then the same dialog shown again; still_open
    // is set only by that third answer, which cancels.
    RunAnswering([&] { written = creator.CreateBatchFileForSession(nullptr, dir_.File("s.xlf")); },
                 {{QStringLiteral("TLogonBatchFileCreateDlg"),
                   [&c](QWidget* dialog) {
                     Child<QLineEdit>(dialog, c.edit)->clear();
                     Click(dialog, "btnOK");
                   }},
                  {QStringLiteral("QMessageBox"),
                   [&message](QWidget* box) {
                     message = static_cast<QMessageBox*>(box)->text();
                     Answer(box, QMessageBox::Ok);
                   }},
                  {QStringLiteral("TLogonBatchFileCreateDlg"), [&still_open](QWidget* dialog) {
                     still_open = true;
                     Click(dialog, "btnCancel");
                   }}});
    EXPECT_EQ(message.toStdString(), c.message);
    EXPECT_TRUE(still_open);
    EXPECT_FALSE(written);
  }
}

TEST_F(TaskDialogsTest, CreateAndScheduleHandsTheScriptToTheWizardAndShowsTheList) {
  ASSERT_TRUE(LogOn());
  TLogonBatchFileCreator creator(nullptr, &TargetDBFactory().GetLogon().LogonOption(), *scheduler_,
                                 [](const std::string&) { return std::string(); });
  const std::string batch = dir_.File("load.bat");
  QString application;
  QStringList rows;
  bool written = false;
  // Pressing Schedule instead of OK leads to the wizard and then to the task list, three windows
  // in all.
  const int answered = RunAnswering(
      [&] { written = creator.CreateBatchFileForSession(nullptr, dir_.File("load.xlf")); },
      {{QStringLiteral("TLogonBatchFileCreateDlg"),
        [](QWidget* dialog) { Click(dialog, "btnSchedule"); }},
       {QStringLiteral("TNewTaskWizard"),
        [&application](QWidget* wizard) {
          // The wizard's program field arrives filled with the new script's path.
          application = Child<QLineEdit>(wizard, "edtApplication")->text();
          Child<QLineEdit>(wizard, "edtParameters")->setText(QStringLiteral("-v"));
          Click(wizard, "btnNext");
          Child<QLineEdit>(wizard, "edtTaskName")->setText(QStringLiteral("Load"));
          // After the name page, four Next presses go through the remaining pages, the last one
          // acting as Finish.
          for (int page = 0; page < 4; ++page)
            Click(wizard, "btnNext");
        }},
       {QStringLiteral("TTaskListForm"), [&rows](QWidget* form) {
          rows = Rows(form);
          Child<QAction>(form, "acClose")->trigger();
        }}});
  EXPECT_EQ(answered, 3);
  EXPECT_TRUE(written);
  EXPECT_EQ(application.toStdString(), batch);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_TRUE(rows[0].startsWith("Load|"));
  const std::optional<ScheduledTask> task = scheduler_->Get("Load");
  ASSERT_TRUE(task);
  EXPECT_EQ(task->Application, batch);
  EXPECT_EQ(task->Parameters, "-v");  // no task name after a program other than this one
  // With the perform choice left untouched, the task gets a one-time trigger.
  EXPECT_EQ(task->Triggers[0].Kind, TriggerKind::Once);
}

TEST_F(TaskDialogsTest, MainWindowOpensTheBatchDialog) {
  ASSERT_TRUE(LogOn());
  TMainForm main_form;
  // The batch dialog is reached through the main window's action; cancelling it still counts as
  // one answered window.
  EXPECT_EQ(RunAnswering([&] { main_form.Action(MainAction::CreateBatchFile)->trigger(); },
                         {{QStringLiteral("TLogonBatchFileCreateDlg"),
                           [](QWidget* dialog) { Click(dialog, "btnCancel"); }}}),
            1);
}

TEST_F(TaskDialogsTest, TaskListShowsTheTasksWithTheirRunsAndEnablesByTheSelection) {
  // "Nightly" stays enabled; "Off" is disabled and run once, so it has a last run but no next run.
  scheduler_->Create(WeeklyTask("Nightly", kMon | kFri));
  ScheduledTask off = WeeklyTask("Off", kThu);
  off.Set(TaskFlag::Enabled, false);
  scheduler_->Create(off);
  scheduler_->RunNow("Off");
  WithTaskList([&](QWidget* form) {
    const QString header = Child<QLabel>(form, "lblHeader")->text();
    EXPECT_EQ(header.toStdString(), " Scheduled tasks on " + sysinfo::ComputerName());
    // Expected schedule texts come from the same describer the list uses, so the test does not
    // depend on its wording.
    const std::string nightly = TriggerDescription(WeeklyTask("", kMon | kFri).Triggers[0]);
    const std::string thursday = TriggerDescription(off.Triggers[0]);
    // From Wednesday noon the next Monday-or-Friday run at 8:30 is the Friday two days later; the
    // disabled task shows "Never" as next run and kNow as its last.
    EXPECT_EQ(Rows(form),
              (QStringList{QString::fromStdString(
                               "Nightly|" + nightly + "|" +
                               RunText(local_days(2031y / March / 7) + hours{8} + minutes{30}) +
                               "|Never|Ready|ann"),
                           QString::fromStdString("Off|" + thursday + "|Never|" + RunText(kNow) +
                                                  "|Disabled|ann")}));
    const auto enabled = [form](const char* action) {
      return Child<QAction>(form, action)->isEnabled();
    };
    struct Case {
      std::initializer_list<int> rows;
      bool one, some;
    };
    // Properties needs exactly one selected row, while Run and Delete need at least one: no rows
    // disables all three, two rows disables only Properties.
    for (const Case& c :
         {Case{{}, false, false}, Case{{0}, true, true}, Case{{0, 1}, false, true}}) {
      Select(form, c.rows);
      EXPECT_EQ(enabled("acProperties"), c.one);
      EXPECT_EQ(enabled("acRun"), c.some);
      EXPECT_EQ(enabled("acDelete"), c.some);
    }
    Select(form, {0});
    // Running Nightly now fills its last-run cell, column 3, with the fixed clock's time.
    Child<QAction>(form, "acRun")->trigger();
    EXPECT_EQ(Rows(form)[0].section(QLatin1Char('|'), 3, 3).toStdString(), RunText(kNow));
    // Enabling the disabled one arms it again.
    Select(form, {1});
    // For a disabled task the toggle action reads "Enable"; triggering it stores the flag and the
    // row's status turns to Ready.
    EXPECT_EQ(Child<QAction>(form, "acEnable")->text(), "Enable");
    Child<QAction>(form, "acEnable")->trigger();
    EXPECT_TRUE(scheduler_->Get("Off")->Has(TaskFlag::Enabled));
    EXPECT_TRUE(Rows(form)[1].endsWith("|Ready|ann")) << Rows(form)[1].toStdString();
  });
}

TEST_F(TaskDialogsTest, WizardCreatesAWeeklyTaskThatTheListShowsWithItsNextRun) {
  QString finish_text;
  WithTaskList(
      [&](QWidget* form) {
        EXPECT_TRUE(Rows(form).isEmpty());
        // acNew opens the wizard answered below; once it finishes, the list already holds the new
        // task.
        Child<QAction>(form, "acNew")->trigger();
        ASSERT_EQ(Rows(form).size(), 1);
        EXPECT_TRUE(Rows(form)[0].startsWith("Weekly load|"));
        // The wizard picks Monday and Thursday at 8:30, so from Wednesday noon the next run is
        // Thursday, the following day.
        const std::string next = RunText(local_days(2031y / March / 6) + hours{8} + minutes{30});
        EXPECT_EQ(Rows(form)[0].section(QLatin1Char('|'), 2, 2).toStdString(), next);
      },
      {{QStringLiteral("TNewTaskWizard"), [&finish_text](QWidget* wizard) {
          EXPECT_FALSE(Child<QPushButton>(wizard, "btnBack")->isEnabled());
          Child<QLineEdit>(wizard, "edtParameters")->setText(QStringLiteral("session=a.xlf"));
          Click(wizard, "btnNext");
          auto* next = Child<QPushButton>(wizard, "btnNext");
          // Next stays off on the name page until a name is typed.
          EXPECT_FALSE(next->isEnabled());  // no name yet
          Child<QLineEdit>(wizard, "edtTaskName")->setText(QStringLiteral("Weekly load"));
          // Index 2 of the perform choice gives the weekly trigger that the stored task shows
          // below.
          Child<QComboBox>(wizard, "cbbPerform")->setCurrentIndex(2);
          Click(wizard, "btnNext");
          Child<QTimeEdit>(wizard, "dtpStartTime")->setTime(QTime(8, 30));
          // On the weekly page Next stays off until at least one weekday is ticked.
          EXPECT_FALSE(next->isEnabled());  // no weekday yet
          Child<QCheckBox>(wizard, "chkMonday")->setChecked(true);
          Child<QCheckBox>(wizard, "chkThursday")->setChecked(true);
          Click(wizard, "btnNext");
          Click(wizard, "btnNext");
          // Two pages after the schedule the button becomes Finish, and the page's summary is kept
          // to compare with the stored trigger.
          EXPECT_EQ(next->text(), "&Finish");
          finish_text = Child<QLabel>(wizard, "lblTaskSchedule")->text();
          Click(wizard, "btnNext");
        }}});
  const std::optional<ScheduledTask> task = scheduler_->Get("Weekly load");
  ASSERT_TRUE(task);
  ASSERT_EQ(task->Triggers.size(), 1u);
  EXPECT_EQ(task->Triggers[0].Kind, TriggerKind::Weekly);
  EXPECT_EQ(task->Triggers[0].Weekdays, kMon | kThu);
  EXPECT_EQ(finish_text.toStdString(), TriggerDescription(task->Triggers[0]));
  // With no program given, the wizard schedules this program itself.
  EXPECT_EQ(task->Application, paths::ExecutablePath());
  // For this program the task name is appended to the parameters after a space, unlike the script
  // in the schedule test.
  EXPECT_EQ(task->Parameters, "session=a.xlf Weekly load");
  // The creator is the signed-in user, not a name taken from the fixture.
  EXPECT_EQ(task->Creator, sysinfo::CurrentUserName());
}

TEST_F(TaskDialogsTest, WizardAsksBeforeReplacingATaskAndStaysOnTheNameWhenTold) {
  scheduler_->Create(WeeklyTask("Nightly", kMon));
  const ScheduledTask before = *scheduler_->Get("Nightly");
  QString question;
  // The form is built directly, without the main window, and ScheduleProgram opens the wizard with
  // the given program.
  TTaskListForm form(*scheduler_, nullptr);
  RunAnswering([&] { form.ScheduleProgram("/home/ann/load.bat"); },
               {{QStringLiteral("TNewTaskWizard"),
                 [](QWidget* wizard) {
                   Click(wizard, "btnNext");
                   Child<QLineEdit>(wizard, "edtTaskName")->setText(QStringLiteral("Nightly"));
                   // Next on the name page with an existing task's name asks before replacing it.
                   Click(wizard, "btnNext");
                 }},
                {QStringLiteral("QMessageBox"),
                 [&question](QWidget* box) {
                   question = static_cast<QMessageBox*>(box)->text();
                   // Answering No returns to the wizard, still on the name page, where Cancel ends
                   // it.
                   Answer(box, QMessageBox::No);
                 }},
                {QStringLiteral("TNewTaskWizard"), [](QWidget* wizard) {
                   EXPECT_EQ(Child<QLabel>(wizard, "lblPageTitle")->text(), "Task Name");
                   Click(wizard, "btnCancel");
                 }}});
  EXPECT_EQ(question, "A task with the name Nightly already exists.  Do you want to replace it?");
  // The stored task is compared whole, so no field may change when replacement is refused.
  EXPECT_EQ(*scheduler_->Get("Nightly"), before);
}

TEST_F(TaskDialogsTest, PropertiesStoreDurationsAsIsoTextsAndTheChangedSchedule) {
  scheduler_->Create(WeeklyTask("Nightly", kMon));
  QString title;
  WithTaskList(
      [&](QWidget* form) {
        Select(form, {0});
        Child<QAction>(form, "acProperties")->trigger();
        // After the dialogs the list is refreshed, so the row shows the Monday and Friday
        // schedule.
        EXPECT_TRUE(Rows(form)[0].contains("Monday and Friday")) << Rows(form)[0].toStdString();
      },
      {{QStringLiteral("TPropsDlg"),
        [&title](QWidget* dialog) {
          title = dialog->windowTitle();
          // The time limit starts unticked for a task created without one; ticking it enables the
          // duration choice.
          auto* limit = Child<QCheckBox>(dialog, "chkTimeLimit");
          EXPECT_FALSE(limit->isChecked());
          limit->click();
          // Duration choices are picked by their shown text and stored as ISO 8601 durations: "12
          // hours" becomes PT12H, "1 hour" PT1H.
          Child<QComboBox>(dialog, "cbbTimeLimit")->setCurrentText(QStringLiteral("12 hours"));
          Child<QComboBox>(dialog, "cbbRestartInterval")->setCurrentText(QStringLiteral("1 hour"));
          Child<QSpinBox>(dialog, "seRestartCount")->setValue(3);
          Child<QCheckBox>(dialog, "chkFriday")->setChecked(true);
          Child<QPlainTextEdit>(dialog, "memComments")->setPlainText(QStringLiteral("edited"));
          Click(dialog, "btnOK");
        }},
       {QStringLiteral("TfrmTaskAccount"), [](QWidget* dialog) {
          EXPECT_TRUE(Child<QCheckBox>(dialog, "chkSystemAccount")->isChecked());
          dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        }}});
  EXPECT_EQ(title, "Nightly Properties");
  const ScheduledTask task = *scheduler_->Get("Nightly");
  EXPECT_EQ(task.ExecutionTimeLimit, "PT12H");
  EXPECT_EQ(task.RestartInterval, "PT1H");
  // The restart count is stored as text, and a delete delay left untouched stays empty.
  EXPECT_EQ(task.RestartCount, "3");
  EXPECT_EQ(task.DeleteAfterDelay, "");
  EXPECT_EQ(task.Comment, "edited");
  EXPECT_EQ(task.AccountName, "");
  EXPECT_EQ(task.Triggers[0].Weekdays, kMon | kFri);
}

TEST_F(TaskDialogsTest, PropertiesKeepADurationThatIsNoChoiceAndCancelChangesNothing) {
  ScheduledTask stored = WeeklyTask("Nightly", kMon);
  // PT90M is not among the combo's choices; the dialog must still show it as text, with the box
  // ticked, and keep it.
  stored.ExecutionTimeLimit = "PT90M";
  scheduler_->Create(stored);
  TTaskListForm form(*scheduler_, nullptr);
  // The form is used without being shown; selecting the row is enough to enable Properties.
  Select(&form, {0});
  RunAnswering([&] { Child<QAction>(&form, "acProperties")->trigger(); },
               {{QStringLiteral("TPropsDlg"), [](QWidget* dialog) {
                   EXPECT_EQ(Child<QComboBox>(dialog, "cbbTimeLimit")->currentText(), "PT90M");
                   EXPECT_TRUE(Child<QCheckBox>(dialog, "chkTimeLimit")->isChecked());
                   Child<QPlainTextEdit>(dialog, "memComments")->setPlainText("x");
                   // Cancel after an edit must leave the stored task equal in every field.
                   Click(dialog, "btnCancel");
                 }}});
  EXPECT_EQ(*scheduler_->Get("Nightly"), stored);
}

TEST_F(TaskDialogsTest, DeleteAsksAndRemovesOnlyOnYes) {
  scheduler_->Create(WeeklyTask("A", kMon));
  scheduler_->Create(WeeklyTask("B", kMon));
  TTaskListForm form(*scheduler_, nullptr);
  // The first pass answers No and the second Yes, each time with row 0 selected, so only "A" can
  // go and only on the second pass.
  for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
    Select(&form, {0});
    QString question;
    RunAnswering([&] { Child<QAction>(&form, "acDelete")->trigger(); },
                 {{QStringLiteral("QMessageBox"), [&question, answer](QWidget* box) {
                     question = static_cast<QMessageBox*>(box)->text();
                     Answer(box, answer);
                   }}});
    EXPECT_EQ(question, "Are you sure you want to delete the selected task(s)?");
  }
  EXPECT_EQ(scheduler_->List(), std::vector<std::string>{"B"});
  // The list is refreshed after deleting, leaving "B" alone.
  ASSERT_EQ(Rows(&form).size(), 1);
  EXPECT_TRUE(Rows(&form)[0].startsWith("B|"));
}

}  // namespace
}  // namespace vellutab::ui
