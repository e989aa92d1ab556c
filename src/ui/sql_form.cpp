/*
 * A query window over the factory's connection. The editor's text, or its selection, has defined
 * values substituted and then either opens the query, whose rows the grid shows, or runs as a
 * script. The script reports each statement to AfterStatement for a running changed-row count.
 * RunSql drives one run, with at most one repeat with the record count off, then shows the grid or
 * a summary in the memo. The memo's first line holds "Executing..." or the progress until the run
 * ends. The grid's model is reset to nothing before every close of the query.
 */
#include "ui/sql_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "database/factory/db_factories.h"
#include "log/log.h"
#include "platform/files.h"
#include "platform/locale_settings.h"
#include "platform/text.h"
#include "ui/hourglass.h"
#include "ui/interactive_program.h"
#include "ui/logic/sql_texts.h"
#include "ui/pan_db_grid.h"
#include "ui/qt_text.h"
#include "ui/sql_editor.h"

namespace vellutab::ui {
namespace {

const char* const kSqlFileFilter = "Sql file (*.sql)|*.sql";
// Progress is redrawn only when the running changed-row total crosses a multiple of this.
constexpr std::size_t kProgressEvery = 1000;

QAction* FormAction(QWidget* owner, const QString& name, const QString& caption,
                    const QString& hint) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(name);
  action->setToolTip(hint);
  // Shortcuts such as Run's F5 and F8 fire only while focus is in this form or its children.
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  owner->addAction(action);
  return action;
}

// The messages the Access driver gave for a statement that works on a second attempt, or only
// without a record count; the engine gives neither, so the retries stay dormant here.
bool RetriesWithoutRecordCount(const std::string& message) {
  return message.starts_with("23") ||
         message.starts_with("Cannot access field 'count(*)' as type Integer");
}

}  // namespace

TSqlForm::TSqlForm(TUniDBObjectFactory& factory, QWidget* parent)
    : QWidget(parent),
      factory_(factory),
      query_(&factory.GetConnection()),
      script_(&factory.GetConnection()) {
  setObjectName(QStringLiteral("TSqlForm"));
  setWindowTitle(QStringLiteral("Query"));
  query_.SpecificOptions().SetValue("FetchAll", "False");
  // Cached updates only for an Access database, the type compared without case.
  query_.SetCachedUpdates(text::SameText(factory.GetDBType(), "Access"));
  script_.SetDataSet(&query_);
  // Called after each script statement with its changed-row count, feeding the memo's progress
  // line.
  script_.SetAfterStatement([this](const std::string&, std::size_t rows, bool has_rows) {
    AfterStatement(rows, has_rows);
  });

  editor_ = NewSqlEditor(this, QStringLiteral("edtSql"));
  grid_ = new TPanDBGrid(this);
  // Errors from posting edited grid rows go to the memo in red and to the status bar.
  grid_->Model().SetPostFailed([this](const std::string& message) { PostFailed(message); });
  result_panel_ = new QWidget(this);
  result_panel_->setObjectName(QStringLiteral("pnlResult"));
  auto* result_layout = new QVBoxLayout(result_panel_);
  result_layout->setContentsMargins(0, 0, 0, 0);
  result_layout->addWidget(grid_);
  info_ = new QPlainTextEdit(this);
  info_->setObjectName(QStringLiteral("memInfo"));
  info_->setReadOnly(true);

  auto* lower = new QWidget(this);
  auto* lower_layout = new QVBoxLayout(lower);
  lower_layout->setContentsMargins(0, 0, 0, 0);
  lower_layout->addWidget(result_panel_);
  lower_layout->addWidget(info_);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(editor_);
  splitter->addWidget(lower);
  // Only the lower pane has a stretch factor, so extra height goes to the results and memo.
  splitter->setStretchFactor(1, 2);

  auto* status_bar = new QStatusBar(this);
  status_bar->setObjectName(QStringLiteral("stbSql"));
  status_bar->setSizeGripEnabled(false);
  status_ = new QLabel(status_bar);
  status_->setObjectName(QStringLiteral("pnlStatus"));
  status_bar->addWidget(status_, 1);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(CreateToolBar());
  body->addWidget(splitter, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(body, 1);
  layout->addWidget(status_bar);
  // Starts with the memo shown and the empty grid hidden.
  ShowInfoPanel();
}

TSqlForm::~TSqlForm() {
  // The grid stops reading the query before the query closes.
  grid_->Model().Reset(nullptr);
  query_.Close();
}

QToolBar* TSqlForm::CreateToolBar() {
  auto* toolbar = new QToolBar(this);
  toolbar->setObjectName(QStringLiteral("tlbSql"));
  toolbar->setOrientation(Qt::Vertical);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };

  QAction* open = FormAction(this, QStringLiteral("actOpenSql"), QStringLiteral("Open"),
                             QStringLiteral("Open Sql File"));
  open->setIcon(icon(QStyle::SP_DialogOpenButton));
  connect(open, &QAction::triggered, this, Guarded([this] { OpenFileChosen(); }));
  QAction* save = FormAction(this, QStringLiteral("actSaveSql"), QStringLiteral("Save"),
                             QStringLiteral("Save Sql"));
  save->setIcon(icon(QStyle::SP_DialogSaveButton));
  connect(save, &QAction::triggered, this, Guarded([this] { SaveFileChosen(); }));
  QAction* clear = FormAction(this, QStringLiteral("actClear"), QStringLiteral("Clear"),
                              QStringLiteral("Clear Text"));
  clear->setIcon(icon(QStyle::SP_DialogResetButton));
  connect(clear, &QAction::triggered, editor_, &QPlainTextEdit::clear);
  QAction* run = FormAction(this, QStringLiteral("actRunSql"), QStringLiteral("Run"),
                            QStringLiteral("Execute"));
  run->setIcon(icon(QStyle::SP_MediaPlay));
  run->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
  connect(run, &QAction::triggered, this, Guarded([this] { RunSql(); }));
  // Statements run on the window's thread and cannot be interrupted, so this stays disabled.
  QAction* pause = FormAction(this, QStringLiteral("actPause"), QStringLiteral("Stop Execute"),
                              QStringLiteral("Stop Fetch"));
  pause->setIcon(icon(QStyle::SP_MediaStop));
  pause->setEnabled(false);
  word_wrap_ = FormAction(this, QStringLiteral("actWordWrap"), QStringLiteral("Word Wrap"),
                          QStringLiteral("Word Wrap"));
  word_wrap_->setCheckable(true);
  // Checked wraps at the widget's width; unchecked goes back to no wrap.
  connect(word_wrap_, &QAction::toggled, this, [this](bool wrap) {
    editor_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  });
  for (QAction* action : {open, save, clear, run, pause})
    toolbar->addAction(action);
  toolbar->addSeparator();
  toolbar->addAction(word_wrap_);
  return toolbar;
}

void TSqlForm::SetSelectSql(const std::string& statement) {
  editor_->setPlainText(ToQ(EditorSelectSql(factory_.GetDBType(), statement)));
}

void TSqlForm::SetSqlText(const std::string& text) {
  editor_->setPlainText(ToQ(text));
}

void TSqlForm::LoadFromFile(const std::string& path) {
  editor_->setPlainText(ToQ(files::ReadWholeFile(path)));
  // Reached only after the read succeeded, since an unreadable file raises first.
  mru_list_.Add(path);
}

void TSqlForm::SaveToFile(const std::string& path) {
  files::WriteFileAtomic(path, FromQ(editor_->toPlainText()));
  mru_list_.Add(path);
}

void TSqlForm::RunSql() {
  // Resets the per-run counter, timer, status and memo colour. "Executing..." becomes the memo's
  // first line, which AfterStatement may overwrite with progress and which is removed once the run
  // ends.
  affected_ = 0;
  elapsed_.start();
  status_->clear();
  info_->setPlainText(QStringLiteral("Executing..."));
  SetMemoError(false);
  const std::string statement = FromQ(editor_->toPlainText());
  // Judged by the dictionary on the whole text; OpenQuery may switch it off again for this run.
  query_.SetQueryRecCount(factory_.GetDictionary().QueryRecCountAllowed(statement));
  // Execute returns false only when the record count was on and has just been switched off, so a
  // second pass cannot return false: at most two passes.
  while (!Execute()) {
  }
  RemoveFirstMemoLine();
  // The time includes a repeated pass.
  const std::int64_t milliseconds = elapsed_.elapsed();
  grid_->Model().Reset(&query_);
  if (query_.Active()) {
    ShowResultPanel();
    grid_->FitColumns();
    std::optional<std::size_t> count;
    // With the record count off, QueryStatusText gets no count.
    if (query_.QueryRecCount()) count = query_.RecordCount();
    status_->setText(ToQ(QueryStatusText(count, milliseconds, CurrentLocale())));
    return;
  }
  // A script, or a query that failed, ends here: the changed-row summary goes below any error
  // lines.
  ShowInfoPanel();
  for (const QString& line :
       ToQ(ScriptInfoText(affected_, milliseconds, CurrentLocale())).split('\n'))
    AddMemoLine(line);
}

bool TSqlForm::Execute() {
  QString selected = editor_->textCursor().selectedText();
  // selectedText marks line breaks with U+2029; they become '\n' so a multi-line selection is sent
  // as ordinary lines.
  selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  const std::string text = FromQ(selected.isEmpty() ? editor_->toPlainText() : selected);
  GetLogger().Info(text);
  // The hourglass stays until this function returns, including the OpenQuery return.
  const Hourglass hourglass;
  ShowInfoPanel();
  // Same order as the destructor: grid detached, then query closed.
  grid_->Model().Reset(nullptr);
  query_.Close();
  // Substituted before the query-or-script test, so the test sees the final text.
  const std::string substituted = defined_values_.Substitute(text);
  if (IsQueryText(substituted)) return OpenQuery(substituted);
  RunScript(substituted);
  return true;
}

bool TSqlForm::OpenQuery(const std::string& text) {
  query_.SetSQL(text);
  if (text::LowerCase(text::Trim(text)).starts_with("pragma")) query_.SetQueryRecCount(false);
  try {
    query_.Open();
    return true;
  } catch (const std::exception& error) {
    const std::string message = error.what();
    try {
      // One second attempt, only for this exact trimmed message. If that attempt fails, its error
      // is shown and the run ends, without the record-count repeat.
      if (text::Trim(message) == "Invalid expression") {
        query_.Open();
        return true;
      }
    } catch (const std::exception& again) {
      AddMemoLine(ToQ(again.what()));
      SetMemoError(true);
      return true;
    }
    // Returning false makes RunSql call Execute again with the record count off, so this branch is
    // reached at most once per run.
    if (query_.QueryRecCount() && RetriesWithoutRecordCount(message)) {
      query_.SetQueryRecCount(false);
      return false;
    }
    // Any other failure is shown in red; true ends the run without the grid.
    AddMemoLine(ToQ(message));
    SetMemoError(true);
    return true;
  }
}

void TSqlForm::RunScript(const std::string& text) {
  script_.SetSQL(text);
  // Asked after SetSQL because the macro names come from the script's text.
  AskMacroValues();
  try {
    script_.Execute();
  } catch (const std::exception& error) {
    AddMemoLine(ToQ(error.what()));
    AddMemoLine(QString());
    SetMemoError(true);
    // After a failed script on a DBF database, the connection is dropped and reopened.
    if (text::SameText(factory_.GetDBType(), "DBF")) {
      factory_.GetConnection().Disconnect();
      factory_.GetConnection().Connect();
    }
  }
}

void TSqlForm::AskMacroValues() {
  for (const std::string& name : script_.MacroNames()) {
    bool entered = false;
    const QString value =
        QInputDialog::getText(this, QStringLiteral("Set Value"), ToQ(MacroPromptText(name)),
                              QLineEdit::Normal, QString(), &entered);
    // A cancelled prompt sets the macro to an empty string; the script still runs.
    script_.SetMacro(name, entered ? FromQ(value) : std::string());
  }
}

void TSqlForm::AfterStatement(std::size_t rows_affected, bool has_rows) {
  // Statements returning rows and statements changing nothing are not counted.
  if (has_rows || rows_affected == 0) return;
  // The progress shows whenever the total passes a multiple of the step.
  const std::size_t before = affected_;
  affected_ += rows_affected;
  // Example: at 950, a statement of 100 gives 1050; 1050/1000 is 1 and 950/1000 is 0, so progress
  // shows. A further 30 stays at 1 and draws nothing.
  if (affected_ / kProgressEvery == before / kProgressEvery) return;
  SetFirstMemoLine(ToQ(AffectedProgressText(affected_)));
  // Lets the memo repaint while the script runs on the window's thread.
  QApplication::processEvents();
}

void TSqlForm::PostFailed(const std::string& message) {
  AddMemoLine(ToQ(message));
  AddMemoLine(QString());
  SetMemoError(true);
  status_->setText(ToQ(message));
}

void TSqlForm::OpenFileChosen() {
  QFileDialog dialog(this, QStringLiteral("Open"), QString(), QtFileFilter(kSqlFileFilter));
  dialog.setObjectName(QStringLiteral("dlgOpenSql"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("sql"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  LoadFromFile(FromQ(dialog.selectedFiles().constFirst()));
}

void TSqlForm::SaveFileChosen() {
  // An empty editor opens no dialog.
  if (editor_->toPlainText().isEmpty()) return;
  QFileDialog dialog(this, QStringLiteral("Save"), QString(), QtFileFilter(kSqlFileFilter));
  dialog.setObjectName(QStringLiteral("dlgSaveSql"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("sql"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::string path = FromQ(dialog.selectedFiles().constFirst());
  SaveToFile(path);
  // Shown after the file was written and added to the recent list.
  QMessageBox::information(this, windowTitle(), ToQ(SqlFileSavedText(path)));
}

void TSqlForm::ShowInfoPanel() {
  result_panel_->setVisible(false);
  info_->setVisible(true);
}

void TSqlForm::ShowResultPanel() {
  info_->setVisible(false);
  result_panel_->setVisible(true);
}

void TSqlForm::SetMemoError(bool error) {
  QPalette palette = info_->palette();
  // Red marks an error; RunSql sets black again at the start of each run.
  palette.setColor(QPalette::Text, error ? Qt::red : Qt::black);
  info_->setPalette(palette);
}

void TSqlForm::AddMemoLine(const QString& line) {
  info_->appendPlainText(line);
}

void TSqlForm::SetFirstMemoLine(const QString& line) {
  // split yields at least one element even for an empty memo, so lines[0] exists.
  QStringList lines = info_->toPlainText().split('\n');
  lines[0] = line;
  info_->setPlainText(lines.join('\n'));
}

void TSqlForm::RemoveFirstMemoLine() {
  QStringList lines = info_->toPlainText().split('\n');
  // Drops the "Executing..." or progress line that RunSql put first.
  lines.removeFirst();
  info_->setPlainText(lines.join('\n'));
}

void TSqlForm::closeEvent(QCloseEvent* event) {
  // Same order as the destructor: grid detached, then query closed.
  grid_->Model().Reset(nullptr);
  query_.Close();
  QWidget::closeEvent(event);
}

void TSqlForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  editor_->setFocus();
}

void RunAndShowSql(TUniDBObjectFactory& factory, const std::string& sql, QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("TSqlFormDlg"));
  dialog.setWindowTitle(QStringLiteral("Query"));
  // Owned by the dialog, so it is destroyed when this function returns.
  auto* form = new TSqlForm(factory, &dialog);
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(form);
  const QSize text = dialog.fontMetrics().size(0, QStringLiteral("M"));
  // 90 widths and 36 heights of "M" in the dialog's font.
  dialog.resize(text.width() * 90, text.height() * 36);
  if (const QScreen* screen = QApplication::primaryScreen()) {
    // Centred on the primary screen's available area; without a screen the dialog keeps its
    // default place.
    dialog.move(screen->availableGeometry().center() - dialog.rect().center());
  }
  form->SetSqlText(sql);
  // Runs before exec, so the window first appears with its results or error.
  form->RunSql();
  dialog.exec();
}

}  // namespace vellutab::ui
