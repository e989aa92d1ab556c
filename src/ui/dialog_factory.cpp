/*
 * Builds the modal start dialog from stack-local widgets: two wizard links, two session rows that
 * each add a drop-down of recent sessions, a "Do not show on start" box and "Close". Every link,
 * row button and recent entry goes through one lambda that records a kind and an optional session
 * path in the returned choice and accepts the dialog. "Close" or closing the window leaves the
 * choice default-constructed. ShowStartTaskOnce puts a per-factory flag and the stored
 * show-on-start setting in front of it, and ShowAbout hands over to the about box.
 */
#include "ui/dialog_factory.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/dialogs.h"
#include "ui/interactive_program.h"
#include "ui/qt_text.h"

namespace vellutab::ui {
namespace {

using Kind = TStartTaskChoice::Kind;

// Bold is turned on in the label's own font, so the heading keeps the dialog's font family and
// size.
QLabel* Heading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

}  // namespace

void TDialogFactory::ShowAbout(QWidget* parent) const {
  ShowAboutBox(parent);
}

TStartTaskChoice TDialogFactory::ShowStartTask(QWidget* parent) const {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("TStartTaskDlg"));
  dialog.setWindowTitle(QStringLiteral("Start a task - Vellutab"));
  TStartTaskChoice choice;
  // Captures the dialog and the choice by reference; these captures stay valid because every
  // handler fires inside exec() below, while both still exist. `path` defaults to empty for the
  // wizard links and for the plain session buttons.
  const auto choose = [&dialog, &choice](Kind kind, const std::string& path = {}) {
    choice.What = kind;
    choice.SessionPath = path;
    dialog.accept();
  };
  // A flat push button with a pointing-hand cursor stands in for a link; its click calls choose
  // with its fixed kind and no path.
  const auto link = [&dialog, &choose](const char* name, const QString& text, Kind kind) {
    auto* button = new QPushButton(text, &dialog);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, &dialog, [&choose, kind] { choose(kind); });
    return button;
  };
  // A session row: its link, and "..." with the recent sessions of that kind in its drop-down.
  const auto session_row = [&](const char* link_name, const char* button_name, const QString& text,
                               Kind kind, bool n_to_1) {
    auto* row = new QHBoxLayout;
    row->addWidget(link(link_name, text, kind));
    auto* more = new QToolButton(&dialog);
    more->setObjectName(QString::fromLatin1(button_name));
    more->setText(QStringLiteral("..."));
    // MenuButtonPopup splits the button: its main part emits clicked, handled below as
    // choose(kind) with no path, while its arrow opens the recent-sessions menu.
    more->setPopupMode(QToolButton::MenuButtonPopup);
    auto* recent = new QMenu(more);
    // `n_to_1` is false for the 1-to-1 row and true for the N-to-1 row.
    for (const std::string& path : RecentSessions(n_to_1)) {
      // The caption stays the path: no "&" shortcut is read into it.
      QAction* item = recent->addAction(ToQ(path).replace(QLatin1Char('&'), QStringLiteral("&&")));
      // `path` is captured by value because the loop variable no longer exists by the time the
      // menu item is triggered.
      QObject::connect(item, &QAction::triggered, &dialog,
                       [&choose, kind, path] { choose(kind, path); });
    }
    more->setMenu(recent);
    QObject::connect(more, &QToolButton::clicked, &dialog, [&choose, kind] { choose(kind); });
    row->addWidget(more);
    row->addStretch(1);
    return row;
  };

  auto* not_show = new QCheckBox(QStringLiteral("Do not show on start"), &dialog);
  not_show->setObjectName(QStringLiteral("chkNotShowOnStart"));
  // The box shows the inverse of the setting, and each click writes the inverse back. For example,
  // checking it stores show-on-start as false.
  not_show->setChecked(!ShowOnStart());
  QObject::connect(not_show, &QCheckBox::clicked, &dialog,
                   Guarded([](bool checked) { SetShowOnStart(!checked); }));
  auto* close = new QPushButton(QStringLiteral("Close"), &dialog);
  close->setObjectName(QStringLiteral("btnClose"));
  // Rejecting leaves `choice` untouched, so the caller gets the default choice.
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);

  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(Heading(QStringLiteral("Wizard Import"), &dialog));
  layout->addWidget(
      link("lnkWizard1To1", QStringLiteral("Wizard - 1 File To 1 Table"), Kind::Wizard1To1), 0,
      Qt::AlignLeft);
  layout->addWidget(
      link("lnkWizardNTo1", QStringLiteral("Wizard - N Files To 1 Table "), Kind::WizardNTo1), 0,
      Qt::AlignLeft);
  layout->addWidget(Heading(QStringLiteral("Open Saved Session"), &dialog));
  layout->addLayout(session_row("lnkSession1To1", "btnSession1To1",
                                QStringLiteral("Session - 1 File To 1 Table"),
                                Kind::OpenSession1To1, false));
  layout->addLayout(session_row("lnkSessionNTo1", "btnSessionNTo1",
                                QStringLiteral("Session - N Files To 1 Table"),
                                Kind::OpenSessionNTo1, true));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(not_show);
  bottom->addStretch(1);
  bottom->addWidget(close);
  layout->addLayout(bottom);
  // Blocks until a link accepts or the dialog is rejected; `choice` is read only after this
  // returns.
  dialog.exec();
  return choice;
}

TStartTaskChoice TDialogFactory::ShowStartTaskOnce(QWidget* parent) {
  // Returns an empty choice without showing anything if this factory already showed the dialog or
  // the setting is off. The flag is set only when the dialog is really shown, so a call made while
  // the setting is off does not count as a showing.
  if (start_task_shown_ || !ShowOnStart()) return {};
  start_task_shown_ = true;
  return ShowStartTask(parent);
}

}  // namespace vellutab::ui
