/*
 * Registers the model environment with gtest so that its set-up runs before the engine tests.
 */
#include "support/session_test_environment.h"

namespace {

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new vellutab::testing::ModelEnvironment);  // NOLINT

}  // namespace
