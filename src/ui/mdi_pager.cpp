/*
 * Keeps a QTabBar in step with the sub-windows of a QMdiArea. Each form opened gets a number from
 * next_tag_, which is stored as the "Tag" property on the form and on its sub-window and as the
 * data of its tab. ChildOf and TabOf match a tab and a window by that number, not by position, so
 * closing one tab does not break the link for the others. Activation runs both ways: choosing a
 * tab activates its window, and activating a window selects its tab. When a sub-window goes,
 * ChildClosed removes its tab and then either activates another tab or hides the strip.
 */
#include "ui/mdi_pager.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QVBoxLayout>
#include <exception>
#include <optional>

#include "platform/program_config.h"
#include "ui/interactive_program.h"
#include "ui/logic/mdi_tabs.h"
#include "ui/qt_text.h"

namespace vellutab::ui {
namespace {

constexpr const char* kTagProperty = "Tag";

// An object without the property gives 0 here. next_tag_ starts at 1, so 0 never matches a tab
// made by OpenForm.
int TagOf(const QObject* object) {
  return object->property(kTagProperty).toInt();
}

// "Rename Tab Name": the current caption and an edit for the new one.
std::optional<std::string> AskTabName(QWidget* parent, const QString& current) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("TTabRenameDlg"));
  dialog.setWindowTitle(QStringLiteral("Rename Tab Name"));
  auto* edit = new QLineEdit(current, &dialog);
  edit->setObjectName(QStringLiteral("edtNewName"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Current Tab name: "), new QLabel(current, &dialog));
  form->addRow(QStringLiteral("New Tab name: "), edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The typed text is passed through RenamedTabCaption before it is returned. Cancel or closing
  // the dialog gives nullopt, and the caller then keeps the old caption.
  return RenamedTabCaption(FromQ(edit->text()));
}

}  // namespace

TMDIPager::TMDIPager(QWidget* main_window, QMdiArea* mdi_area, QTabBar* page_control)
    : QObject(main_window),
      main_window_(main_window),
      mdi_area_(mdi_area),
      page_control_(page_control),
      popup_(new QMenu(main_window)) {
  popup_->setObjectName(QStringLiteral("pmPager"));
  // popup_index_ is set by ShowPopup just before the menu opens, so both commands act on the tab
  // that was right-clicked.
  popup_->addAction(QStringLiteral("Close"), this, [this] { CloseTab(popup_index_); });
  popup_->addAction(QStringLiteral("Rename"), this, Guarded([this] { RenameTab(popup_index_); }));
  // The strip stays hidden until OpenForm adds the first tab, and ChildClosed hides it again when
  // no tab is left.
  page_control_->setVisible(false);
  page_control_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(page_control_, &QTabBar::currentChanged, this, [this](int index) {
    if (QMdiSubWindow* child = ChildOf(index)) mdi_area_->setActiveSubWindow(child);
  });
  connect(page_control_, &QTabBar::customContextMenuRequested, this, &TMDIPager::ShowPopup);
  // Qt passes null when no sub-window is active; the selected tab is then left as it is.
  connect(mdi_area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* child) {
    if (child == nullptr) return;
    const int tab = TabOf(TagOf(child));
    if (tab >= 0) page_control_->setCurrentIndex(tab);
  });
}

QWidget* TMDIPager::OpenForm(const std::function<QWidget*()>& create, const std::string& caption) {
  QWidget* form = nullptr;
  try {
    // Only std::exception is caught here; any other exception thrown by `create` leaves this
    // method.
    form = create();
  } catch (const std::exception&) {
    ShowSystemError("Form create error, please send mail to " + ProgramConfig().SupportEmail + "!");
    return nullptr;
  }
  // Tag numbers only grow, so a number is not reused while the pager lives, even after its tab has
  // closed.
  const int tag = next_tag_++;
  form->setProperty(kTagProperty, tag);
  form->setWindowTitle(ToQ(caption));
  QMdiSubWindow* child = mdi_area_->addSubWindow(form);
  // With this attribute, close() deletes the sub-window later. Its destroyed signal then reaches
  // ChildClosed, which is how a window closed by its own button loses its tab.
  child->setAttribute(Qt::WA_DeleteOnClose);
  child->setProperty(kTagProperty, tag);
  // The lambda captures the tag, not the tab index, because indexes shift as other tabs are
  // removed.
  connect(child, &QObject::destroyed, this, [this, tag] { ChildClosed(tag); });
  const int tab = page_control_->addTab(ToQ(caption));
  page_control_->setTabData(tab, tag);
  child->showMaximized();
  page_control_->setCurrentIndex(tab);
  page_control_->setVisible(true);
  return form;
}

QMdiSubWindow* TMDIPager::ChildOf(int tab_index) const {
  if (tab_index < 0 || tab_index >= page_control_->count()) return nullptr;
  const int tag = page_control_->tabData(tab_index).toInt();
  for (QMdiSubWindow* child : mdi_area_->subWindowList()) {
    if (TagOf(child) == tag) return child;
  }
  return nullptr;
}

int TMDIPager::TabOf(int tag) const {
  for (int i = 0; i < page_control_->count(); ++i) {
    if (page_control_->tabData(i).toInt() == tag) return i;
  }
  return -1;
}

void TMDIPager::ChildClosed(int tag) {
  // This can run twice for one window: once from CloseTab and once from destroyed. The second call
  // finds no tab and returns.
  const int closed = TabOf(tag);
  if (closed < 0) return;
  page_control_->removeTab(closed);
  // The index of the removed tab and the count left decide which tab comes forward; when no index
  // comes back, the strip is hidden.
  const std::optional<int> next = TabToActivateAfterClose(closed, page_control_->count());
  if (!next) {
    page_control_->setVisible(false);
    return;
  }
  ActivateForm(*next);
}

void TMDIPager::ShowPopup(const QPoint& position) {
  // A click on the empty part of the strip gives -1 and opens no menu. The clicked tab is
  // activated first, so its form is in front while the menu is open.
  const int index = page_control_->tabAt(position);
  if (index < 0) return;
  popup_index_ = index;
  ActivateForm(index);
  popup_->popup(page_control_->mapToGlobal(position));
}

void TMDIPager::ActivateForm(int index) {
  page_control_->setCurrentIndex(index);
  if (QMdiSubWindow* child = ChildOf(index)) mdi_area_->setActiveSubWindow(child);
}

int TMDIPager::FormCount() const {
  return page_control_->count();
}

void TMDIPager::CloseAll() {
  // The loop runs backwards so removing a tab does not shift the indexes still to be visited. A
  // child that refuses to close keeps its tab, and the loop moves on.
  for (int i = page_control_->count() - 1; i >= 0; --i) {
    CloseTab(i);
  }
}

void TMDIPager::CloseTab(int index) {
  QMdiSubWindow* child = ChildOf(index);
  if (child == nullptr) return;
  // The child is deleted later; its tab goes now, unless the child refused to close.
  const int tag = TagOf(child);
  if (child->close()) ChildClosed(tag);
}

void TMDIPager::RenameTab(int index) {
  QMdiSubWindow* child = ChildOf(index);
  if (child == nullptr) return;
  const std::optional<std::string> caption =
      AskTabName(main_window_, page_control_->tabText(index));
  if (!caption) return;
  // The new caption goes on the tab, on the sub-window and on the form inside it, so all three
  // show the same name.
  page_control_->setTabText(index, ToQ(*caption));
  child->setWindowTitle(ToQ(*caption));
  if (child->widget() != nullptr) child->widget()->setWindowTitle(ToQ(*caption));
}

}  // namespace vellutab::ui
