#include "ui/wizard_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/control_binder.h"
#include "ui/interactive_program.h"
#include "ui/qt_text.h"

namespace vellutab::ui {
namespace {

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
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(form);
  layout->addStretch(1);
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
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(memo);
  return page;
}

}  // namespace

QWidget* CreatePageWidget(const std::string& class_name, QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName(QStringLiteral("pnlWork"));
  page->setProperty("PageClass", ToQ(class_name));
  if (class_name == "TOpenExcelDlg") return ExcelSourcePage(page);
  if (class_name == "TOpenFolderDlg") return FolderPage(page);
  if (class_name == "TSetTableDlg") return TargetPage(page);
  if (class_name == "TOpenUrlDlg") return UrlPage(page);
  return SummaryPage(page);
}

TWizardWindow::TWizardWindow(TConvertWizard& wizard, QWidget* parent)
    : QDialog(parent), wizard_(wizard) {
  setObjectName(QStringLiteral("TWizardDlg"));
  steps_ = new QListWidget(this);
  steps_->setObjectName(QStringLiteral("wimg1"));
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

  const auto visible = [this]() -> TWizardPage& { return *wizard_.VisiblePage(); };
  connect(back_, &QPushButton::clicked, this, Guarded([visible] {
            TWizardPage& page = visible();
            page.OnBack(page);
          }));
  connect(next_, &QPushButton::clicked, this, Guarded([visible] {
            TWizardPage& page = visible();
            if (page.OnNext) page.OnNext(page);
          }));
  connect(cancel_, &QPushButton::clicked, this, Guarded([this] { wizard_.Close(); }));
  wizard_.PagesChanged = [this] { ShowVisiblePage(); };
  ShowVisiblePage();
}

void TWizardWindow::ShowVisiblePage() {
  TWizardPage* page = wizard_.VisiblePage();
  if (page == nullptr) {
    if (wizard_.Finished()) accept();
    return;
  }
  stack_->setCurrentWidget(widgets_.at(page));
  setWindowTitle(ToQ(page->Caption()));
  steps_->clear();
  for (const auto& [caption, comment] : page->Steps) {
    steps_->addItem(ToQ(caption) + QLatin1Char('\n') + ToQ(comment));
  }
  steps_->setCurrentRow(page->StepIndex);
  back_->setVisible(page->BackVisible);
  next_->setEnabled(page->NextEnabled && page->OnNext != nullptr);
}

void TWizardWindow::closeEvent(QCloseEvent* event) {
  wizard_.PagesChanged = nullptr;
  wizard_.Close();
  event->accept();
}

}  // namespace vellutab::ui
