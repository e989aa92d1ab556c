/*
 * Builds the Access logon dialog and connects its widgets to a TAccessLogonController, which holds
 * the field values, the recent-database list, the captions and the connect step. Field values move
 * through the controller's Fields: OptionToControls copies them into the edits and check boxes,
 * and ControlsToOption copies the edits back before a connect. ShowLogon runs the calls in the
 * order they need: InitControls loads the settings, SetFormUseMode sets the captions and which
 * buttons show, then the modal loop runs. The loop ends when a connect succeeds and the controller
 * asks to close, or when the user closes the dialog. Every signal handler is wrapped in Guarded.
 */
#include "ui/access_logon_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "database/logon/db_logon.h"
#include "platform/shell.h"
#include "ui/hourglass.h"
#include "ui/interactive_program.h"
#include "ui/logic/about_texts.h"
#include "ui/logic/help_files.h"
#include "ui/qt_text.h"

namespace vellutab::ui {

// Every child widget gets `this` as its parent, so Qt deletes them with the dialog. The object
// names identify each widget.
TAccessLogonForm::TAccessLogonForm(TDBLogon& logon, QWidget* parent)
    : QDialog(parent), logon_(logon), controller_(logon) {
  setObjectName(QStringLiteral("TAccessLogonForm"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  recent_databases_ = new QComboBox(this);
  recent_databases_->setObjectName(QStringLiteral("cbbRecentDatabases"));
  access_file_ = new QLineEdit(this);
  access_file_->setObjectName(QStringLiteral("edtAccessFile"));
  auto* browse = new QToolButton(this);
  browse->setObjectName(QStringLiteral("btnBrowseAccessFile"));
  browse->setText(QStringLiteral("..."));
  new_file_ = new QPushButton(QStringLiteral("New "), this);
  new_file_->setObjectName(QStringLiteral("btnNew"));
  // Stays hidden until InitControls shows it.
  new_file_->setVisible(false);
  username_ = new QLineEdit(this);
  username_->setObjectName(QStringLiteral("edtUsername"));
  password_ = new QLineEdit(this);
  password_->setObjectName(QStringLiteral("edtPassword"));
  password_->setEchoMode(QLineEdit::Password);
  save_password_ = new QCheckBox(QStringLiteral("Save Password"), this);
  save_password_->setObjectName(QStringLiteral("chkSavePassword"));
  use_unicode_ = new QCheckBox(QStringLiteral("Use Unicode"), this);
  use_unicode_->setObjectName(QStringLiteral("chkUseUnicode"));
  // Unicode starts checked, but OptionToControls overwrites it from the controller's fields.
  use_unicode_->setChecked(true);
  connect_ = new QPushButton(QStringLiteral("Connect"), this);
  connect_->setObjectName(QStringLiteral("btnConnect"));
  // As the default button, Connect is pressed by Enter in any of the edits.
  connect_->setDefault(true);
  help_ = new QPushButton(QStringLiteral("Help"), this);
  help_->setObjectName(QStringLiteral("btnHelp"));
  // This text only lasts until SetFormUseMode calls ShowStatus and replaces it with the
  // controller's status text.
  status_ = new QLabel(QStringLiteral("Not Connected"), this);
  status_->setObjectName(QStringLiteral("lblConnect"));

  // These inner layouts have no parent. The form and the outer layout adopt them when they are
  // added.
  auto* file_row = new QHBoxLayout;
  file_row->addWidget(access_file_, 1);
  file_row->addWidget(browse);
  file_row->addWidget(new_file_);
  auto* checks = new QHBoxLayout;
  checks->addWidget(save_password_);
  checks->addWidget(use_unicode_);
  checks->addStretch(1);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Recent Databases"), recent_databases_);
  form->addRow(QStringLiteral("Access File"), file_row);
  form->addRow(QStringLiteral("Username"), username_);
  form->addRow(QStringLiteral("Password"), password_);
  form->addRow(QString(), checks);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(status_, 1);
  buttons->addWidget(connect_);
  buttons->addWidget(help_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addLayout(buttons);
  // The minimum width is about 64 average characters. For example, an average width of 7 pixels
  // gives 448 pixels.
  setMinimumWidth(fontMetrics().averageCharWidth() * 64);

  // QComboBox::activated fires only when the user picks an item, not on the setCurrentIndex in
  // InitControls. A pick makes the controller load that entry, then pushes its fields into the
  // edits.
  connect(recent_databases_, &QComboBox::activated, this, Guarded([this](int index) {
            controller_.SelectRecent(static_cast<std::size_t>(index));
            OptionToControls();
          }));
  connect(connect_, &QPushButton::clicked, this, Guarded([this] { ConnectClick(); }));
  connect(help_, &QPushButton::clicked, this, Guarded([this] { HelpClick(); }));
  connect(new_file_, &QPushButton::clicked, this, Guarded([this] { NewClick(); }));
  connect(browse, &QToolButton::clicked, this, Guarded([this] { BrowseClick(); }));
}

void TAccessLogonForm::InitControls() {
  controller_.InitControls();
  // Clearing first means a repeated InitControls does not duplicate the titles.
  recent_databases_->clear();
  for (const std::string& title : controller_.RecentDatabases()) {
    recent_databases_->addItem(ToQ(title));
  }
  // An index of -1 leaves nothing selected, and in that case the edits keep their current
  // contents.
  recent_databases_->setCurrentIndex(controller_.SelectedRecent());
  if (controller_.SelectedRecent() >= 0) OptionToControls();
  // This program has one database, the target, and new files are made for it.
  new_file_->setVisible(true);
}

void TAccessLogonForm::SetFormUseMode(TFormUseMode mode) {
  controller_.SetFormUseMode(mode);
  // An empty caption keeps the dialog's current title.
  if (!controller_.Caption().empty()) setWindowTitle(ToQ(controller_.Caption()));
  connect_->setText(ToQ(controller_.ConnectCaption()));
  // Connect, Help and the status label are shown or hidden together, as the controller decides for
  // the mode.
  const bool shown = controller_.ShowsConnectControls();
  connect_->setVisible(shown);
  help_->setVisible(shown);
  status_->setVisible(shown);
  ShowStatus();
}

bool TAccessLogonForm::ShowLogon() {
  InitControls();
  SetFormUseMode(TFormUseMode::fumSingleLogon);
  exec();
  // The result is the logon's state, not the dialog's result. A connection opened before the user
  // closed the dialog still returns true.
  return logon_.IsConnected();
}

void TAccessLogonForm::OptionToControls() {
  const AccessLogonFields& fields = controller_.Fields;
  username_->setText(ToQ(fields.Username));
  access_file_->setText(ToQ(fields.AccessFile));
  use_unicode_->setChecked(fields.UseUnicode);
  password_->setText(ToQ(fields.Password));
  save_password_->setChecked(fields.SavePassword);
}

void TAccessLogonForm::ControlsToOption() {
  AccessLogonFields& fields = controller_.Fields;
  fields.Username = FromQ(username_->text());
  fields.AccessFile = FromQ(access_file_->text());
  fields.UseUnicode = use_unicode_->isChecked();
  fields.Password = FromQ(password_->text());
  fields.SavePassword = save_password_->isChecked();
}

void TAccessLogonForm::ShowStatus() {
  status_->setText(ToQ(controller_.StatusText()));
  // The label's own palette is copied so that only its text color changes. Normal takes the
  // dialog's text color, which clears an earlier green or red.
  QPalette palette = status_->palette();
  switch (controller_.Tone()) {
    case StatusTone::Normal:
      palette.setColor(QPalette::WindowText, this->palette().color(QPalette::WindowText));
      break;
    case StatusTone::Success:
      palette.setColor(QPalette::WindowText, Qt::darkGreen);
      break;
    case StatusTone::Failure:
      palette.setColor(QPalette::WindowText, Qt::red);
      break;
  }
  status_->setPalette(palette);
}

void TAccessLogonForm::ConnectClick() {
  // The edits are copied into Fields first, so the controller connects with what the user typed.
  ControlsToOption();
  const Hourglass hourglass;
  TAccessLogonController::ConnectResult result{};
  try {
    // Connect calls this callback to report progress. repaint() draws the label at once, while the
    // connect keeps the event loop from painting.
    result = controller_.Connect([this] {
      ShowStatus();
      status_->repaint();
    });
  } catch (...) {
    // The status label is refreshed to show the controller's state after the failure. The
    // exception is then rethrown to the Guarded wrapper.
    ShowStatus();
    throw;
  }
  ShowStatus();
  // An invalid entry keeps the dialog open, shows the controller's message and puts the cursor in
  // the file edit.
  if (result == TAccessLogonController::ConnectResult::Invalid) {
    QMessageBox::information(this, windowTitle(), ToQ(controller_.InvalidMessage()));
    access_file_->setFocus();
    return;
  }
  // A successful connect closes the dialog only when the controller says so; otherwise the dialog
  // stays open with the new status.
  if (result == TAccessLogonController::ConnectResult::Connected && controller_.ClosesOnConnect()) {
    accept();
  }
}

void TAccessLogonForm::HelpClick() {
  // The help topic depends on the provider name of the logon's connection. ShellOpen returns an
  // empty string on success, or failure text that is turned into a message.
  const std::string failure =
      ShellOpen(HelpFilePath(LogonHelpTopic(logon_.Connection().ProviderName())));
  if (!failure.empty()) {
    QMessageBox::warning(this, windowTitle(), ToQ(ShellOpenMessage(ShellOpenCode(failure))));
  }
}

// A save-mode dialog lets the user name a file that does not exist yet. The chosen name only goes
// into the edit; nothing is written here.
void TAccessLogonForm::NewClick() {
  QFileDialog dialog(this, QStringLiteral("New Access File"), access_file_->text(),
                     QtFileFilter(kAccessFileFilter));
  dialog.setObjectName(QStringLiteral("dlgNewAccessFile"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // "mdb" is appended when the user types a name without an extension.
  dialog.setDefaultSuffix(QStringLiteral("mdb"));
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    access_file_->setText(dialog.selectedFiles().constFirst());
  }
}

void TAccessLogonForm::BrowseClick() {
  QFileDialog dialog(this, QStringLiteral("Access File"), access_file_->text(),
                     QtFileFilter(kAccessFileFilter));
  // ExistingFile accepts only a file that already exists, unlike the save-mode dialog in NewClick.
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("mdb"));
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    access_file_->setText(dialog.selectedFiles().constFirst());
  }
}

}  // namespace vellutab::ui
