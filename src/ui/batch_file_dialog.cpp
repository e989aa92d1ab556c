/*
 * Builds the "Create Batch File" dialog and the creator that sets it up with the program's
 * connections. The dialog's three file edits feed a TLogonBatchOptions object. TakeAndWrite copies
 * the edits in, lets Check validate them, writes the file and records that it was written. OK then
 * opens the written script through the opener, and "Create & Schedule Task" hands it to a task
 * list form; both close the dialog with accept. For each call the creator makes a fresh dialog,
 * holding options and a scheduler it does not own, and fills it empty or with names derived from a
 * session file.
 */
#include "ui/batch_file_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "database/logon/logon_option.h"
#include "platform/shell.h"
#include "ui/interactive_program.h"
#include "ui/logic/about_texts.h"
#include "ui/qt_text.h"
#include "ui/task_list_form.h"
#include "ui/widget_building.h"

namespace vellutab::ui {
namespace {

// Each filter keeps the "description|patterns" form that is passed to QtFileFilter.
constexpr std::string_view kSessionFilter = "Session files (*.xlf;*.xln)|*.xlf;*.xln";
constexpr std::string_view kLogFilter = "Log files (*.log)|*.log";
constexpr std::string_view kBatchFilter = "Batch files (*.bat)|*.bat";

// A file edit with its "..." button; `save` asks for a file to write, else for one to read.
QHBoxLayout* FileEdit(QLineEdit* edit, std::string_view filter, const QString& suffix, bool save) {
  // The button's parent is the edit's parent, and its name is the edit's name plus "Browse", so
  // edtLogFile gets edtLogFileBrowse. Using the edit as the connection's context drops the
  // connection when the edit is deleted.
  auto* button = new QPushButton(QStringLiteral("..."), edit->parentWidget());
  button->setObjectName(edit->objectName() + QStringLiteral("Browse"));
  QObject::connect(button, &QPushButton::clicked, edit, Guarded([edit, filter, suffix, save] {
                     QFileDialog dialog(edit->window(), QString(), edit->text(),
                                        QtFileFilter(filter));
                     // A file to write may be new (AcceptSave, AnyFile), while a file to read must
                     // already exist (ExistingFile).
                     dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
                     dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
                     // The suffix is appended when the user types a name without one. The dialog
                     // starts at the edit's current text.
                     dialog.setDefaultSuffix(suffix);
                     if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                       edit->setText(dialog.selectedFiles().constFirst());
                   }));
  auto* row = new QHBoxLayout;
  row->addWidget(edit, 1);
  row->addWidget(button);
  return row;
}

// The panel of one connection: a type label and a label for its parameters.
QGroupBox* ConnectionPanel(QWidget* parent, const char* name, const char* type_name,
                           const char* params_name) {
  // ShowConnection takes the first QLabel found as the type and the second as the parameters. The
  // labels must therefore be created in that order, and the panel must hold no other labels.
  auto* panel = Named(new QGroupBox(parent), name);
  auto* type = Named(new QLabel(panel), type_name);
  auto* params = Named(new QLabel(panel), params_name);
  // Parameter strings can be long, so they wrap, and they can be selected with the mouse for
  // copying.
  params->setWordWrap(true);
  params->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* layout = new QVBoxLayout(panel);
  layout->addWidget(type);
  layout->addWidget(params);
  return panel;
}

// Shows the connection's type and its parameters as the command line writes them; hides the
// panel when there is no connection (the program has no source database).
void ShowConnection(QGroupBox* panel, const TDBLogonOption* option, const char* role) {
  // A null option hides the panel and leaves its labels untouched. Otherwise the role is appended
  // to the caption, so a caption "Access" becomes "Access (Target DB)".
  panel->setVisible(option != nullptr);
  if (option == nullptr) return;
  const QList<QLabel*> labels = panel->findChildren<QLabel*>();
  labels[0]->setText(ToQ(option->GetCaption() + role));
  // The parameter text already shows a password as asterisks.
  labels[1]->setText(ToQ(option->GetParamsText()));
}

}  // namespace

TLogonBatchFileCreateDlg::TLogonBatchFileCreateDlg(TaskScheduler& scheduler, Opener opener,
                                                   QWidget* parent)
    : QDialog(parent), scheduler_(scheduler), opener_(std::move(opener)) {
  setObjectName(QStringLiteral("TLogonBatchFileCreateDlg"));
  setWindowTitle(QStringLiteral("Create Batch File"));
  session_file_ = Named(new QLineEdit(this), "edtSessionFile");
  log_file_ = Named(new QLineEdit(this), "edtLogFile");
  batch_file_ = Named(new QLineEdit(this), "edtBatchFile");
  auto* ok = Named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
  // "&&" shows a literal ampersand, because a single "&" would mark a keyboard mnemonic.
  auto* schedule =
      Named(new QPushButton(QStringLiteral("Create && Schedule Task"), this), "btnSchedule");
  auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, Guarded([this] { Create(); }));
  connect(schedule, &QPushButton::clicked, this, Guarded([this] { CreateAndSchedule(); }));
  // Cancel rejects directly, so nothing is written and ShowDialog returns false.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // The panels stay empty here, because the creator sets the options only after construction.
  // ShowDialog fills them.
  source_panel_ = ConnectionPanel(this, "pnlSource", "lblSourceDBType", "lblSourceDBOptionString");
  dest_panel_ = ConnectionPanel(this, "pnlDest", "lblDestDBType", "lblDestDBOptionString");
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Session File"),
               FileEdit(session_file_, kSessionFilter, QStringLiteral("xlf"), false));
  form->addRow(QStringLiteral("Log File"),
               FileEdit(log_file_, kLogFilter, QStringLiteral("log"), true));
  form->addRow(QStringLiteral("Batch File"),
               FileEdit(batch_file_, kBatchFilter, QStringLiteral("bat"), true));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(schedule);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(source_panel_);
  layout->addWidget(dest_panel_);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addLayout(buttons);
}

void TLogonBatchFileCreateDlg::PresetSession(const std::string& session_file) {
  // The session edit gets the name exactly as given; the log and batch names come from
  // BatchFileNamesForSession.
  const TBatchFileNames names = BatchFileNamesForSession(session_file);
  session_file_->setText(ToQ(session_file));
  log_file_->setText(ToQ(names.LogFile));
  batch_file_->setText(ToQ(names.BatchFile));
}

bool TLogonBatchFileCreateDlg::ShowDialog() {
  ShowConnection(source_panel_, options_.SourceOption, " (Source DB)");
  ShowConnection(dest_panel_, options_.TargetOption, " (Target DB)");
  // The width is about 90 average characters, and the height follows the layout's size hint.
  resize(fontMetrics().averageCharWidth() * 90, sizeHint().height());
  exec();
  // The result is true only after TakeAndWrite succeeded, and both buttons that call it close the
  // dialog afterwards.
  return written_;
}

bool TLogonBatchFileCreateDlg::TakeAndWrite() {
  options_.SessionFile = FromQ(session_file_->text());
  options_.LogFile = FromQ(log_file_->text());
  options_.BatchFile = FromQ(batch_file_->text());
  // If Check fails, its ErrorMessage is shown, nothing is written and the dialog stays open for
  // corrections.
  if (!options_.Check()) {
    QMessageBox::information(this, windowTitle(), ToQ(options_.ErrorMessage));
    return false;
  }
  // written_ is set only after WriteFile returns. If WriteFile throws, the flag stays false and
  // the exception goes to the Guarded wrapper.
  options_.WriteFile();
  written_ = true;
  return true;
}

void TLogonBatchFileCreateDlg::Create() {
  if (!TakeAndWrite()) return;
  QMessageBox::information(this, windowTitle(),
                           QStringLiteral("File %1 Created.").arg(ToQ(options_.BatchFile)));
  // Opened for reading and editing only: the editor never runs it.
  const std::string failure = opener_(options_.BatchFile);
  // A failure to open the script only warns, because the file is already written. The dialog
  // closes either way.
  if (!failure.empty())
    QMessageBox::warning(this, windowTitle(), ToQ(ShellOpenMessage(ShellOpenCode(failure))));
  accept();
}

void TLogonBatchFileCreateDlg::CreateAndSchedule() {
  if (!TakeAndWrite()) return;
  // The task list runs as a modal child with the script already passed to ScheduleProgram. The
  // dialog is accepted whatever the user does there.
  TTaskListForm tasks(scheduler_, this);
  tasks.ScheduleProgram(options_.BatchFile);
  tasks.exec();
  accept();
}

TLogonBatchFileCreator::TLogonBatchFileCreator(TDBLogonOption* source, TDBLogonOption* target,
                                               TaskScheduler& scheduler,
                                               TLogonBatchFileCreateDlg::Opener opener)
    : source_(source),
      target_(target),
      scheduler_(scheduler),
      opener_(opener ? std::move(opener) : TLogonBatchFileCreateDlg::Opener(ShellOpen)) {}

std::unique_ptr<TLogonBatchFileCreateDlg> TLogonBatchFileCreator::CreateDialog(QWidget* parent) {
  // Each call makes a new dialog, which the unique_ptr destroys when the calling method returns.
  // Only the option pointers are handed on, so the creator's caller keeps ownership of them.
  auto dialog = std::make_unique<TLogonBatchFileCreateDlg>(scheduler_, opener_, parent);
  dialog->Options().SourceOption = source_;
  dialog->Options().TargetOption = target_;
  return dialog;
}

bool TLogonBatchFileCreator::CreateBatchFile(QWidget* parent) {
  return CreateDialog(parent)->ShowDialog();
}

bool TLogonBatchFileCreator::CreateBatchFileForSession(QWidget* parent,
                                                       const std::string& session_file) {
  const std::unique_ptr<TLogonBatchFileCreateDlg> dialog = CreateDialog(parent);
  // The names must be preset before ShowDialog, because ShowDialog runs the modal loop.
  dialog->PresetSession(session_file);
  return dialog->ShowDialog();
}

}  // namespace vellutab::ui
