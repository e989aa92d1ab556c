#pragma once

// "Create Batch File": writes a script that runs a session file from the command line, stores the
// connection in the session file so the run logs on by itself, and can schedule the script.

#include <QDialog>
#include <functional>
#include <string>

#include "automation/batch_options.h"

class QGroupBox;
class QLineEdit;

namespace vellutab {
class TDBLogonOption;
class TaskScheduler;
}  // namespace vellutab

namespace vellutab::ui {

class TLogonBatchFileCreateDlg : public QDialog {
 public:
  // Opens a written script in a text editor; returns the error text, empty on success.
  using Opener = std::function<std::string(const std::string& file)>;

  TLogonBatchFileCreateDlg(TaskScheduler& scheduler, Opener opener, QWidget* parent);

  TLogonBatchOptions& Options() { return options_; }
  // Fills the three file names from a session file.
  void PresetSession(const std::string& session_file);
  // Shows the connections and runs the dialog; whether a file was written.
  bool ShowDialog();

 private:
  bool TakeAndWrite();
  void Create();
  void CreateAndSchedule();

  TaskScheduler& scheduler_;
  Opener opener_;
  TLogonBatchOptions options_;
  QGroupBox* source_panel_;
  QGroupBox* dest_panel_;
  QLineEdit* session_file_;
  QLineEdit* log_file_;
  QLineEdit* batch_file_;
  bool written_ = false;
};

// Makes the batch-file dialog with the program's connections (the source one is absent here).
class TLogonBatchFileCreator {
 public:
  // The options and the scheduler are not owned. The opener defaults to the desktop's.
  TLogonBatchFileCreator(TDBLogonOption* source, TDBLogonOption* target, TaskScheduler& scheduler,
                         TLogonBatchFileCreateDlg::Opener opener = {});

  // The dialog with empty fields, or with the names for `session_file`; whether a file was written.
  bool CreateBatchFile(QWidget* parent);
  bool CreateBatchFileForSession(QWidget* parent, const std::string& session_file);

 private:
  std::unique_ptr<TLogonBatchFileCreateDlg> CreateDialog(QWidget* parent);

  TDBLogonOption* source_;
  TDBLogonOption* target_;
  TaskScheduler& scheduler_;
  TLogonBatchFileCreateDlg::Opener opener_;
};

}  // namespace vellutab::ui
