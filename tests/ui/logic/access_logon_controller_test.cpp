// The logon dialog's steps on engine-made files: what it remembers, the files it makes, and the
// messages of every way a connect can fail.

#include "ui/logic/access_logon_controller.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "dac/access_file_creator.h"
#include "database/logon/access_logon_option.h"
#include "database/logon/db_logon.h"
#include "platform/files.h"
#include "platform/settings_store.h"
#include "support/error_of.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::ErrorOf;
using Result = TAccessLogonController::ConnectResult;

// The logon object needs its option class registered before it is made.
TDBLogon MakeLogon() {
  RegisterAccessLogonClasses();
  return TDBLogon("Access");
}

// Each test gets its own folder for database files and one logon object shared by every dialog the
// test makes.
class AccessLogonControllerTest : public ::testing::Test {
 protected:
  // Connects to `file` through a fresh dialog, as a user who types the fields and presses
  // "Connect".
  Result ConnectTo(const std::string& file, const std::string& password = "",
                   bool save_password = false) {
    // A fresh controller per call, so each connect starts from InitControls as a newly opened
    // dialog would.
    TAccessLogonController controller(logon_);
    controller.InitControls();
    controller.SetFormUseMode(TFormUseMode::fumSingleLogon);
    controller.Fields.AccessFile = file;
    controller.Fields.Password = password;
    controller.Fields.SavePassword = save_password;
    return controller.Connect();
  }

  testing::TempDir dir_;
  // dir_ is declared first, so it is built before the logon and destroyed after it.
  TDBLogon logon_ = MakeLogon();
};

TEST_F(AccessLogonControllerTest, ConnectsRemembersAndPreselectsTheLastDatabase) {
  const std::string first = dir_.File("first.mdb");
  const std::string second = dir_.File("second.accdb");
  CreateAccessDatabase(first, "", "");
  CreateAccessDatabase(second, "", "pw");

  TAccessLogonController controller(logon_);
  controller.SetFormUseMode(TFormUseMode::fumSingleLogon);
  EXPECT_EQ(controller.StatusText(), "Not Connected.");
  EXPECT_EQ(controller.Caption(), "Logon - Vellutab");
  controller.Fields.AccessFile = first;
  int repaints = 0;
  // The callback runs once, while the status already reads "Connecting ...", the point where a
  // dialog would repaint.
  ASSERT_EQ(controller.Connect([&] {
    EXPECT_EQ(controller.StatusText(), "Connecting ...");
    ++repaints;
  }),
            Result::Connected);
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(controller.StatusText(), "Connected.");
  EXPECT_EQ(controller.Tone(), StatusTone::Success);
  EXPECT_TRUE(controller.ClosesOnConnect());
  // Logging off between connects lets the next dialog connect again on the same logon.
  logon_.Logoff();

  // Saves the password for the second file so a later dialog can restore it.
  ASSERT_EQ(ConnectTo(second, "pw", true), Result::Connected);
  logon_.Logoff();
  // Connecting to the first file again makes it the most recent, ahead of the second.
  ASSERT_EQ(ConnectTo(first), Result::Connected);
  logon_.Logoff();

  // A new dialog lists both and preselects the last one connected, with its remembered fields.
  TAccessLogonController next(logon_);
  next.InitControls();
  EXPECT_EQ(next.RecentDatabases(), (std::vector<std::string>{first, second}));
  // Index 0 is the newest entry, the first file.
  EXPECT_EQ(next.SelectedRecent(), 0);
  EXPECT_EQ(next.Fields.AccessFile, first);
  next.SelectRecent(1);
  EXPECT_EQ(next.Fields.AccessFile, second);
  // The saved password and the save flag come back with the file they belong to.
  EXPECT_EQ(next.Fields.Password, "pw");
  EXPECT_TRUE(next.Fields.SavePassword);
}

TEST_F(AccessLogonControllerTest, PasswordIsStoredOnlyWhenAskedAndNeverInTheClear) {
  const std::string file = dir_.File("secret.accdb");
  CreateAccessDatabase(file, "", "Tr0ub4dor");
  // Connected without asking to save, so the next dialog starts with an empty password.
  ASSERT_EQ(ConnectTo(file, "Tr0ub4dor", false), Result::Connected);
  logon_.Logoff();
  TAccessLogonController controller(logon_);
  controller.InitControls();
  EXPECT_EQ(controller.Fields.Password, "");

  ASSERT_EQ(ConnectTo(file, "Tr0ub4dor", true), Result::Connected);
  logon_.Logoff();
  // Even with saving asked for, the settings file never contains the password text as typed.
  EXPECT_EQ(testing::ReadFile(SettingsStore::User().FileName()).find("Tr0ub4dor"),
            std::string::npos);
}

TEST_F(AccessLogonControllerTest, MissingFileIsCreatedInTheFormatItsExtensionNames) {
  // No file exists yet, so connecting creates one; only .accdb selects dvAccdb, while .mdb and the
  // unknown .db both get dvAuto.
  for (const std::string name : {"new.accdb", "new.mdb", "new.db"}) {
    SCOPED_TRACE(name);
    const std::string file = dir_.File(name);
    ASSERT_EQ(ConnectTo(file, "pw"), Result::Connected);
    EXPECT_TRUE(files::FileExists(file));
    EXPECT_EQ(logon_.Connection().SpecificOptions().Value("DriverVersion"),
              name == "new.accdb" ? "dvAccdb" : "dvAuto");
    logon_.Logoff();
  }
}

TEST_F(AccessLogonControllerTest, FailuresSayWhatIsWrong) {
  const std::string locked = dir_.File("locked.mdb");
  CreateAccessDatabase(locked, "", "right");

  TAccessLogonController controller(logon_);
  controller.SetFormUseMode(TFormUseMode::fumSingleLogon);
  // Blank input is refused before any connect attempt, with an Invalid result rather than an
  // exception, and the status stays unchanged.
  controller.Fields.AccessFile = "   ";
  EXPECT_EQ(controller.Connect(), Result::Invalid);
  EXPECT_EQ(controller.InvalidMessage(), "Please input Access file name.");
  EXPECT_EQ(controller.StatusText(), "Not Connected.");

  // The folder does not exist, so the connect throws an error naming it and no file is made.
  const std::string nowhere = dir_.File("no/such/folder/") + "x.mdb";
  controller.Fields.AccessFile = nowhere;
  EXPECT_EQ(ErrorOf([&] { controller.Connect(); }),
            "Directory \"" + dir_.File("no/such/folder/") + "\" not exists.");
  EXPECT_FALSE(files::FileExists(nowhere));

  controller.Fields.AccessFile = locked;
  // A wrong password throws an error whose text includes a hint to close the file in other
  // programs.
  controller.Fields.Password = "wrong";
  const std::string error = ErrorOf([&] { controller.Connect(); });
  EXPECT_NE(
      error.find("  Please close Access file \"" + locked + "\" if it opened in other program."),
      std::string::npos)
      << error;
  // The status and tone report failure and the logon is left disconnected.
  EXPECT_EQ(controller.StatusText(), "Cannot Connect.");
  EXPECT_EQ(controller.Tone(), StatusTone::Failure);
  EXPECT_FALSE(logon_.IsConnected());
  // Nothing of a failed connect is remembered.
  TAccessLogonController next(logon_);
  next.InitControls();
  // The file of the failed connect does not enter the recent list.
  EXPECT_EQ(std::count(next.RecentDatabases().begin(), next.RecentDatabases().end(), locked), 0);
}

TEST(AccessLogonModes, CaptionsAndControlsFollowTheMode) {
  RegisterAccessLogonClasses();
  TDBLogon logon("Access");
  TAccessLogonController controller(logon);
  struct Case {
    TFormUseMode mode;
    std::string caption;
    std::string connect;
    std::string status;
    bool controls;
  };
  // Config mode has no caption or status and offers "Test Connection"; switch mode hides the
  // connect controls; the other two modes show the plain connect labels.
  for (const Case& c :
       {Case{TFormUseMode::fumConfig, "", "Test Connection", "", true},
        Case{TFormUseMode::fumSingleLogon, "Logon - Vellutab", "Connect", "Not Connected.", true},
        Case{TFormUseMode::fumMultiLogon, "", "Connect", "Not Connected.", true},
        Case{TFormUseMode::fumSwitchLogon, "", "Connect", "Not Connected.", false}}) {
    controller.SetFormUseMode(c.mode);
    EXPECT_EQ(controller.Caption(), c.caption);
    EXPECT_EQ(controller.ConnectCaption(), c.connect);
    EXPECT_EQ(controller.StatusText(), c.status);
    EXPECT_EQ(controller.ShowsConnectControls(), c.controls);
  }
  // The help topic is chosen by logon kind name.
  EXPECT_EQ(LogonHelpTopic("Access"), "logon/access_logon.html");
  EXPECT_EQ(LogonHelpTopic("SQL Server"), "logon/mssql_logon.html");
}

}  // namespace
}  // namespace vellutab
