#pragma once

// An SQL window: an editor for statements against the target database, run as a query whose rows
// fill the result grid or as a script whose changed rows are counted, with substitution
// variables, macros, and the open and save of SQL files.

#include <QElapsedTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "dac/uni_query.h"
#include "dac/uni_script.h"
#include "ui/logic/defined_values_parser.h"
#include "ui/logic/sql_mru_list.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QToolBar;

namespace vellutab {
class TUniDBObjectFactory;
}

namespace vellutab::ui {

class TPanDBGrid;

class TSqlForm : public QWidget {
 public:
  // Binds the query and the script to the factory's connection (not owned).
  explicit TSqlForm(TUniDBObjectFactory& factory, QWidget* parent = nullptr);
  ~TSqlForm() override;

  // Replaces the editor's text with a select statement; for Access the brackets of a leading
  // "select * from [" name are kept only when the name needs them.
  void SetSelectSql(const std::string& statement);
  void SetSqlText(const std::string& text);
  // Reads a file into the editor and remembers it in the recent list. Raises when unreadable.
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path);
  // Runs the selected text, or all of it: a select or pragma opens as a query and fills the grid,
  // anything else runs statement by statement and shows the rows it changed. Database errors are
  // shown in red in the information memo.
  void RunSql();

  TUniQuery& Query() { return query_; }
  TPanDBGrid& Grid() { return *grid_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QToolBar* CreateToolBar();
  // One execution; false when it has to start over with the record count switched off.
  bool Execute();
  bool OpenQuery(const std::string& text);
  void RunScript(const std::string& text);
  void AskMacroValues();
  void AfterStatement(std::size_t rows_affected, bool has_rows);
  void PostFailed(const std::string& message);
  void OpenFileChosen();
  void SaveFileChosen();

  void ShowInfoPanel();
  void ShowResultPanel();
  void SetMemoError(bool error);
  void AddMemoLine(const QString& line);
  void SetFirstMemoLine(const QString& line);
  void RemoveFirstMemoLine();

  TUniDBObjectFactory& factory_;
  TUniQuery query_;
  TUniScript script_;
  TDefinedValuesParser defined_values_;
  TSqlMruList mru_list_;
  std::size_t affected_ = 0;
  QElapsedTimer elapsed_;

  QPlainTextEdit* editor_;
  QWidget* result_panel_;
  TPanDBGrid* grid_;
  QPlainTextEdit* info_;
  QLabel* status_;
  QAction* word_wrap_ = nullptr;
};

// Runs `sql` in a new SQL window shown as a modal window of its own, centred on the screen.
void RunAndShowSql(TUniDBObjectFactory& factory, const std::string& sql, QWidget* parent);

}  // namespace vellutab::ui
