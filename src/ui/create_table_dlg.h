#pragma once

// The create-table dialog: columns and indexes of a new table in two grids, the SQL that creates
// it, and the creation through the table creator. It also shows an existing table's structure
// (viewing mode, where "OK" only closes).

#include <QDialog>
#include <string>
#include <utility>
#include <vector>

#include "ui/logic/create_table_input.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace vellutab {
class TDBDictionary;
class TTableCreator;
}  // namespace vellutab

namespace vellutab::ui {

// "Sql Message": the outcome of a creation and the statements that were run.
class TSqlMessageForm : public QDialog {
 public:
  explicit TSqlMessageForm(QWidget* parent);
  void ShowMessage(const std::string& message, bool error, const std::string& sql);

 private:
  QLabel* message_;
  QPlainTextEdit* sql_;
};

class TCreateTableDlg : public QDialog {
 public:
  explicit TCreateTableDlg(QWidget* parent = nullptr);

  // Hides the insert and delete buttons; "OK" then only closes.
  void SetViewingMode(bool viewing);
  // The creator (not owned) gives the type list and which columns and pages show.
  void SetCreator(TTableCreator* creator);
  // The schema controls show only for a database with schemas.
  void SetDictionary(TDBDictionary& dictionary);
  void SelectSchema(const std::string& name);
  // Shows the creator's clean form of the name.
  void SetTableName(const std::string& name);
  std::string TableName() const;
  // name=type entries proposed for a new table.
  void SetFieldList(std::vector<std::pair<std::string, std::string>> fields);
  void FillFromFieldList();
  void FillFromStructure(const TTableInfo& info);
  // The user's input as the grids hold it.
  TCreateTableInput Input() const;
  // Whether the last "OK" created the table.
  bool Result() const { return result_; }

  void ViewSql();
  void ViewForm();
  void InsertRow(bool indexes);
  void DeleteRow(bool indexes);

 private:
  void AddColumnRow(int row, const TColumnRow& column);
  void AddIndexRow(int row, const TIndexRow& index);
  void ShowInput(const TCreateTableInput& input);
  void NotNullChanged(int row);
  void ShowProblem(const TInputProblem& problem);
  void OkClicked();
  void LayOutGrids();

  TTableCreator* creator_ = nullptr;
  std::vector<std::pair<std::string, std::string>> fields_;
  bool viewing_ = false;
  bool result_ = false;

  QLabel* schema_label_;
  QComboBox* schema_box_;
  QLineEdit* table_name_;
  QTabWidget* pages_;
  QTableWidget* columns_;
  QTableWidget* indexes_;
  std::vector<QToolButton*> row_buttons_;
  QStackedWidget* views_;
  QPlainTextEdit* sql_;
  QToolButton* change_view_;
  TSqlMessageForm* message_form_;
};

}  // namespace vellutab::ui
