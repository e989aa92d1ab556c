#pragma once

// The logon dialog of Access databases: recent databases, the file (an existing one, or a new one
// made on connect), user, password and the two check boxes. The steps live in the controller.

#include <QDialog>

#include "ui/logic/access_logon_controller.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vellutab::ui {

class TAccessLogonForm : public QDialog {
 public:
  TAccessLogonForm(TDBLogon& logon, QWidget* parent = nullptr);

  // Shows the dialog modally for one logon; true when the connection is open afterwards.
  bool ShowLogon();
  void SetFormUseMode(TFormUseMode mode);
  // Fills the recent list and the fields from the user's settings.
  void InitControls();

  TAccessLogonController& Controller() { return controller_; }

 private:
  void OptionToControls();
  void ControlsToOption();
  void ShowStatus();
  void ConnectClick();
  void HelpClick();
  void NewClick();
  void BrowseClick();

  TDBLogon& logon_;
  TAccessLogonController controller_;
  QComboBox* recent_databases_;
  QLineEdit* access_file_;
  QLineEdit* username_;
  QLineEdit* password_;
  QCheckBox* save_password_;
  QCheckBox* use_unicode_;
  QPushButton* connect_;
  QPushButton* help_;
  QPushButton* new_file_;
  QLabel* status_;
};

}  // namespace vellutab::ui
