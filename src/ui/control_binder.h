#pragma once

// Ties the widgets of a page to the controls its controllers work with: each widget is found by
// the control's name and follows what the control shows; what the user does goes to the control
// (and from there to the controller's handler).

#include <QString>
#include <QWidget>

class QComboBox;
class QToolButton;

namespace vellutab {
class TPageForm;
}

namespace vellutab::ui {

// A path edit with a drop-down of recent paths and a browse button (a file or a folder dialog).
class TPathComboEdit : public QWidget {
 public:
  explicit TPathComboEdit(QWidget* parent = nullptr);
  QComboBox* Combo() const { return combo_; }
  QToolButton* Browse() const { return browse_; }

 private:
  QComboBox* combo_;
  QToolButton* browse_;
};

// A balloon hint: an invisible widget that shows its text as a tooltip over the named control.
class TBalloonHint : public QWidget {
 public:
  TBalloonHint(const QString& anchor_name, QWidget* parent);
  const QString& AnchorName() const { return anchor_name_; }

 private:
  QString anchor_name_;
};

// Binds every control of `form` to the child of `page` with its name. Raises "Can not find
// '<name>' in '<form>'" for a control without a widget of a fitting kind.
void BindControls(QWidget& page, TPageForm& form);

}  // namespace vellutab::ui
