// Renders the windows of the interactive program into PNG files, for the README and the help
// pages: ui_screenshots DATABASE FOLDER. Run it with QT_QPA_PLATFORM=offscreen (or under a
// virtual X server) and a scratch XDG_CONFIG_HOME; scripts/screenshots does both.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <cstdio>
#include <functional>
#include <string>

#include "app/application.h"
#include "automation/file_scheduler.h"
#include "automation/program_scheduler.h"
#include "database/factory/db_factories.h"
#include "excel/excel_classes.h"
#include "ui/batch_file_dialog.h"
#include "ui/control_binder.h"
#include "ui/exception_report_dlg.h"
#include "ui/interactive_program.h"
#include "ui/main_form.h"
#include "ui/notify_update_dlg.h"
#include "ui/sql_form.h"
#include "ui/web_browser_form.h"

namespace {

using vellutab::MainAction;
using vellutab::ui::TMainForm;

// The output folder from the second argument, set in main before any window opens; a slash and the
// picture's name are added to it.
QString g_folder;

// Writes FOLDER/name.png, e.g. "about" in "out" gives "out/about.png"; a failed write is reported
// on stderr and the run goes on.
void Save(QWidget* window, const QString& name) {
  const QString file = g_folder + QLatin1Char('/') + name + QStringLiteral(".png");
  if (!window->grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

// Runs `open`, which shows a modal window; the window is saved as `name`, then `then` runs on it
// (by default it is closed).
void SaveModal(const QString& name, const std::function<void()>& open,
               const std::function<void(QWidget*)>& then = {}) {
  // The timer is queued before open() because open() blocks in the modal window's own event loop,
  // where the timer then fires. Closing the window ends that loop, so SaveModal returns only once
  // the window is gone, and a `then` may nest another SaveModal.
  QTimer::singleShot(300, [name, then] {
    QWidget* modal = QApplication::activeModalWidget();
    // Nothing modal after 300 ms: the picture is skipped and open() is left to return by itself.
    if (modal == nullptr) {
      std::fprintf(stderr, "no window for %s\n", qPrintable(name));
      return;
    }
    Save(modal, name);
    // With a `then`, closing is left to it, so it can fill the window or open others first.
    if (then) {
      then(modal);
    } else {
      modal->close();
    }
  });
  open();
}

// The widget of that name on a wizard's visible page.
template <class T>
T* OnPage(QWidget* window, const char* name) {
  // Searches only the stacked widget's current page, so a same-named widget on another page is
  // never picked.
  return window->findChild<QStackedWidget*>()->currentWidget()->findChild<T*>(
      QString::fromLatin1(name));
}

void Press(QWidget* window, const char* button) {
  window->findChild<QPushButton*>(QString::fromLatin1(button))->click();
  // Lets a page change be laid out before the next lookup or picture.
  QApplication::processEvents();
}

void TypePath(QWidget* window, const char* name, const QString& path) {
  QLineEdit* edit = OnPage<vellutab::ui::TPathComboEdit>(window, name)->Combo()->lineEdit();
  edit->setText(path);
  // Raised by hand as if the user had left the field, so the wizard reads the path as it would
  // then.
  emit edit->editingFinished();
  QToolTip::hideText();
}

// The sample table already holds the sample's rows: a run replaces them.
void ReplaceRows(QWidget* window) {
  auto* load_type = OnPage<QComboBox>(window, "cbbLoadType");
  const int replace = load_type->findText(QStringLiteral("Replace"));
  load_type->setCurrentIndex(replace);
  // setCurrentIndex alone does not raise activated, the user-choice signal, so it is raised here.
  emit load_type->activated(replace);
}

// The 1 To 1 wizard's pages on the sample workbook.
void SaveOneToOne(QWidget* window, const QString& folder) {
  TypePath(window, "edtDataFile", folder + QStringLiteral("/orders.xlsx"));
  // Replaces the picture SaveModal took under this name when the wizard opened, now with the path
  // filled in.
  Save(window, QStringLiteral("wizard-1to1-source"));
  Press(window, "btnNext");
  ReplaceRows(window);
  Save(window, QStringLiteral("wizard-1to1-target"));
  Press(window, "btnNext");
  Save(window, QStringLiteral("wizard-1to1-summary"));
  // The run page while it runs: taken at the first events the run lets through.
  QTimer::singleShot(0, window, [window] { Save(window, QStringLiteral("wizard-1to1-running")); });
  Press(window, "btnNext");
  // Press returns after the run, so this shows the finished run page.
  Save(window, QStringLiteral("wizard-1to1-run"));
  // Ends the wizard's modal loop, letting its SaveModal return.
  window->close();
}

// Both wizards on the sample workbook beside the database.
void SaveWizards(TMainForm& form, const QString& folder) {
  // The first pass keeps the default File choice; the second picks URL first. Both save
  // "select-convert-type", the later one replacing the first.
  SaveModal(
      QStringLiteral("select-convert-type"),
      [&form] { form.Action(MainAction::OneToOne)->trigger(); },
      [folder](QWidget* dialog) {
        // "File" opens the wizard from a workbook file.
        SaveModal(
            QStringLiteral("wizard-1to1-source"), [dialog] { Press(dialog, "btnOK"); },
            [folder](QWidget* window) { SaveOneToOne(window, folder); });
      });
  SaveModal(
      QStringLiteral("select-convert-type"),
      [&form] { form.Action(MainAction::OneToOne)->trigger(); },
      [](QWidget* dialog) {
        dialog->findChild<QAbstractButton*>(QStringLiteral("rbUrl"))->click();
        SaveModal(
            QStringLiteral("wizard-1to1-url"), [dialog] { Press(dialog, "btnOK"); },
            [](QWidget* window) {
              auto* url = OnPage<QLineEdit>(window, "edtUrl");
              url->setText(QStringLiteral("https://example.org/reports/orders.xlsx"));
              emit url->editingFinished();
              Save(window, QStringLiteral("wizard-1to1-url"));
              // Cancel ends this wizard without a run.
              Press(window, "btnCancel");
            });
      });
  SaveModal(
      QStringLiteral("wizard-nto1-folder"), [&form] { form.Action(MainAction::NToOne)->trigger(); },
      [folder](QWidget* window) {
        TypePath(window, "edtDataFolder", folder);
        auto* filter = OnPage<QComboBox>(window, "cbbFilter");
        // Activated is raised by hand, since a programmatic change does not raise it.
        filter->setCurrentIndex(1);
        emit filter->activated(1);
        OnPage<QPushButton>(window, "btnPreview")->click();
        Save(window, QStringLiteral("wizard-nto1-folder"));
        Press(window, "btnNext");
        Save(window, QStringLiteral("wizard-nto1-first-file"));
        Press(window, "btnNext");
        ReplaceRows(window);
        // Two presses move on twice with no picture between them; the next picture waits for the
        // second to return.
        Press(window, "btnNext");
        Press(window, "btnNext");
        Save(window, QStringLiteral("wizard-nto1-run"));
        window->close();
      });
}

void SelectFirstTable(TMainForm& form) {
  auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("tvDB"));
  // The first top-level item's first child holds the tables; with none, the selection stays as it
  // was.
  QTreeWidgetItem* tables = tree->topLevelItem(0)->child(0);
  if (tables->childCount() > 0) tree->setCurrentItem(tables->child(0));
}

// The tree with its context menu open over the selected table.
void SaveTreeMenu(TMainForm& form) {
  auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("tvDB"));
  auto* menu = form.findChild<QMenu*>(QStringLiteral("pmTree"));
  // Opens at the centre of the selected row, mapped to screen coordinates.
  menu->popup(tree->mapToGlobal(tree->visualItemRect(tree->currentItem()).center()));
  QApplication::processEvents();
  // The popup is a window of its own, left out of the form's grab, so its grab is painted over it
  // at its place in form coordinates.
  QPixmap shot = form.grab();
  QPainter painter(&shot);
  painter.drawPixmap(form.mapFromGlobal(menu->pos()), menu->grab());
  // The painter is ended so the drawing is complete before saving.
  painter.end();
  const QString file = g_folder + QStringLiteral("/database-tree.png");
  if (!shot.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
  menu->hide();
}

// An SQL window with a script's substitution variable and the rows it returns.
void SaveSqlWindow(TMainForm& form) {
  form.Action(MainAction::Query)->trigger();
  auto* area = form.findChild<QMdiArea*>(QStringLiteral("mdiArea"));
  // The cast relies on the active sub-window after Query holding a TSqlForm.
  auto* window = static_cast<vellutab::ui::TSqlForm*>(area->activeSubWindow()->widget());
  const QString table =
      form.findChild<QTreeWidget*>(QStringLiteral("tvDB"))->currentItem()->text(0);
  // For a table Orders the script defines t=Orders and selects from &&t, so the query goes through
  // the substitution variable.
  window->SetSqlText("-- DEFINE t=" + table.toStdString() + "\nselect *\nfrom &&t");
  window->RunSql();
  QApplication::processEvents();
  Save(&form, QStringLiteral("sql-window"));
}

// Like Press but for any QAbstractButton, such as a check box.
void Click(QWidget* window, const char* name) {
  window->findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
  QApplication::processEvents();
}

// Tasks kept in a scratch folder, never the user's, seen on a fixed day.
void UseScratchTasks(const QString& folder) {
  using namespace std::chrono;
  // The scheduler's clock always answers the same local moment, noon of one day, instead of the
  // current time.
  const local_seconds now = local_days(2027y / March / 3) + hours{12};
  auto scheduler =
      std::make_unique<vellutab::FileScheduler>(folder.toStdString(), [now] { return now; });
  vellutab::ScheduledTask task;
  task.Name = "Orders every morning";
  task.Application = "/home/ann/loads/orders.bat";
  task.Creator = "ann";
  vellutab::TaskTrigger daily;
  daily.Kind = vellutab::TriggerKind::Daily;
  daily.BeginDate = 2027y / January / 4;
  daily.StartTime = hours{7};
  task.Triggers = {daily};
  scheduler->Create(task);
  // The task object is reused: the second task keeps the first's application and creator; only
  // name, trigger and enabled flag change.
  task.Name = "Month-end totals";
  vellutab::TaskTrigger monthly;
  monthly.Kind = vellutab::TriggerKind::MonthlyOnWeekday;
  monthly.BeginDate = 2027y / January / 4;
  monthly.StartTime = hours{18} + minutes{30};
  monthly.WhichWeek = vellutab::kLastWeek;
  monthly.Weekdays = 32;
  monthly.Months = 0xFFF;
  task.Triggers = {monthly};
  task.Set(vellutab::TaskFlag::Enabled, false);
  scheduler->Create(task);
  // Ownership passes to the program; ProgramTaskScheduler() hands out this scheduler from here on,
  // as SaveTaskWindows relies on.
  vellutab::SetProgramTaskScheduler(std::move(scheduler));
}

// The wizard's pages, filled as a user would for a weekly task.
void SaveWizardPages(QWidget* wizard) {
  // The program as installed rather than this tool.
  wizard->findChild<QLineEdit*>(QStringLiteral("edtApplication"))
      ->setText(QStringLiteral("/usr/bin/vellutab"));
  wizard->findChild<QLineEdit*>(QStringLiteral("edtParameters"))
      ->setText(QStringLiteral("session=/home/ann/loads/orders.xlf"));
  Save(wizard, QStringLiteral("task-wizard-custom-data"));
  Click(wizard, "btnNext");
  wizard->findChild<QLineEdit*>(QStringLiteral("edtTaskName"))
      ->setText(QStringLiteral("Weekly orders"));
  wizard->findChild<QComboBox*>(QStringLiteral("cbbPerform"))->setCurrentIndex(2);
  Save(wizard, QStringLiteral("task-wizard-task-name"));
  Click(wizard, "btnNext");
  wizard->findChild<QTimeEdit*>(QStringLiteral("dtpStartTime"))->setTime(QTime(6, 45));
  for (const char* day : {"chkMonday", "chkThursday"})
    wizard->findChild<QCheckBox*>(QString::fromLatin1(day))->setChecked(true);
  Save(wizard, QStringLiteral("task-wizard-trigger-details"));
  Click(wizard, "btnNext");
  Save(wizard, QStringLiteral("task-wizard-account-info"));
  Click(wizard, "btnNext");
  Save(wizard, QStringLiteral("task-wizard-finish"));
  Click(wizard, "btnNext");
}

void SaveTaskWindows(TMainForm& form) {
  // No parent widget, the target database's logon options and the scratch scheduler.
  vellutab::ui::TLogonBatchFileCreator creator(
      nullptr, &vellutab::TargetDBFactory().GetLogon().LogonOption(),
      vellutab::ProgramTaskScheduler());
  SaveModal(QStringLiteral("batch-file"),
            [&] { creator.CreateBatchFileForSession(&form, "/home/ann/loads/orders.xlf"); });
  SaveModal(
      QStringLiteral("task-list"),
      [&form] { form.findChild<QAction*>(QStringLiteral("miScheduledTasks"))->trigger(); },
      [](QWidget* list) {
        // Run inside the list's callback, so the wizard's task is in the list before its last
        // picture.
        SaveModal(
            QStringLiteral("task-wizard-custom-data"),
            [list] { list->findChild<QAction*>(QStringLiteral("acNew"))->trigger(); },
            SaveWizardPages);
        auto* rows = list->findChild<QTreeWidget*>(QStringLiteral("ListView"));
        // Selects the bottom row, so the properties window opens on that task.
        rows->setCurrentItem(rows->topLevelItem(rows->topLevelItemCount() - 1));
        SaveModal(
            QStringLiteral("task-properties-task"),
            [list] { list->findChild<QAction*>(QStringLiteral("acProperties"))->trigger(); },
            [](QWidget* properties) {
              auto* tabs = properties->findChild<QTabWidget*>(QStringLiteral("pgcProps"));
              const char* const names[] = {"task", "schedule", "settings", "custom"};
              // One picture per tab, named by position; the first replaces the one SaveModal took
              // on opening.
              for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                Save(properties, QStringLiteral("task-properties-") + QLatin1String(names[i]));
              }
              properties->close();
            });
        // Replaces the picture taken on opening, now with the wizard's task added.
        Save(list, QStringLiteral("task-list"));
        list->close();
      });
}

// The update notice in both states, and an error report over the main window with the page a
// report server could answer.
void SaveUpdateAndReport(TMainForm& form) {
  using vellutab::ui::TNotifyUpdateDlg;
  // The first dialog offers "99.1" over the running version; the second shows the running version
  // as both current and latest.
  const std::string current = vellutab::CurrentVersionText(vellutab::FullVersionText());
  SaveModal(QStringLiteral("update-available"), [&form, &current] {
    // exec blocks until SaveModal's timer closes the dialog, which is destroyed as the lambda
    // returns.
    TNotifyUpdateDlg dialog(QStringLiteral("Upgrade Notify"), &form);
    dialog.ShowAvailable({current, "99.1", true});
    dialog.exec();
  });
  SaveModal(QStringLiteral("update-latest"), [&form, &current] {
    TNotifyUpdateDlg dialog(QStringLiteral("Check Update"), &form);
    dialog.ShowLatest({current, current, false}, "https://updates.example.org/vellutab/");
    dialog.exec();
  });
  // The report pictures the window that is active.
  form.activateWindow();
  // At most 50 rounds of up to 10 ms of events, stopping once the form is active; the report opens
  // either way.
  for (int i = 0; i < 50 && QApplication::activeWindow() != &form; ++i)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  SaveModal(QStringLiteral("exception-report"), [] {
    vellutab::ui::ShowExceptionReport(
        "Cannot open table [Orders]: the file is locked by another user");
  });
  SaveModal(QStringLiteral("web-browser"), [&form] {
    vellutab::ui::ShowWebPage(
        "<h2>Locked database files</h2><p>Another program holds the file open. Close it, then "
        "run the task again.</p><p><a href=\"https://example.org/help/locked\">More about "
        "locked files</a></p>",
        false, &form);
  });
}

void Run(const QString& database) {
  // Removed when Run returns, after the event loop ends, so the scratch tasks last the whole run.
  const QTemporaryDir tasks;
  UseScratchTasks(tasks.path());
  TMainForm form;
  form.resize(1100, 700);
  // The logon dialog opens by itself when the window is first shown.
  SaveModal(
      QStringLiteral("logon"), [&form] { form.show(); },
      [&form, database](QWidget* logon) {
        Save(&form, QStringLiteral("main-window-logged-off"));
        logon->findChild<QLineEdit*>(QStringLiteral("edtAccessFile"))->setText(database);
        // A successful logon opens the start dialog.
        QTimer::singleShot(300, [] {
          if (QWidget* start = QApplication::activeModalWidget()) {
            Save(start, QStringLiteral("start-task"));
            start->close();
          }
        });
        logon->findChild<QAbstractButton*>(QStringLiteral("btnConnect"))->click();
      });
  // Counted from when Run queues it, leaving room for the logon at 300 ms and the start dialog;
  // every later picture is taken inside this callback, and quit ends the exec below.
  QTimer::singleShot(800, [&form, database] {
    SelectFirstTable(form);
    form.Action(MainAction::ViewTableData)->trigger();
    QApplication::processEvents();
    Save(&form, QStringLiteral("main-window"));
    SaveTreeMenu(form);
    SaveSqlWindow(form);
    SaveModal(QStringLiteral("create-table"), [&form] {
      form.findChild<QAction*>(QStringLiteral("miViewTableStruct"))->trigger();
    });
    SaveModal(QStringLiteral("database-information"), [&form] { form.ShowDatabaseInformation(); });
    SaveModal(QStringLiteral("options"), [&form] { form.ShowOptions(); });
    SaveModal(QStringLiteral("about"),
              [&form] { form.findChild<QAction*>(QStringLiteral("miAbout"))->trigger(); });
    // The wizards read the sample workbook from the database file's folder.
    SaveWizards(form, QFileInfo(database).absolutePath());
    SaveTaskWindows(form);
    SaveUpdateAndReport(form);
    QApplication::quit();
  });
  // The queued timers fire only once this loop runs.
  QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly two arguments are needed; otherwise usage is printed and the exit code is 2.
  if (argc != 3) {
    std::fputs("usage: ui_screenshots DATABASE FOLDER\n", stderr);
    return 2;
  }
  const QString database = QString::fromLocal8Bit(argv[1]);
  g_folder = QString::fromLocal8Bit(argv[2]);
  vellutab::RegisterExcelClasses();
  // Builds the Qt application with a fixed one-entry argument list, so the tool's arguments never
  // reach Qt; qt_argc comes first because QApplication keeps a reference to it for its whole life.
  vellutab::SetInteractiveProgram([database] {
    int qt_argc = 1;
    char name[] = "vellutab";
    char* qt_argv[] = {name, nullptr};
    vellutab::ui::TVellutabApplication application(qt_argc, qt_argv);
    vellutab::ui::InstallMessageBoxes();
    Run(database);
    vellutab::SetErrorReportHandler(nullptr);
  });
  vellutab::TVellutab* app = vellutab::TVellutab::Instance();
  // With no program instance the exit code is 1.
  return app != nullptr ? app->RunAndDestroy() : 1;
}
