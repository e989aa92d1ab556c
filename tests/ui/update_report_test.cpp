// The update notice and the exception report window, offscreen, against a loopback server.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <memory>

#include <gtest/gtest.h>

#include "log/log.h"
#include "modal_answers.h"
#include "periphery/update_check.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/program_config.h"
#include "platform/settings_store.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"
#include "ui/exception_report_dlg.h"
#include "ui/main_form.h"
#include "ui/notify_update_dlg.h"
#include "ui/web_browser_form.h"

namespace vellutab::ui {
namespace {

using testing::LoopbackServer;
using testing::RunAnswering;

// Same lookup by object name as in the task tests: a missing child fails the test with its name
// and a null pointer comes back.
template <class T>
T* Child(QWidget* parent, const char* name) {
  T* child = parent->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Lets the event loop run until `done` (with a generous cap, so a fault fails instead of hanging).
void ProcessUntil(const std::function<bool()>& done) {
  // The 20 000 ms cap bounds the wait; each pass handles events for up to 10 ms, then tests the
  // condition again.
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < 20000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A check in progress is shown by a child object named "updateCheckRun" under the owner; no such
// child means none started or the last one ended.
bool Checking(QWidget& owner) {
  return owner.findChild<QObject*>(QStringLiteral("updateCheckRun")) != nullptr;
}

// "(none)" stands for a value that was never written, so it cannot be mistaken for an empty one.
std::string Stored(std::string_view name) {
  return SettingsStore::User().ReadValue(kProductKey, name).value_or("(none)");
}

// What a notice showed.
struct Notice {
  QString caption;
  QString header;
  QString notice;
  QString link;
};

// The answer copies the window title and three labels into seen, which must outlive the run,
// optionally ticks the do-not-remind box, then closes.
testing::ModalAnswer ReadNotice(Notice& seen, bool not_remind = false) {
  return {QStringLiteral("TNotifyUpdateDlg"), [&seen, not_remind](QWidget* dialog) {
            seen = {dialog->windowTitle(), Child<QLabel>(dialog, "lblHeader")->text(),
                    Child<QLabel>(dialog, "lblNotice")->text(),
                    Child<QLabel>(dialog, "lblLink")->text()};
            if (not_remind) Child<QCheckBox>(dialog, "chkNotRemind")->click();
            Child<QAbstractButton>(dialog, "btnClose")->click();
          }};
}

class UpdateNoticeTest : public ::testing::Test {
 protected:
  UpdateNoticeTest() {
    // Four routes: a newer version, this build's own version, a reply that is not a version, and
    // one the server holds without answering; /missing/ has no route.
    server_.On("/newer/versioncheck.php", LoopbackServer::Ok("99.5"));
    server_.On("/same/versioncheck.php", LoopbackServer::Ok(current_));
    server_.On("/garbage/versioncheck.php", LoopbackServer::Ok("<html>no</html>"));
    server_.On("/slow/versioncheck.php", LoopbackServer::kHold);
  }
  // The start-up check due: reminded, last checked long ago.
  static void MakeDue() {
    // The notice is enabled and the last-check stamp is old, so the start-up check is due.
    SettingsStore::User().WriteValue(kProductKey, "NotNotifyUpdate", "0");
    SettingsStore::User().WriteValue(kProductKey, "CheckUpdateDate", "20000101");
  }

  // This build's version in the form the server echoes for "/same/".
  const std::string current_ = CurrentVersionText(FullVersionText());
  LoopbackServer server_;
  QWidget owner_;
};

TEST_F(UpdateNoticeTest, StartupNoticeShowsANewerVersionAndIsNotRepeatedThatDay) {
  MakeDue();
  Notice seen;
  const int answered = RunAnswering(
      [&] {
        // The start-up check returns before the server answers; the notice opens from the event
        // loop, which ProcessUntil keeps turning until the check object is gone.
        TNotifyUpdateDlg::NotifyUpdate(&owner_, server_.Url("/newer/"));
        ProcessUntil([&] { return !Checking(owner_); });
      },
      {ReadNotice(seen, true)});
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(seen.caption, "Upgrade Notify");
  EXPECT_EQ(seen.header, "Updates are available for Vellutab, version 99.5");
  EXPECT_EQ(seen.notice, "Please download and install latest version from ");
  // The stamp becomes today's, and the ticked box is stored as "-1".
  EXPECT_EQ(Stored("CheckUpdateDate"), DateStamp());
  EXPECT_EQ(Stored("NotNotifyUpdate"), "-1");

  // Turned off: no request at all; turned on again, the same day still asks nothing.
  for (const char* not_notify : {"-1", "0"}) {
    // With the notice turned off nothing starts; turned on again it still starts nothing because
    // today's stamp is stored, so the server saw exactly one request.
    SettingsStore::User().WriteValue(kProductKey, "NotNotifyUpdate", not_notify);
    TNotifyUpdateDlg::NotifyUpdate(&owner_, server_.Url("/newer/"));
    EXPECT_FALSE(Checking(owner_)) << not_notify;
  }
  EXPECT_EQ(server_.Requests().size(), 1U);
}

TEST_F(UpdateNoticeTest, StartupCheckWithoutNewsShowsNothing) {
  for (const char* folder : {"/same/", "/garbage/", "/missing/"}) {
    SCOPED_TRACE(folder);
    MakeDue();
    Notice seen;
    const int answered = RunAnswering(
        [&] {
          TNotifyUpdateDlg::NotifyUpdate(&owner_, server_.Url(folder));
          // The check object exists right after the call, so each of these cases really did ask.
          EXPECT_TRUE(Checking(owner_));
          ProcessUntil([&] { return !Checking(owner_); });
        },
        {ReadNotice(seen)});
    // Same version, an unreadable reply and a missing page all end without a notice, yet the date
    // is still stamped.
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(Stored("CheckUpdateDate"), DateStamp());
  }
}

TEST_F(UpdateNoticeTest, CheckUpdateShowsWhatItFound) {
  struct Case {
    const char* folder;
    std::string header;
    QString notice;
    std::string link;
  };
  const std::string latest = "This is the latest version (" + current_ + ") of Vellutab";
  const Case cases[] = {
      {"/newer/", "Updates are available for Vellutab, version 99.5",
       "Please download and install latest version from ", ""},
      {"/same/", latest,
       "You can see update news on this page: ", "update_news.php?product=Vellutab"},
      {"/missing/", latest,
       "You can see update news on this page: ", "update_news.php?product=Vellutab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // The old stamp is put back each time to show that a manual check also stamps the date.
    SettingsStore::User().WriteValue(kProductKey, "CheckUpdateDate", "20000101");
    Notice seen;
    const int answered = RunAnswering(
        [&] {
          // A manual check shows a notice whatever it finds: with no newer version, and also when
          // the page is missing, it says this is the latest and links to the news page.
          TNotifyUpdateDlg::CheckUpdate(&owner_, server_.Url(c.folder));
          // A second command while the first one runs asks nothing more.
          TNotifyUpdateDlg::CheckUpdate(&owner_, server_.Url(c.folder));
          ProcessUntil([&] { return !Checking(owner_); });
        },
        {ReadNotice(seen)});
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(seen.caption, "Check Update");
    EXPECT_EQ(seen.header.toStdString(), c.header);
    EXPECT_EQ(seen.notice, c.notice);
    EXPECT_TRUE(seen.link.contains(QString::fromStdString(c.link))) << seen.link.toStdString();
    EXPECT_EQ(Stored("CheckUpdateDate"), DateStamp());
  }
  // One request per case shows the second command during each check was ignored.
  EXPECT_EQ(server_.Requests().size(), 3U);
}

TEST_F(UpdateNoticeTest, ASlowServerKeepsNothingWaitingAndEndsWithItsWindow) {
  // The owner is heap-held so it can be destroyed while the request is still pending.
  auto owner = std::make_unique<QWidget>();
  TNotifyUpdateDlg::CheckUpdate(owner.get(), server_.Url("/slow/"));
  // The command returned at once; the window goes on handling events while the server stalls.
  bool ticked = false;
  // A zero-delay timer fires only if the event loop keeps turning, showing the command did not
  // block while the server holds the request.
  QTimer::singleShot(0, [&ticked] { ticked = true; });
  ProcessUntil([&] { return ticked && !server_.Requests().empty(); });
  EXPECT_TRUE(ticked);
  EXPECT_TRUE(Checking(*owner));
  owner.reset();  // the program ends: the request is abandoned
  // After the owner is destroyed, one event pass must leave no notice or other modal window
  // behind.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(UpdateNoticeTest, WithoutAConfiguredServerNothingIsAsked) {
  MakeDue();
  // An empty server address starts nothing for either command, and the old stamp stays.
  TNotifyUpdateDlg::NotifyUpdate(&owner_, "");
  TNotifyUpdateDlg::CheckUpdate(&owner_, "");
  EXPECT_FALSE(Checking(owner_));
  EXPECT_EQ(Stored("CheckUpdateDate"), "20000101");
  // The test configuration has no update server, so the main window's menu item is disabled and
  // its text says so.
  ASSERT_EQ(ProgramConfig().UpdateServer, "");
  TMainForm form;
  QAction* item = form.findChild<QAction*>(QStringLiteral("miCheckUpdate"));
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->isEnabled());
  EXPECT_EQ(item->text(), "Check Update (not configured)");
}

// --- exception report
// -----------------------------------------------------------------------------

TEST(ExceptionReportWindow, ShowsTheErrorWithAScreenshotAndSavesTheReport) {
  // The window is shown and made active so the report's screenshot is taken of it; the wait ends
  // once the platform has activated it.
  QWidget victim;
  victim.setWindowTitle(QStringLiteral("Where it broke"));
  victim.resize(320, 200);
  victim.show();
  victim.activateWindow();
  ProcessUntil([&] { return QApplication::activeWindow() == &victim; });
  ASSERT_EQ(QApplication::activeWindow(), &victim);
  // An error logged before the report should appear in the dialog's log box and in the saved file.
  GetLogger().Error("earlier trouble");
  // Without a report server, sending saves the report to a file and shows its path.
  ASSERT_EQ(ProgramConfig().ReportServer, "");

  QString shown;
  QString saved;
  bool screenshot_included = false;
  QString log_shown;
  // Three answers are registered, but the browser page would only open for a server's answer, so
  // two are used.
  const int answered = RunAnswering(
      [] { ShowExceptionReport("Access violation at address 00401000"); },
      {{QStringLiteral("TExceptionReportDlg"),
        [&](QWidget* dialog) {
          shown = Child<QLabel>(dialog, "lblMessage")->text();
          screenshot_included = Child<QCheckBox>(dialog, "chkIncludeScreenshot")->isChecked();
          log_shown = Child<QPlainTextEdit>(dialog, "memLog")->toPlainText();
          Child<QAbstractButton>(dialog, "btnSendReport")->click();
        }},
       {QStringLiteral("QMessageBox"),
        [&](QWidget* box) {
          saved = static_cast<QMessageBox*>(box)->text();
          box->close();
        }},
       {QStringLiteral("TWebBrowserForm"), [](QWidget* page) { page->close(); }}});
  EXPECT_EQ(answered, 2);  // nothing answered, so no page
  // The heading for an access violation message is "Memory Error", and the screenshot box starts
  // ticked.
  EXPECT_EQ(shown, "Memory Error");
  EXPECT_TRUE(screenshot_included);
  EXPECT_TRUE(log_shown.contains(QStringLiteral("earlier trouble")));

  // The saved report goes into the product's application-data folder.
  const std::string file = paths::AppDataDir(paths::kProductName) + "exception_report.txt";
  EXPECT_TRUE(saved.contains(QString::fromStdString(file))) << saved.toStdString();
  const std::string report = testing::ReadFile(file);
  // The report holds the full message under "msg:", the log, and the screenshot file name under
  // "screenshot:".
  EXPECT_NE(report.find("msg:\nAccess violation at address 00401000\n"), std::string::npos);
  EXPECT_NE(report.find("earlier trouble"), std::string::npos);
  EXPECT_NE(report.find("screenshot:\n" + ScreenshotFileName()), std::string::npos);
  // Sent with the log: the log starts afresh.
  EXPECT_EQ(GetDiagnosticText().find("earlier trouble"), std::string::npos);
  // The saved screenshot is a JPEG of the active window, the same size as a grab of it.
  const QImage picture(QString::fromStdString(ScreenshotFileName()), "JPG");
  EXPECT_EQ(picture.size(), victim.grab().size());
}

TEST(ExceptionReportWindow, SendsWhatTheBoxesIncludeAndKeepsTheLogWhenItIsLeftOut) {
  LoopbackServer server;
  server.On("/r/report_exception.php", LoopbackServer::Ok("<h1>Solved</h1>"));
  GetLogger().Error("kept in the log");
  // The message carries a password setting; the checks below make sure its value never reaches the
  // request body.
  TExceptionReportDlg dialog("Cannot open data.accdb with Password=hunter2", "", server.Url("/r/"),
                             nullptr);
  // Built directly, the dialog starts with the screenshot box unticked; the log box is unticked
  // here so neither part is sent.
  EXPECT_FALSE(Child<QCheckBox>(&dialog, "chkIncludeScreenshot")->isChecked());
  Child<QCheckBox>(&dialog, "chkIncludeLog")->setChecked(false);
  // SendReport waits for the server and keeps its reply as Answer.
  dialog.SendReport();
  EXPECT_EQ(dialog.Answer(), "<h1>Solved</h1>");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1U);
  const std::string& body = requests[0].body;
  // The body is a form with named parts: msg is present, log and screenshot are absent.
  EXPECT_NE(body.find("name=\"msg\""), std::string::npos);
  EXPECT_EQ(body.find("name=\"log\""), std::string::npos);
  EXPECT_EQ(body.find("name=\"screenshot\""), std::string::npos);
  EXPECT_EQ(body.find("hunter2"), std::string::npos);
  // A log left out of the report is not cleared.
  EXPECT_NE(GetDiagnosticText().find("kept in the log"), std::string::npos);
}

TEST(ExceptionReportWindow, AFailureToSendIsShownAndLeavesNoAnswer) {
  LoopbackServer server;  // answers 404
  // This path has no route on the server.
  TExceptionReportDlg dialog("broken", "", server.Url("/gone/"), nullptr);
  QString shown;
  RunAnswering([&] { dialog.SendReport(); }, {{QStringLiteral("QMessageBox"), [&](QWidget* box) {
                                                 shown = static_cast<QMessageBox*>(box)->text();
                                                 box->close();
                                               }}});
  // The failure box names the HTTP status, and no answer is kept.
  EXPECT_TRUE(shown.contains(QStringLiteral("404"))) << shown.toStdString();
  EXPECT_EQ(dialog.Answer(), "");
}

TEST(ExceptionReportWindow, TheAnswerIsShownAsTextThatLoadsNothing) {
  const testing::TempDir dir;
  // A real image file lets the test see whether the view would load a local resource named in the
  // answer.
  const std::string secret = dir.File("secret.png");
  QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(secret));
  TWebBrowserForm form("  <b>Fixed</b> in 3.3<img src=\"file://" + secret +
                           "\"><script>document.write('ran')</script>  ",
                       nullptr);
  EXPECT_EQ(form.windowTitle(), "Web Browser");
  // The answer renders as text: markup is gone and the script is not run, so its output never
  // appears.
  const QString text = form.View().toPlainText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("Fixed in 3.3"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("ran')"))) << text.toStdString();
  // The document is asked for the image both as raw bytes and as an image; either being non-empty
  // would mean it was loaded.
  const auto loaded = [&form, &secret] {
    const QVariant resource = form.View().document()->resource(
        QTextDocument::ImageResource, QUrl::fromLocalFile(QString::fromStdString(secret)));
    return !resource.toByteArray().isEmpty() || !qvariant_cast<QImage>(resource).isNull();
  };
  EXPECT_FALSE(loaded());
  // A grab paints the view, so the check is repeated after painting.
  form.View().grab();  // painting does not load it either
  EXPECT_FALSE(loaded());
}

}  // namespace
}  // namespace vellutab::ui
