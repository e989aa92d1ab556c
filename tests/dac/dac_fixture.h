#pragma once

// A fresh engine-made database in a folder of its own, with a connection to it.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "dac/access_file_creator.h"
#include "dac/uni_connection.h"
#include "dac/uni_query.h"
#include "platform/locale_settings.h"

namespace vellutab::testing {

class DacFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ =
        std::filesystem::temp_directory_path() /
        ("dac_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    connection_.reset();
    std::filesystem::remove_all(folder_);
  }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  // Creates `name` in the folder and connects to it with an en-US locale.
  TUniConnection& Connect(const std::string& name = "test.mdb", bool unicode = true) {
    std::string path = PathOf(name);
    CreateAccessDatabase(path, "", "");
    connection_ = std::make_unique<TUniConnection>();
    connection_->SetProviderName("Access");
    connection_->SetLoginPrompt(false);
    connection_->SetDatabase(path);
    connection_->SpecificOptions().SetValue("UseUnicode", unicode ? "True" : "False");
    connection_->SetLocale(*BuiltInLocale("en-US"));
    connection_->Connect();
    return *connection_;
  }

  void Exec(const std::string& sql) {
    TUniQuery query(connection_.get());
    query.SetSQL(sql);
    query.ExecSQL();
  }

  // The first column of the first row of `sql` as text.
  std::string Scalar(const std::string& sql) {
    TUniQuery query(connection_.get());
    query.SetSQL(sql);
    query.Open();
    return query.Eof() ? std::string("<no row>") : query.Fields(0).AsString();
  }

  std::filesystem::path folder_;
  std::unique_ptr<TUniConnection> connection_;
};

// VELLUTAB_SHARED_DIR/testdata/access/<name>, or "" when absent.
inline std::string SharedAccessFile(const std::string& name) {
  std::filesystem::path path =
      std::filesystem::path(VELLUTAB_SHARED_DIR) / "testdata" / "access" / name;
  return std::filesystem::exists(path) ? path.string() : std::string();
}

}  // namespace vellutab::testing
