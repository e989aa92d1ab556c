#include <memory>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

// The settings store and the application-data folder live in temporary folders, set before
// anything opens the current user's store.
class LogonEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    config_ =
        std::make_unique<vellutab::testing::ScopedEnv>("XDG_CONFIG_HOME", config_home_.path());
    data_ = std::make_unique<vellutab::testing::ScopedEnv>("XDG_DATA_HOME", data_home_.path());
  }
  void TearDown() override {
    data_.reset();
    config_.reset();
  }

 private:
  vellutab::testing::TempDir config_home_;
  vellutab::testing::TempDir data_home_;
  std::unique_ptr<vellutab::testing::ScopedEnv> config_;
  std::unique_ptr<vellutab::testing::ScopedEnv> data_;
};

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new LogonEnvironment);  // NOLINT

}  // namespace
