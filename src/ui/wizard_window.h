#pragma once

// The window of an import wizard: the step list on the left, the visible page's controls, and
// "Back", "Next" and "Cancel". Its pages are those of a TConvertWizard, bound to their widgets.

#include <QDialog>
#include <map>
#include <memory>

#include "ui/logic/forms/convert_wizard.h"

class QListWidget;
class QPushButton;
class QStackedWidget;

namespace vellutab::ui {

class TWizardWindow : public QDialog {
 public:
  // The wizard is not owned and outlives the window.
  explicit TWizardWindow(TConvertWizard& wizard, QWidget* parent = nullptr);

  // The widget of a page (its work area).
  QWidget* PageWidget(const TWizardPage& page) const { return widgets_.at(&page); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowVisiblePage();

  TConvertWizard& wizard_;
  QListWidget* steps_;
  QStackedWidget* stack_;
  QPushButton* back_;
  QPushButton* next_;
  QPushButton* cancel_;
  std::map<const TWizardPage*, QWidget*> widgets_;
};

// Makes the widgets of a page class, named as its controls.
QWidget* CreatePageWidget(const std::string& class_name, QWidget* parent);

}  // namespace vellutab::ui
