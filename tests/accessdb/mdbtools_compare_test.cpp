// Every sample database is read by the engine and by Debian's mdbtools; tables, columns, rows and
// the exported text must agree.

#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "accessdb/storage/database.h"
#include "mdbtools_check.h"
#include "platform/error.h"
#include "sample_files.h"

namespace vellutab::accessdb {
namespace {

using testing::SampleFile;

class SampleDatabase : public ::testing::TestWithParam<SampleFile> {};

TEST_P(SampleDatabase, AgreesWithMdbTools) {
  testing::ExpectAgreesWithMdbTools(GetParam().path, GetParam().password);
}

std::string SampleName(const ::testing::TestParamInfo<SampleFile>& info) {
  std::string name;
  for (char c : info.param.name)
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(SharedSamples, SampleDatabase, ::testing::ValuesIn(testing::SampleFiles()),
                         SampleName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SampleDatabase);

TEST(Passwords, Jet4PasswordFileOpensOnlyWithItsPassword) {
  for (const auto& file : testing::SampleFiles()) {
    if (file.password.empty()) continue;
    SCOPED_TRACE(file.name);
    OpenOptions right;
    right.password = file.password;
    EXPECT_EQ(Database::Open(file.path, right)->Header().password, file.password);
    for (std::string wrong : {std::string(), file.password + "x", std::string("UCANACCESS")}) {
      OpenOptions options;
      options.password = wrong;
      try {
        Database::Open(file.path, options);
        ADD_FAILURE() << "opened with password \"" << wrong << "\"";
      } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Not a valid password.");
      }
    }
    return;
  }
  GTEST_SKIP() << "no password sample";
}

}  // namespace
}  // namespace vellutab::accessdb
