#pragma once

// The managers of the main window's MDI children. The database one opens the SQL windows and the
// log viewer.

#include <string>

class QMdiArea;
class QTabBar;
class QWidget;

namespace vellutab {
class TUniDBObjectFactory;
}

namespace vellutab::ui {

class TMDIPager;

class TFormManager {
 public:
  virtual ~TFormManager() = default;
  virtual void ActivateForm(int index) = 0;
  virtual int FormCount() const = 0;
  virtual void CloseAll() = 0;
};

// Forwards to the tab strip, which owns the link between tabs and children.
class TMDIFormManager : public TFormManager {
 public:
  TMDIFormManager(QWidget* main_window, QMdiArea* mdi_area, QTabBar* page_control);

  void ActivateForm(int index) override;
  int FormCount() const override;
  void CloseAll() override;

  TMDIPager& Pager() { return *pager_; }
  QWidget* MainWindow() const { return main_window_; }

 private:
  QWidget* main_window_;
  TMDIPager* pager_;  // owned by the main window
};

class TConvertFormManager : public TMDIFormManager {
 public:
  using TMDIFormManager::TMDIFormManager;
};

class TDBConvertFormManager : public TConvertFormManager {
 public:
  // `factory` is the target database's; not owned.
  TDBConvertFormManager(QWidget* main_window, QMdiArea* mdi_area, QTabBar* page_control,
                        TUniDBObjectFactory& factory);

  void ShowLog();
  // The scheduled tasks of the program's scheduler, modal.
  void ShowTaskList();
  // New SQL windows: empty (" Query"), with a file (" " + file name), or running a statement
  // (" " + statement).
  void OpenQuery();
  void OpenSqlFile(const std::string& path);
  void OpenTableData(const std::string& statement);

 private:
  TUniDBObjectFactory& factory_;
};

// Holds the form manager for the windows that need it.
class TWorkspace {
 public:
  explicit TWorkspace(TDBConvertFormManager& manager) : manager_(manager) {}
  TDBConvertFormManager& FormManager() const { return manager_; }

 private:
  TDBConvertFormManager& manager_;
};

}  // namespace vellutab::ui
