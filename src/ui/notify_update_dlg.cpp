/*
 * Runs update checks in the background and shows their outcome in a modal notice. Each check is a
 * TUpdateCheckRun parented to the asking widget: it starts a TUpdateRequest, and the request's
 * answer is queued back to the run's own thread, where Done takes ownership of the run, compares
 * the current version with the answer and calls a finish callback. The finish callbacks of
 * NotifyUpdate and CheckUpdate build a TNotifyUpdateDlg, fill it with ShowAvailable or ShowLatest,
 * run it and then store the check date. A pending run is found by its object name, which lets
 * CheckUpdate refuse a second check.
 */
#include "ui/notify_update_dlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "platform/program_config.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "ui/interactive_program.h"
#include "ui/logic/about_texts.h"
#include "ui/qt_text.h"

namespace vellutab::ui {
namespace {

// CheckUpdate looks for a child of the owner with this name to tell whether a check is still
// pending; NotifyUpdate does not look.
constexpr auto kRunName = "updateCheckRun";

// One check in flight: its request, and what to do with the answer once it is back on the
// user-interface thread. A child of the window that asked; it deletes itself when done.
class TUpdateCheckRun : public QObject {
 public:
  using Finish = std::function<void(const TUpdateVerdict& verdict)>;

  // Parented to `owner`, so destroying the owner deletes the run and with it the request. The
  // version sent to the server is the full text; the one compared later is what CurrentVersionText
  // derives from it.
  TUpdateCheckRun(QWidget* owner, const std::string& server, Finish finish)
      : QObject(owner), finish_(std::move(finish)) {
    setObjectName(QString::fromLatin1(kRunName));
    const std::string full_version = FullVersionText();
    current_ = CurrentVersionText(full_version);
    // The answer is handed over to this object's thread; the request's own thread touches no
    // window.
    request_ = std::make_unique<TUpdateRequest>(VersionCheckAddress(server, full_version),
                                                [this](const std::optional<std::string>& answer) {
                                                  // `this` is the context object, so the call runs on
                                                  // the run's thread, and if the run is destroyed
                                                  // before the queued call is delivered, the call is
                                                  // dropped with it.
                                                  QMetaObject::invokeMethod(
                                                      this, [this, answer] { Done(answer); },
                                                      Qt::QueuedConnection);
                                                });
  }

 private:
  void Done(const std::optional<std::string>& answer) {
    // Deleted once the notice closes, also when showing it raises.
    const std::unique_ptr<TUpdateCheckRun> self(this);
    // Detached so the owner no longer deletes it a second time; from here on findChild no longer
    // finds it, so a new CheckUpdate can start while this notice is still open.
    setParent(nullptr);
    // Guarded wraps the call and the trailing () runs it at once.
    Guarded([this, &answer] { finish_(IsUpdateAvailable(current_, answer)); })();
  }

  Finish finish_;
  std::string current_;
  std::unique_ptr<TUpdateRequest> request_;  // last: its thread ends before the rest goes
};

// The notice is parented to the owner's top-level window, or to nothing when there is no owner.
QWidget* WindowOf(QWidget* owner) {
  return owner != nullptr ? owner->window() : nullptr;
}

}  // namespace

void TNotifyUpdateDlg::NotifyUpdate(QWidget* owner, const std::string& server) {
  // Returns before any request is made, so a skipped start-up check neither asks the server nor
  // stores a date.
  if (server.empty() || !StartupCheckDue(SettingsStore::User(), std::chrono::system_clock::now())) {
    return;
  }
  // The pointer is not kept: the owner holds the run as its child until Done detaches it. The
  // check date is stored whether or not a newer version was found, and only after the notice has
  // closed.
  new TUpdateCheckRun(owner, server, [owner](const TUpdateVerdict& verdict) {
    if (verdict.Available) {
      TNotifyUpdateDlg dialog(QStringLiteral("Upgrade Notify"), WindowOf(owner));
      dialog.ShowAvailable(verdict);
      dialog.exec();
    }
    StoreCheckDate(SettingsStore::User(), std::chrono::system_clock::now());
  });
}

void TNotifyUpdateDlg::CheckUpdate(QWidget* owner, const std::string& server) {
  // Unlike NotifyUpdate, `owner` is dereferenced here, so it must not be null.
  if (server.empty() || owner->findChild<QObject*>(QString::fromLatin1(kRunName)) != nullptr) {
    return;
  }
  // Both outcomes show a notice; the server is captured so the "latest version" text can link to
  // its update news.
  new TUpdateCheckRun(owner, server, [owner, server](const TUpdateVerdict& verdict) {
    TNotifyUpdateDlg dialog(QStringLiteral("Check Update"), WindowOf(owner));
    if (verdict.Available) {
      dialog.ShowAvailable(verdict);
    } else {
      dialog.ShowLatest(verdict, server);
    }
    dialog.exec();
    StoreCheckDate(SettingsStore::User(), std::chrono::system_clock::now());
  });
}

TNotifyUpdateDlg::TNotifyUpdateDlg(const QString& caption, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TNotifyUpdateDlg"));
  setWindowTitle(caption);
  // The cream window colour only shows because autoFillBackground makes the dialog paint its own
  // background.
  QPalette cream = palette();
  cream.setColor(QPalette::Window, QColor(255, 251, 240));
  setPalette(cream);
  setAutoFillBackground(true);

  header_ = new QLabel(this);
  header_->setObjectName(QStringLiteral("lblHeader"));
  QFont bold = header_->font();
  bold.setBold(true);
  header_->setFont(bold);
  notice_ = new QLabel(this);
  notice_->setObjectName(QStringLiteral("lblNotice"));
  link_ = new QLabel(this);
  link_->setObjectName(QStringLiteral("lblLink"));
  link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // The href is only a placeholder; activation opens the stored address_, and a non-empty failure
  // text from ShellOpen is shown as a warning.
  connect(link_, &QLabel::linkActivated, this, Guarded([this] {
            const std::string failure = ShellOpen(address_);
            if (!failure.empty()) {
              QMessageBox::warning(this, windowTitle(),
                                   ToQ(ShellOpenMessage(ShellOpenCode(failure))));
            }
          }));
  not_remind_ = new QCheckBox(QStringLiteral("Do not remind me again"), this);
  not_remind_->setObjectName(QStringLiteral("chkNotRemind"));
  // The box starts from the stored setting, and each click writes the new state at once rather
  // than when the dialog closes.
  not_remind_->setChecked(TextToBool(ReadRegString(kProductKey, "NotNotifyUpdate")));
  connect(not_remind_, &QCheckBox::clicked, this,
          Guarded([](bool checked) { StoreNotNotifyUpdate(SettingsStore::User(), checked); }));
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("btnClose"));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(not_remind_);
  bottom->addStretch(1);
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(header_);
  // One header-font line of spacing above and below the notice and link.
  layout->addSpacing(header_->fontMetrics().height());
  layout->addWidget(notice_);
  layout->addWidget(link_);
  layout->addSpacing(header_->fontMetrics().height());
  layout->addLayout(bottom);
}

void TNotifyUpdateDlg::ShowAvailable(const TUpdateVerdict& verdict) {
  header_->setText(ToQ("Updates are available for Vellutab, version " + verdict.LatestVersion));
  notice_->setText(QStringLiteral("Please download and install latest version from "));
  SetLink(ProgramConfig().Homepage);
}

void TNotifyUpdateDlg::ShowLatest(const TUpdateVerdict& verdict, const std::string& server) {
  header_->setText(
      ToQ("This is the latest version (" + verdict.CurrentVersion + ") of " + "Vellutab"));
  notice_->setText(QStringLiteral("You can see update news on this page: "));
  SetLink(UpdateNewsAddress(server));
}

void TNotifyUpdateDlg::SetLink(const std::string& address) {
  address_ = address;
  // The address is HTML-escaped as the visible link text; an empty address hides the link row.
  link_->setText(QStringLiteral("<a href=\"x\">%1</a>").arg(ToQ(address).toHtmlEscaped()));
  link_->setVisible(!address.empty());
}

}  // namespace vellutab::ui
