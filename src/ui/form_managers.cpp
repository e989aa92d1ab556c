/*
 * TMDIFormManager forwards its MDI window operations to a TMDIPager that it creates over the main
 * window's MDI area and tab bar. TDBConvertFormManager adds the converter's own windows: the SQL
 * windows are TSqlForm objects built on the shared factory and opened through the pager with a
 * caption, while the log and the task list open as modal dialogs.
 */
#include "ui/form_managers.h"

#include "automation/program_scheduler.h"
#include "log/log.h"
#include "platform/files.h"
#include "ui/dialogs.h"
#include "ui/logic/mdi_tabs.h"
#include "ui/mdi_pager.h"
#include "ui/sql_form.h"
#include "ui/task_list_form.h"

namespace vellutab::ui {

TMDIFormManager::TMDIFormManager(QWidget* main_window, QMdiArea* mdi_area, QTabBar* page_control)
    : main_window_(main_window), pager_(new TMDIPager(main_window, mdi_area, page_control)) {}

void TMDIFormManager::ActivateForm(int index) {
  pager_->ActivateForm(index);
}

int TMDIFormManager::FormCount() const {
  return pager_->FormCount();
}

void TMDIFormManager::CloseAll() {
  pager_->CloseAll();
}

TDBConvertFormManager::TDBConvertFormManager(QWidget* main_window, QMdiArea* mdi_area,
                                             QTabBar* page_control, TUniDBObjectFactory& factory)
    : TConvertFormManager(main_window, mdi_area, page_control), factory_(factory) {}

void TDBConvertFormManager::ShowLog() {
  ShowLogViewer(MainWindow(), GetDiagnosticText());
}

void TDBConvertFormManager::ShowTaskList() {
  TTaskListForm form(ProgramTaskScheduler(), MainWindow());
  // The form lives on the stack, and exec() blocks until the task list is closed.
  form.exec();
}

void TDBConvertFormManager::OpenQuery() {
  Pager().OpenForm([this] { return new TSqlForm(factory_); }, QueryTabCaption());
}

void TDBConvertFormManager::OpenSqlFile(const std::string& path) {
  // A file that cannot be read fails here, with its own message, before any window exists.
  const std::string text = files::ReadWholeFile(path);
  Pager().OpenForm(
      [this, &text] {
        auto* form = new TSqlForm(factory_);
        form->SetSqlText(text);
        return form;
      },
      SqlFileTabCaption(path));
}

// The statement becomes the form's select SQL. RunSql runs at once only when OpenForm returns a
// form; a null result skips it.
void TDBConvertFormManager::OpenTableData(const std::string& statement) {
  auto* form = static_cast<TSqlForm*>(Pager().OpenForm(
      [this, &statement] {
        auto* sql_form = new TSqlForm(factory_);
        sql_form->SetSelectSql(statement);
        return sql_form;
      },
      TableDataTabCaption(statement)));
  if (form != nullptr) form->RunSql();
}

}  // namespace vellutab::ui
