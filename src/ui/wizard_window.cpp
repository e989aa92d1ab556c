/*
 * Builds the widgets of each wizard page from its class name and hosts them in a dialog driven by
 * a TConvertWizard. The constructor makes one widget per page, binds it to the page's form, stacks
 * it and records it in widgets_, then wires Back, Next and Cancel to the visible page's callbacks.
 * It also installs callbacks on the wizard (page change, stopping, session saving, showing a
 * statement, creating a table) and the event hook, most of which the destructor clears because the
 * wizard outlives the window. ShowVisiblePage is where the stack, title, step list and buttons
 * follow the wizard.
 */
#include "ui/wizard_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "database/factory/db_factories.h"
#include "engine/ui_messages.h"
#include "excel/excel_source_options.h"
#include "model/set_options.h"
#include "ui/control_binder.h"
#include "ui/interactive_program.h"
#include "ui/qt_text.h"
#include "ui/session_save_dlg.h"
#include "ui/sql_form.h"
#include "ui/table_create_commands.h"
#include "valueparse/table_struct.h"

namespace vellutab::ui {
namespace {

// Constructs W from the arguments followed by the parent, so W needs a constructor taking the
// parent last, e.g. QCheckBox(text, parent). The object name is the name the page's controls are
// bound and found by.
template <class W, class... Args>
W* Named(QWidget* parent, const char* name, Args&&... args) {
  auto* widget = new W(std::forward<Args>(args)..., parent);
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QWidget* ExcelSourcePage(QWidget* page) {
  auto* sheet_row = new QHBoxLayout;
  sheet_row->addWidget(Named<QComboBox>(page, "cbbSheet"), 1);
  auto* rows = Named<QLabel>(page, "lblRows");
  // Reserves room for "10000000 Rows", so a changing row count does not resize the sheet combo
  // beside it.
  rows->setMinimumWidth(rows->fontMetrics().horizontalAdvance(QStringLiteral("10000000 Rows")));
  sheet_row->addWidget(rows);
  auto* form = new QFormLayout;
  form->addRow(Named<QLabel>(page, "lblDataFile"), Named<TPathComboEdit>(page, "edtDataFile"));
  form->addRow(QStringLiteral("Sheet"), sheet_row);
  form->addRow(QString(),
               Named<QCheckBox>(page, "chkHeader", QStringLiteral("Fieldname in Header")));
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(form);
  layout->addWidget(Named<QTableWidget>(page, "grdSheet"), 1);
  return page;
}

QWidget* FolderPage(QWidget* page) {
  auto* preview_row = new QHBoxLayout;
  preview_row->addWidget(
      Named<QCheckBox>(page, "chkRecursive", QStringLiteral("Recursive Folders")));
  preview_row->addStretch(1);
  preview_row->addWidget(Named<QPushButton>(page, "btnPreview", QStringLiteral("Preview")));
  // Parented to the page but put in no layout; its text is the preview button's object name.
  Named<TBalloonHint>(page, "hintPreview", QStringLiteral("btnPreview"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Data Folder"), Named<TPathComboEdit>(page, "edtDataFolder"));
  auto* filter = Named<QComboBox>(page, "cbbFilter");
  filter->setEditable(true);
  form->addRow(QStringLiteral("Filter"), filter);
  form->addRow(QString(), preview_row);
  form->addRow(QString(), Named<QLabel>(page, "lblFileCount"));
  form->addRow(QString(), Named<QLabel>(page, "lblFirstFile"));
  form->addRow(QString(),
               Named<QCheckBox>(page, "chkMoveFiles",
                                QStringLiteral("After Converting, move successful files to another "
                                               "folder")));
  form->addRow(Named<QLabel>(page, "lblMoveToFolder"),
               Named<TPathComboEdit>(page, "edtMoveToFolder"));
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(form);
  layout->addStretch(1);
  return page;
}

QPushButton* Button(QWidget* page, const char* name, const char* caption) {
  return Named<QPushButton>(page, name, QString::fromLatin1(caption));
}

QWidget* TargetPage(QWidget* page) {
  auto* table_row = new QHBoxLayout;
  table_row->addWidget(Named<QComboBox>(page, "cbbDestTable"), 1);
  auto* new_table = Named<QToolButton>(page, "btnNewTable");
  new_table->setText(QStringLiteral("New"));
  new_table->setToolTip(QStringLiteral("Create New Table"));
  auto* refresh = Named<QToolButton>(page, "btnRefreshTables");
  refresh->setText(QStringLiteral("Refresh"));
  refresh->setToolTip(QStringLiteral("Refresh Tables"));
  table_row->addWidget(new_table);
  table_row->addWidget(refresh);
  auto* form = new QFormLayout;
  form->addRow(Named<QLabel>(page, "lblDestSchema"), Named<QComboBox>(page, "cbbDestSchema"));
  form->addRow(QStringLiteral("Table"), table_row);
  form->addRow(QStringLiteral("Load Type "), Named<QComboBox>(page, "cbbLoadType"));
  auto* key = Named<QComboBox>(page, "cbbUpdateKey");
  key->setEditable(true);
  form->addRow(Named<QLabel>(page, "lblUpdateKey"), key);
  auto* map_buttons = new QHBoxLayout;
  map_buttons->addStretch(1);
  map_buttons->addWidget(Button(page, "btnSelectAll", "Select All"));
  map_buttons->addWidget(Button(page, "btnSelectNone", "Select None"));
  auto* fields = Named<QTableWidget>(page, "grdFields");
  // The last column of the columns map takes the spare width.
  fields->horizontalHeader()->setStretchLastSection(true);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(form);
  layout->addWidget(new QLabel(QStringLiteral("Columns Map"), page));
  layout->addWidget(fields, 1);
  layout->addLayout(map_buttons);
  return page;
}

QWidget* UrlPage(QWidget* page) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Named<QPushButton>(page, "btnSaveFile", QStringLiteral("Save File")));
  auto* stop = Named<QPushButton>(page, "btnStop", QStringLiteral("Stop"));
  stop->setToolTip(QStringLiteral("Stop Save"));
  buttons->addWidget(stop);
  auto* progress = new QHBoxLayout;
  progress->addWidget(Named<QProgressBar>(page, "pbDownload"), 1);
  progress->addWidget(Named<QLabel>(page, "lblPercent"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Url:"), Named<QLineEdit>(page, "edtUrl"));
  form->addRow(QStringLiteral("Save To: "), Named<QLineEdit>(page, "edtSaveToFileName"));
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(form);
  layout->addLayout(buttons);
  layout->addLayout(progress);
  layout->addWidget(Named<QLabel>(page, "lblMessage"));
  layout->addWidget(Named<QLabel>(page, "lblNotice"));
  layout->addStretch(1);
  return page;
}

QWidget* SummaryPage(QWidget* page) {
  auto* memo = Named<QPlainTextEdit>(page, "memSummary");
  memo->setReadOnly(true);
  // The summary is capped at five text lines, so the preview grid below gets the remaining height.
  memo->setMaximumHeight(memo->fontMetrics().height() * 5);
  auto* rows = new QHBoxLayout;
  rows->addWidget(Named<QComboBox>(page, "cbbConvertRows"));
  rows->addWidget(Named<QSpinBox>(page, "edtConvertRows"));
  rows->addWidget(Named<QLabel>(page, "lblSkipRows"));
  rows->addWidget(Named<QSpinBox>(page, "edtSkipRows"));
  rows->addStretch(1);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Convert Rows "), rows);
  form->addRow(QStringLiteral("Errors to allow"), Named<QSpinBox>(page, "edtErrorsToAllow"));
  form->addRow(QStringLiteral("Log File"), Named<TPathComboEdit>(page, "edtLogFile"));
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(QStringLiteral("Summary"), page));
  layout->addWidget(memo);
  layout->addWidget(new QLabel(QStringLiteral("Preview"), page));
  layout->addWidget(Named<QTableWidget>(page, "grdPreview"), 1);
  layout->addLayout(form);
  return page;
}

// A progress block of the run pages: notices, the bar with its percentage, the counters.
void ProgressBlock(QWidget* page, QVBoxLayout* layout, const char* prefix, const char* bar_name) {
  // Builds "lbl" + prefix + part: prefix "" gives "lblNotify", prefix "Batch" gives
  // "lblBatchNotify". Each temporary's constData is used only within its own full expression,
  // where Named copies it into the object name.
  const auto name = [prefix](const char* part) { return QByteArray("lbl") + prefix + part; };
  auto* notify = Named<QLabel>(page, name("Notify").constData());
  notify->setWordWrap(true);
  notify->setStyleSheet(QStringLiteral("color: blue"));
  auto* bar_row = new QHBoxLayout;
  auto* bar = Named<QProgressBar>(page, bar_name);
  bar->setTextVisible(false);
  bar_row->addWidget(bar, 1);
  auto* percent = Named<QLabel>(page, name("Percent").constData());
  // Reserves width for "100%  ", so the bar keeps its length as the percentage grows.
  percent->setMinimumWidth(percent->fontMetrics().horizontalAdvance(QStringLiteral("100%  ")));
  bar_row->addWidget(percent);
  auto* message = Named<QLabel>(page, name("Message").constData());
  message->setWordWrap(true);
  layout->addWidget(notify);
  layout->addLayout(bar_row);
  layout->addWidget(message);
}

QWidget* RunPage(QWidget* page, bool batch) {
  auto* layout = new QVBoxLayout(page);
  ProgressBlock(page, layout, "", "pbConvert");
  // A batch run adds a second block, the lblBatch labels with pbBatch, under the block of the
  // current file.
  if (batch) ProgressBlock(page, layout, "Batch", "pbBatch");
  layout->addWidget(new QLabel(QStringLiteral("Output"), page));
  auto* memo = Named<QPlainTextEdit>(page, "memOutput");
  // The scroll bar is always shown, so the memo's text width does not jump when the output first
  // overflows.
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(memo, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button(page, "btnSaveConfig", "Save Session"));
  buttons->addWidget(Button(page, "btnView", "View"));
  buttons->addStretch(1);
  buttons->addWidget(Button(page, "btnBack", "Back"));
  buttons->addWidget(Button(page, "btnStop", "Stop"));
  auto* close = Button(page, "btnClose", "Close");
  close->setToolTip(QStringLiteral("Close wizard and see import results"));
  buttons->addWidget(close);
  layout->addLayout(buttons);
  return page;
}

// Lets the window handle its events between the records of a run.
void ProcessEvents() {
  // Registered as the process-messages hook in the constructor and removed in the destructor; it
  // runs pending events, so the window repaints and takes clicks such as Stop during a run.
  QCoreApplication::processEvents();
}

// Shows a statement's rows in a query window of its own, modally.
void ShowStatementModal(QWidget* parent, const std::string& statement) {
  // The dialog and the form it owns live on this call's stack. The rows are queried before exec,
  // so they are there when the window appears, and exec blocks until the user closes it.
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("dlgTargetData"));
  auto* form = new TSqlForm(TargetDBFactory(), &dialog);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(form);
  const QSize text = dialog.fontMetrics().size(0, QStringLiteral("M"));
  dialog.resize(text.width() * 70, text.height() * 30);
  form->SetSelectSql(statement);
  form->RunSql();
  dialog.exec();
}

}  // namespace

QWidget* CreatePageWidget(const std::string& class_name, QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName(QStringLiteral("pnlWork"));
  // The PageClass property keeps the class name on the widget.
  page->setProperty("PageClass", ToQ(class_name));
  if (class_name == "TOpenExcelDlg") return ExcelSourcePage(page);
  if (class_name == "TOpenFolderDlg") return FolderPage(page);
  if (class_name == "TSetTableDlg") return TargetPage(page);
  if (class_name == "TOpenUrlDlg") return UrlPage(page);
  if (class_name == "TOutputDlg") return RunPage(page, false);
  if (class_name == "TOutputAllDlg") return RunPage(page, true);
  // Any class name not listed above, an empty one included, gets the summary page.
  return SummaryPage(page);
}

std::function<bool(QWidget*, TConvertSession&)>& SessionSaveDialog() {
  // A function-local static, built once; the returned reference lets a test swap or empty it for
  // every wizard window made afterwards.
  static std::function<bool(QWidget*, TConvertSession&)> dialog = SaveSessionInteractively;
  return dialog;
}

TWizardWindow::TWizardWindow(TConvertWizard& wizard, QWidget* parent)
    : QDialog(parent), wizard_(wizard) {
  setObjectName(QStringLiteral("TWizardDlg"));
  steps_ = new QListWidget(this);
  steps_->setObjectName(QStringLiteral("wimg1"));
  // Disabled: the list only shows the current step, and clicking an item must not move between
  // pages.
  steps_->setEnabled(false);
  steps_->setMaximumWidth(fontMetrics().averageCharWidth() * 24);
  stack_ = new QStackedWidget(this);
  back_ = new QPushButton(QStringLiteral("Back"), this);
  back_->setObjectName(QStringLiteral("btnBack"));
  next_ = new QPushButton(QStringLiteral("Next"), this);
  next_->setObjectName(QStringLiteral("btnNext"));
  next_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("btnCancel"));

  // Only the pages present now get widgets; widgets_.at in ShowVisiblePage and PageWidget throws
  // for any other page.
  for (const auto& page : wizard_.Pages()) {
    QWidget* widget = CreatePageWidget(page->ClassName(), stack_);
    BindControls(*widget, page->Form);
    stack_->addWidget(widget);
    widgets_[page.get()] = widget;
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(back_);
  buttons->addWidget(next_);
  buttons->addWidget(cancel_);
  auto* body = new QHBoxLayout;
  body->addWidget(steps_);
  body->addWidget(stack_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addLayout(buttons);
  const QSize text = fontMetrics().size(0, QStringLiteral("M"));
  resize(text.width() * 70, text.height() * 30);

  // Dereferences the visible page without a check, so Back and Next rely on one being visible
  // whenever they can be clicked.
  const auto visible = [this]() -> TWizardPage& { return *wizard_.VisiblePage(); };
  connect(back_, &QPushButton::clicked, this, Guarded([visible] {
            TWizardPage& page = visible();
            // Unlike OnNext, OnBack is called without a check, so any page that shows Back must
            // set it.
            page.OnBack(page);
          }));
  connect(next_, &QPushButton::clicked, this, Guarded([this, visible] {
            TWizardPage& page = visible();
            if (page.OnNext) page.OnNext(page);
            // Gives the title back if a run was stopped and has since returned.
            RestoreTitle();
          }));
  connect(cancel_, &QPushButton::clicked, this, Guarded([this] { wizard_.Close(); }));
  wizard_.DestSet().Table().TableController().SetNewTableCreator(
      [this](const std::string&) { return CreateTableForSource(); });
  wizard_.PagesChanged = [this] { ShowVisiblePage(); };
  wizard_.Stopping = [this] {
    // Only the first stop saves the title, so a second stop does not save "VellutabConvert Stop"
    // as the title to restore.
    if (!saved_title_) saved_title_ = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("VellutabConvert Stop"));
  };
  // Checked once here; the lambda looks the dialog up again on each call, so a replacement
  // installed later still applies.
  if (SessionSaveDialog()) {
    wizard_.SaveDialog = [this](TConvertSession& session) {
      return SessionSaveDialog()(this, session);
    };
  }
  wizard_.DestSet().Table().ShowStatement = [this](const std::string& statement) {
    ShowStatementModal(this, statement);
  };
  SetProcessMessagesHook(&ProcessEvents);
  ShowVisiblePage();
}

TWizardWindow::~TWizardWindow() {
  // The wizard outlives the window, so the callbacks capturing this are cleared before it is gone.
  SetProcessMessagesHook(nullptr);
  wizard_.PagesChanged = nullptr;
  wizard_.Stopping = nullptr;
  wizard_.SaveDialog = nullptr;
  wizard_.DestSet().Table().ShowStatement = nullptr;
}

void TWizardWindow::RestoreTitle() {
  // While the run is still going, the stop title stays.
  if (!saved_title_ || wizard_.Running()) return;
  QGuiApplication::setApplicationDisplayName(*saved_title_);
  saved_title_.reset();
}

void TWizardWindow::reject() {
  // Esc ends up here; instead of rejecting, the dialog leaves closing to the wizard and is
  // accepted only in ShowVisiblePage once the wizard has finished.
  wizard_.Close();
}

void TWizardWindow::ShowVisiblePage() {
  TWizardPage* page = wizard_.VisiblePage();
  // No visible page: the window closes only if the wizard has finished; otherwise nothing on
  // screen changes.
  if (page == nullptr) {
    if (wizard_.Finished()) accept();
    return;
  }
  stack_->setCurrentWidget(widgets_.at(page));
  setWindowTitle(ToQ(page->Caption()));
  steps_->clear();
  for (const auto& [caption, comment] : page->Steps) {
    // Each step is one item with its caption and comment on two lines.
    steps_->addItem(ToQ(caption) + QLatin1Char('\n') + ToQ(comment));
  }
  steps_->setCurrentRow(page->StepIndex);
  // Pages with their own buttons, such as the run pages, hide all three; Back also follows
  // BackVisible.
  back_->setVisible(page->BackVisible && !page->OwnButtons);
  next_->setVisible(!page->OwnButtons);
  cancel_->setVisible(!page->OwnButtons);
  // Next is enabled only when the page allows it and has a handler to run.
  next_->setEnabled(page->NextEnabled && page->OnNext != nullptr);
}

std::string TWizardWindow::CreateTableForSource() {
  TSourceOptions& source = *wizard_.Session().SourceSetOptions->SourceOptions;
  // Saves the page settings into the session first, so the structure is read with what the user
  // entered.
  wizard_.SourceSet().SaveSessionOptions();
  source.ReadSourceStructure();
  source.ResetColumns();  // every column, with the field type its sample suggests
  std::vector<std::pair<std::string, std::string>> fields;
  for (const std::string& entry : source.TableStruct().FieldTypeNames()) {
    // Each entry is split at its first '=': "Amount=Float" gives ("Amount", "Float"), "a=b=c"
    // gives ("a", "b=c"), and "Note" with no '=' gives ("Note", "").
    const std::size_t equals = entry.find('=');
    fields.emplace_back(entry.substr(0, equals),
                        equals == std::string::npos ? std::string() : entry.substr(equals + 1));
  }
  std::string proposed;
  // Only file sources propose a table name; for the others it stays empty.
  if (auto* file_source = dynamic_cast<TFileSourceOptions*>(&source)) {
    proposed = file_source->ProposedName;
  }
  TDestTableCreator creator;
  creator.Create(TargetDBFactory());
  creator.SetSource(proposed, std::move(fields));
  // Empty when the user cancels the create-table dialog.
  return creator.Run(this) ? creator.GetTableName() : std::string();
}

void TWizardWindow::closeEvent(QCloseEvent* event) {
  if (wizard_.Running()) {
    // The run still uses the pages: it stops, and the wizard closes when it has returned.
    event->ignore();
    wizard_.Close();
    return;
  }
  // Cleared before Close, so a page change during Close does not call ShowVisiblePage on a window
  // that is already closing.
  wizard_.PagesChanged = nullptr;
  wizard_.Close();
  event->accept();
}

}  // namespace vellutab::ui
