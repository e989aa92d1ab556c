#include "ui/sql_form.h"

#include <QAction>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dac/uni_query.h"
#include "database/factory/db_factories.h"
#include "ui/hourglass.h"
#include "ui/interactive_program.h"
#include "ui/logic/sql_texts.h"
#include "ui/qt_text.h"

namespace vellutab::ui {

TSqlForm::TSqlForm(TUniDBObjectFactory& factory, QWidget* parent)
    : QWidget(parent), factory_(factory) {
  setObjectName(QStringLiteral("TSqlForm"));
  setWindowTitle(QStringLiteral("Query"));
  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName(QStringLiteral("edtSql"));
  editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  grid_ = new QTableWidget(this);
  grid_->setObjectName(QStringLiteral("SqlGrid"));
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setWordWrap(false);
  info_ = new QPlainTextEdit(this);
  info_->setObjectName(QStringLiteral("memInfo"));
  info_->setReadOnly(true);
  info_->setVisible(false);

  auto* results = new QWidget(this);
  auto* results_layout = new QVBoxLayout(results);
  results_layout->setContentsMargins(0, 0, 0, 0);
  results_layout->addWidget(grid_);
  results_layout->addWidget(info_);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(editor_);
  splitter->addWidget(results);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);

  auto* run = new QAction(QStringLiteral("Run"), this);
  run->setObjectName(QStringLiteral("actRunSql"));
  run->setToolTip(QStringLiteral("Execute"));
  run->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
  run->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(run, &QAction::triggered, this, Guarded([this] { RunSql(); }));
  addAction(run);
}

void TSqlForm::SetSelectSql(const std::string& statement) {
  editor_->setPlainText(ToQ(EditorSelectSql(factory_.GetDBType(), statement)));
}

void TSqlForm::SetSqlText(const std::string& text) {
  editor_->setPlainText(ToQ(text));
}

void TSqlForm::RunSql() {
  const Hourglass hourglass;
  const std::string sql = FromQ(editor_->toPlainText());
  TUniQuery query(&factory_.GetConnection());
  query.SetSQL(sql);
  grid_->clear();
  grid_->setRowCount(0);
  try {
    if (!IsQueryText(sql)) {
      query.ExecSQL();
      info_->setPlainText(QString::number(query.RowsAffected()) + QStringLiteral(" Affected"));
      info_->setStyleSheet(QString());
      grid_->setVisible(false);
      info_->setVisible(true);
      return;
    }
    query.Open();
  } catch (const std::exception& error) {
    info_->setPlainText(ToQ(error.what()));
    info_->setStyleSheet(QStringLiteral("color: red"));
    grid_->setVisible(false);
    info_->setVisible(true);
    return;
  }
  const int columns = static_cast<int>(query.FieldCount());
  grid_->setColumnCount(columns);
  QStringList titles;
  for (const std::string& name : query.FieldNames())
    titles << ToQ(name);
  grid_->setHorizontalHeaderLabels(titles);
  for (query.First(); !query.Eof(); query.Next()) {
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    for (int column = 0; column < columns; ++column) {
      const TUniField& field = query.Fields(static_cast<std::size_t>(column));
      if (!field.IsNull()) grid_->setItem(row, column, new QTableWidgetItem(ToQ(field.AsString())));
    }
  }
  grid_->resizeColumnsToContents();
  constexpr int kWidestColumn = 200;
  for (int column = 0; column < columns; ++column) {
    if (grid_->columnWidth(column) > kWidestColumn) grid_->setColumnWidth(column, kWidestColumn);
  }
  info_->setVisible(false);
  grid_->setVisible(true);
}

}  // namespace vellutab::ui
