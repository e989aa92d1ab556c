#pragma once

// The window of an import wizard: the step list on the left, the visible page's controls, and
// "Back", "Next" and "Cancel". Its pages are those of a TConvertWizard, bound to their widgets.

#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ui/logic/forms/convert_wizard.h"

class QListWidget;
class QPushButton;
class QStackedWidget;

namespace vellutab::ui {

class TWizardWindow : public QDialog {
 public:
  // The wizard is not owned and outlives the window.
  explicit TWizardWindow(TConvertWizard& wizard, QWidget* parent = nullptr);
  ~TWizardWindow() override;

  // The widget of a page (its work area).
  QWidget* PageWidget(const TWizardPage& page) const { return widgets_.at(&page); }

 protected:
  // Closing during a run stops it first; the window closes when the run has returned.
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void ShowVisiblePage();
  // The create-table dialog for the source's columns; the new table's name, or empty.
  std::string CreateTableForSource();
  // Gives the application back its title once a stopped run has returned.
  void RestoreTitle();

  TConvertWizard& wizard_;
  QListWidget* steps_;
  QStackedWidget* stack_;
  QPushButton* back_;
  QPushButton* next_;
  QPushButton* cancel_;
  std::map<const TWizardPage*, QWidget*> widgets_;
  std::optional<QString> saved_title_;
};

// The session save dialog the wizard windows show for "Save Session" (the "Save Session" window
// unless a test puts another): names the file and saves the session there, true when saved.
// Empty: the session goes to the file it came from.
std::function<bool(QWidget* parent, TConvertSession& session)>& SessionSaveDialog();

// Makes the widgets of a page class, named as its controls.
QWidget* CreatePageWidget(const std::string& class_name, QWidget* parent);

}  // namespace vellutab::ui
