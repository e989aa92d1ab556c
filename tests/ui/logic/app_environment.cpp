// The wizards need the program's application object (session factory, target database objects),
// made as a run without arguments makes it, with the user's folders in temporary ones.

#include <memory>

#include <gtest/gtest.h>

#include "app/application.h"
#include "excel/excel_classes.h"
#include "support/temp_dir.h"

namespace {

class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    config_ =
        std::make_unique<vellutab::testing::ScopedEnv>("XDG_CONFIG_HOME", config_home_.path());
    data_ = std::make_unique<vellutab::testing::ScopedEnv>("XDG_DATA_HOME", data_home_.path());
    vellutab::RegisterExcelClasses();
    ASSERT_NE(vellutab::TVellutab::Instance(), nullptr);
  }

 private:
  vellutab::testing::TempDir config_home_;
  vellutab::testing::TempDir data_home_;
  std::unique_ptr<vellutab::testing::ScopedEnv> config_;
  std::unique_ptr<vellutab::testing::ScopedEnv> data_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);  // NOLINT

}  // namespace
