#pragma once

// The tab strip that mirrors the MDI children of the main window: one tab per child, linked by a
// number kept in both; selecting a tab brings its child to the front, and its context menu
// closes or renames it.

#include <QObject>
#include <functional>
#include <string>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;
class QWidget;

namespace vellutab::ui {

class TMDIPager : public QObject {
 public:
  TMDIPager(QWidget* main_window, QMdiArea* mdi_area, QTabBar* page_control);

  // Makes a child with `create`, shows it maximised with a tab captioned `caption`, and returns
  // it. When `create` raises, the "System Error" box asks for a mail and nothing else happens.
  QWidget* OpenForm(const std::function<QWidget*()>& create, const std::string& caption);

  void ActivateForm(int index);
  int FormCount() const;
  // Closes the children from the last to the first.
  void CloseAll();
  // The "Close" and "Rename" commands of the tab at `index`, as the context menu runs them.
  void CloseTab(int index);
  void RenameTab(int index);

  QMenu* PopupMenu() const { return popup_; }

 private:
  QMdiSubWindow* ChildOf(int tab_index) const;
  int TabOf(int tag) const;
  void ChildClosed(int tag);
  void ShowPopup(const QPoint& position);

  QWidget* main_window_;
  QMdiArea* mdi_area_;
  QTabBar* page_control_;
  QMenu* popup_;
  int popup_index_ = -1;
  int next_tag_ = 1;
};

}  // namespace vellutab::ui
