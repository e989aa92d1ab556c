#pragma once

// An SQL window: an editor for statements against the target database and the rows a query
// returns, or the number of rows a statement changed.

#include <QWidget>
#include <string>

class QPlainTextEdit;
class QTableWidget;

namespace vellutab {
class TUniDBObjectFactory;
}

namespace vellutab::ui {

class TSqlForm : public QWidget {
 public:
  explicit TSqlForm(TUniDBObjectFactory& factory, QWidget* parent = nullptr);

  // Replaces the editor's text with a select statement; for Access the brackets of a leading
  // "select * from [" name are kept only when the name needs them.
  void SetSelectSql(const std::string& statement);
  void SetSqlText(const std::string& text);
  // Runs the editor's text: a query fills the grid, any other statement shows its row count.
  void RunSql();

 private:
  TUniDBObjectFactory& factory_;
  QPlainTextEdit* editor_;
  QTableWidget* grid_;
  QPlainTextEdit* info_;
};

}  // namespace vellutab::ui
