#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "dac/access_file_creator.h"
#include "dac/uni_connection.h"
#include "dac/uni_query.h"
#include "platform/error.h"

namespace vellutab {
namespace {

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("dac_connection_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  std::filesystem::path folder_;
};

TEST_F(ConnectionTest, ConnectsToANewFileAndReportsItsVersion) {
  struct Case {
    const char* name;
    const char* version;
  };
  for (const Case& c :
       {Case{"a.mdb", "04.00.0000"}, Case{"b.ACCDB", "12.00.0000"}, Case{"c.db", "04.00.0000"}}) {
    SCOPED_TRACE(c.name);
    std::string path = PathOf(c.name);
    CreateAccessDatabase(path, "admin", "");
    TUniConnection connection;
    connection.SetProviderName("Access");
    connection.SetLoginPrompt(false);
    connection.SetDatabase(path);
    EXPECT_EQ(connection.ServerVersion(), "");
    connection.Connect();
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(connection.ServerVersion(), c.version);
    connection.Disconnect();
    EXPECT_FALSE(connection.Connected());
  }
}

}  // namespace
}  // namespace vellutab
