#pragma once

#include <gtest/gtest.h>

#include "model/session_factory.h"
#include "support/session_doubles.h"
#include "support/temp_dir.h"

namespace vellutab::testing {

// The process-wide pieces every model test needs: a settings store in a temporary folder (recent
// lists are written there) and the program's session factory with the test kinds registered.
class ModelEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    config_ = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", home_.path());
    RegisterTestKinds();
    factory_.Initialize();
    PublishSessionFactory(&factory_);
  }
  void TearDown() override { PublishSessionFactory(nullptr); }

 private:
  TempDir home_;
  std::unique_ptr<ScopedEnv> config_;
  TVellubaseSessionObjectFactory factory_;
};

}  // namespace vellutab::testing
