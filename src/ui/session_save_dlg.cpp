/*
 * Asks where to save a conversion session and saves it there. A modal dialog offers the file name
 * (prefilled from the session), a browse button and two accepting buttons; both validate the name
 * through CheckSessionFileName, which may rewrite it, and an invalid name shows a message and
 * keeps the dialog open. After acceptance the session is saved and, for "Save && Make Batch File",
 * a batch file is created for it. The result tells whether a session file exists afterwards.
 */
#include "ui/session_save_dlg.h"

#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "automation/program_scheduler.h"
#include "database/factory/db_factories.h"
#include "model/session.h"
#include "platform/files.h"
#include "ui/batch_file_dialog.h"
#include "ui/interactive_program.h"
#include "ui/logic/forms/user_messages.h"
#include "ui/logic/session_file_name.h"
#include "ui/qt_text.h"

namespace vellutab::ui {

bool SaveSessionInteractively(QWidget* parent, TConvertSession& session) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("TSessionSaveDlg"));
  dialog.setWindowTitle(QStringLiteral("Save Session"));
  auto* caption = new QLabel(ToQ(SessionSaveCaption(session.Description())), &dialog);
  caption->setObjectName(QStringLiteral("lblSession"));
  caption->setWordWrap(true);
  auto* edit = new QLineEdit(ToQ(session.FileName), &dialog);
  edit->setObjectName(QStringLiteral("edtSessionFile"));
  auto* browse = new QToolButton(&dialog);
  browse->setText(QStringLiteral("..."));
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  // "&&" shows a single ampersand in the button text rather than marking a shortcut.
  auto* with_batch = new QPushButton(QStringLiteral("Save && Make Batch File"), &dialog);
  with_batch->setObjectName(QStringLiteral("btnSaveAndBatch"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
  cancel->setObjectName(QStringLiteral("btnCancel"));

  // The same extension serves as the browse dialog's default suffix and in the name check.
  const std::string ext = session.DefaultExt;
  // The slots capture locals by reference, which holds because the dialog is run and destroyed
  // inside this function.
  QObject::connect(browse, &QToolButton::clicked, &dialog, [&] {
    QFileDialog files(&dialog, QStringLiteral("Save Session"), edit->text(),
                      QtFileFilter(session.FileFilter));
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.setDefaultSuffix(ToQ(ext));
    if (files.exec() == QDialog::Accepted && !files.selectedFiles().isEmpty()) {
      edit->setText(files.selectedFiles().constFirst());
    }
  });
  bool make_batch = false;
  std::string file_name;
  const auto check_and_close = [&](bool batch) {
    const TSessionFileCheck check = CheckSessionFileName(FromQ(edit->text()), ext);
    // The corrected name is put back into the edit even when the check fails, so the user sees
    // what was checked.
    if (!check.FileName.empty()) edit->setText(ToQ(check.FileName));
    if (!check.Ok) {
      ShowMessage(check.Message);
      edit->setFocus();
      return;
    }
    file_name = check.FileName;
    make_batch = batch;
    dialog.accept();
  };
  QObject::connect(ok, &QPushButton::clicked, &dialog, Guarded([&] { check_and_close(false); }));
  QObject::connect(with_batch, &QPushButton::clicked, &dialog,
                   Guarded([&] { check_and_close(true); }));
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

  auto* file_row = new QHBoxLayout;
  file_row->addWidget(edit, 1);
  file_row->addWidget(browse);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(with_batch);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(caption);
  layout->addLayout(file_row);
  layout->addLayout(buttons);
  // Wide enough for about 70 average characters of the dialog's font.
  dialog.setMinimumWidth(dialog.fontMetrics().averageCharWidth() * 70);
  // On cancel nothing is saved; the result is whether the session's previous file exists, so
  // cancelling after an earlier save still returns true.
  if (dialog.exec() != QDialog::Accepted) return files::FileExists(session.FileName);

  session.SaveToFile(file_name);
  // The batch file is made only when the save produced the file and the batch button was used.
  if (files::FileExists(file_name) && make_batch) {
    TLogonBatchFileCreator(nullptr, &TargetDBFactory().GetLogon().LogonOption(),
                           ProgramTaskScheduler())
        .CreateBatchFileForSession(parent, file_name);
  }
  return files::FileExists(file_name);
}

}  // namespace vellutab::ui
