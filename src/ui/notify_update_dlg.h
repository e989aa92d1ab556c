#pragma once

// The update notice: the start-up check and the "Check Update" command.

#include <QDialog>
#include <string>

#include "periphery/update_check.h"

class QCheckBox;
class QLabel;

namespace vellutab::ui {

class TNotifyUpdateDlg : public QDialog {
 public:
  // Start-up: when the once-a-day rule allows it, asks `server` for the latest version in the
  // background and shows the notice when a newer one exists. `owner` keeps the running request;
  // destroying it abandons the request. An empty server: nothing happens at all.
  static void NotifyUpdate(QWidget* owner, const std::string& server);
  // The menu command: asks in the background and shows what it found either way. A command
  // given while the owner's check still runs is ignored; an empty server does nothing.
  static void CheckUpdate(QWidget* owner, const std::string& server);

  TNotifyUpdateDlg(const QString& caption, QWidget* parent);
  // "Updates are available ...", with the product's web page as the link.
  void ShowAvailable(const TUpdateVerdict& verdict);
  // "This is the latest version ...", with the update news of `server` as the link.
  void ShowLatest(const TUpdateVerdict& verdict, const std::string& server);

 private:
  void SetLink(const std::string& address);

  QLabel* header_;
  QLabel* notice_;
  QLabel* link_;
  QCheckBox* not_remind_;
  std::string address_;
};

}  // namespace vellutab::ui
