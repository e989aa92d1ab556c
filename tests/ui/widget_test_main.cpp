// The widget tests run in one application object on Qt's offscreen platform, inside the
// interactive branch of the program's own run (so errors reach "exception.log" and the error box
// as they do for a user), with the user's folders in temporary ones.

#include <cstdlib>

#include <gtest/gtest.h>

#include "app/application.h"
#include "excel/excel_classes.h"
#include "log/log.h"
#include "support/temp_dir.h"
#include "ui/interactive_program.h"

namespace {

// An error a test logs and leaves unreported would open the report window after the next test's
// first session run: every test starts without one, as it does in a process of its own.
class ForgetLoggedErrors : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& /*test*/) override { vellutab::ClearErrors(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetLoggedErrors);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const vellutab::testing::TempDir config_home;
  const vellutab::testing::TempDir data_home;
  ::setenv("XDG_CONFIG_HOME", config_home.path().c_str(), 1);
  ::setenv("XDG_DATA_HOME", data_home.path().c_str(), 1);
  vellutab::ui::TVellutabApplication application(argc, argv);
  vellutab::ui::InstallMessageBoxes();
  vellutab::RegisterExcelClasses();
  vellutab::TVellutab* app = vellutab::TVellutab::Instance();
  if (app == nullptr) return 1;
  int result = 1;
  vellutab::SetInteractiveProgram([&result] { result = RUN_ALL_TESTS(); });
  app->Run();
  return result;
}
