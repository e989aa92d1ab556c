/*
 * Tests how the Access logon option is saved and read back: in session INI sections, in
 * per-database entries of the user settings store, from command-line parameters, and as masked
 * parameter text. Filled builds an option with a fixed user, database and unicode text, so each
 * test changes only what it checks. Each round trip saves with SaveToIni or SaveToRegistry, then
 * reads into a fresh TAccessDBLogonOption, which shows which fields survive. Expected passwords
 * are built with EncryptPassword rather than fixed hex, so they follow the cipher's key. The last
 * tests cover validation, the names, the list key for other option kinds, and creation by role.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "arguments/command_arguments.h"
#include "database/db_helper.h"
#include "database/logon/access_logon_option.h"
#include "database/logon/password_cipher.h"
#include "platform/error.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

// Key under the user's settings store with one subkey per remembered Access database;
// GetRegistryKey must return it, and the registry tests read values beneath it.
constexpr const char* kListKey = "Software\\Dunmarra\\AccessList";

// Each call makes a new option with the same username, database and UseUnicode text "True", and
// only the password varies, so an empty password can be tested with everything else kept.
std::unique_ptr<TAccessDBLogonOption> Filled(const std::string& password) {
  auto option = std::make_unique<TAccessDBLogonOption>();
  option->Username = "admin";
  option->Password = password;
  option->Database = "/data/sales.mdb";
  option->UseUnicode = "True";
  return option;
}

// Keeps only the rwx bits of the mode, so 0600 means owner read and write and nothing for group or
// others. A failed stat returns 0xFFFF, which is above 0777 and so can never match an expected
// mode.
unsigned PermissionBits(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0xFFFF;
  return info.st_mode & 0777U;
}

// Keys come in a fixed order with CRLF line ends: the password flags first, UseUnicode "True"
// stored as 1, DBType after UseSSH, then Username and Database. SavePassword is 0, yet Password
// still holds the encrypted text.
TEST(AccessLogonOptionIni, WritesTheTargetDbKeysInOrder) {
  const testing::TempDir dir;
  const std::string file = dir.File("load.xlf");
  Filled("secret")->SaveToIni(file, "TargetDB");
  EXPECT_EQ(testing::ReadFile(file),
            "[TargetDB]\r\nSavePassword=0\r\nPasswordEncrypted=1\r\nPassword=" +
                EncryptPassword("secret") +
                "\r\nUseUnicode=1\r\nUseSSH=0\r\nDBType=Access\r\nUsername=admin\r\n"
                "Database=/data/sales.mdb\r\n");
}

TEST(AccessLogonOptionIni, RoundTripAndEmptyPassword) {
  const testing::TempDir dir;
  // Each password gets its own file so the two passes cannot mix; the empty password must come
  // back empty rather than fail to decrypt.
  for (const std::string password : {"secret", ""}) {
    SCOPED_TRACE(password);
    const std::string file = dir.File(password.empty() ? "empty.xlf" : "full.xlf");
    Filled(password)->SaveToIni(file, "TargetDB");
    TAccessDBLogonOption read;
    read.LoadFromIni(file, "TargetDB");
    EXPECT_EQ(read.Password, password);
    // The saved section holds PasswordEncrypted=1, so the flag reads back true. The stored
    // UseUnicode=1 comes back as the text "True".
    EXPECT_TRUE(read.PasswordEncrypted);
    EXPECT_FALSE(read.SavePassword);
    EXPECT_EQ(read.UseUnicode, "True");
    EXPECT_FALSE(read.UseSSH);
    EXPECT_EQ(read.Username, "admin");
    EXPECT_EQ(read.Database, "/data/sales.mdb");
  }
}

// A session file that receives a password is readable by its owner only, whether it is new or
// existed with wider permissions; the rest of the file stays.
TEST(AccessLogonOptionIni, FileWithPasswordIsOwnerOnly) {
  const testing::TempDir dir;
  const std::string existing = dir.File("existing.xlf");
  // The file starts with another section and mode 0644, so the test can see that saving narrows
  // the mode and keeps the [Load] section.
  testing::WriteFile(existing, "[Load]\r\nConvertType=ExcelToTable\r\n");
  ::chmod(existing.c_str(), 0644);
  const std::string fresh = dir.File("fresh.xlf");
  for (const std::string& file : {existing, fresh}) {
    SCOPED_TRACE(file);
    Filled("secret")->SaveToIni(file, "TargetDB");
    EXPECT_EQ(PermissionBits(file), 0600U);
  }
  // rfind from position 0 can only match at the start, so this checks that the original [Load]
  // section still opens the file after [TargetDB] was added.
  EXPECT_EQ(testing::ReadFile(existing).rfind("[Load]\r\nConvertType=ExcelToTable\r\n", 0), 0U);
}

TEST(AccessLogonOptionIni, ReadsOlderAndSshSections) {
  const testing::TempDir dir;
  const std::string file = dir.File("old.xlf");
  // The section is written by hand in an older shape: a plain password with PasswordEncrypted=0,
  // UseUnicode=0, no SSHPort key, and an encrypted SSH password.
  testing::WriteFile(file,
                     "[TargetDB]\r\nSavePassword=1\r\nPasswordEncrypted=0\r\nPassword=plain\r\n"
                     "UseUnicode=0\r\nUseSSH=1\r\nSSHHost=gate\r\nSSHUserName=tunnel\r\n"
                     "SSHPasswordEncrypted=1\r\nSSHPassword=" +
                         EncryptPassword("ssh pw") +
                         "\r\nUsername=\r\nDatabase=/d/a.accdb\r\n"
                         "[Broken]\r\nPasswordEncrypted=1\r\nPassword=not hex!\r\n");
  TAccessDBLogonOption read;
  read.LoadFromIni(file, "TargetDB");
  EXPECT_TRUE(read.SavePassword);
  EXPECT_EQ(read.Password, "plain");
  // A stored 0 reads back as the text "False", not "0".
  EXPECT_EQ(read.UseUnicode, "False");
  EXPECT_TRUE(read.UseSSH);
  EXPECT_EQ(read.SSHOption.Host, "gate");
  // No SSHPort key is present, so the port is 22.
  EXPECT_EQ(read.SSHOption.Port, 22);
  EXPECT_EQ(read.SSHOption.UserName, "tunnel");
  EXPECT_EQ(read.SSHOption.Password, "ssh pw");
  EXPECT_EQ(read.Database, "/d/a.accdb");

  // The Broken section marks its password as encrypted, but the text is not hex, so LoadFromIni
  // must throw; ADD_FAILURE flags the test if it returns normally.
  try {
    read.LoadFromIni(file, "Broken");
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "Error: not a Hex String");
  }
}

// The SSH keys come right after DBType and before Username. The SSH password is stored encrypted
// with SSHPasswordEncrypted=1 even though SSHSavePassword is 0, and the file is still owner-only.
TEST(AccessLogonOptionIni, SshKeysComeAfterDbTypeAndAreProtected) {
  const testing::TempDir dir;
  const std::string file = dir.File("ssh.xlf");
  auto option = Filled("");
  option->UseSSH = true;
  // The fields are set in declaration order; the expected text shows host gate, port 2222, user
  // tunnel, SSHSavePassword 0 and the SSH password.
  option->SSHOption = {"gate", 2222, "tunnel", false, "ssh pw", false};
  option->SaveToIni(file, "TargetDB");
  EXPECT_EQ(testing::ReadFile(file),
            "[TargetDB]\r\nSavePassword=0\r\nPasswordEncrypted=1\r\nPassword=\r\nUseUnicode=1\r\n"
            "UseSSH=1\r\nDBType=Access\r\nSSHHost=gate\r\nSSHPort=2222\r\nSSHUserName=tunnel\r\n"
            "SSHSavePassword=0\r\nSSHPasswordEncrypted=1\r\nSSHPassword=" +
                EncryptPassword("ssh pw") + "\r\nUsername=admin\r\nDatabase=/data/sales.mdb\r\n");
  EXPECT_EQ(PermissionBits(file), 0600U);
}

TEST(AccessLogonOptionRegistry, ValuesAndRoundTrip) {
  SettingsStore& store = SettingsStore::User();
  struct Case {
    const char* entry;
    bool save_password;
  };
  // The two entries cover both SavePassword cases. With it set, the encrypted password is stored
  // and read back; without it, Password is stored empty, so the reload gives an empty password.
  // PasswordEncrypted is 1 either way.
  for (const Case& row : {Case{"admin@/data/kept.mdb", true}, Case{"/data/unkept.mdb", false}}) {
    SCOPED_TRACE(row.entry);
    auto option = Filled("secret");
    option->SavePassword = row.save_password;
    option->SaveToRegistry(row.entry);
    const std::string key = std::string(kListKey) + "\\" + row.entry;
    // The registry value is named "Save Password" with a space, unlike the INI key SavePassword.
    EXPECT_EQ(store.ReadValue(key, "Save Password"), row.save_password ? "1" : "0");
    EXPECT_EQ(store.ReadValue(key, "PasswordEncrypted"), "1");
    EXPECT_EQ(store.ReadValue(key, "Password"), row.save_password ? EncryptPassword("secret") : "");
    EXPECT_EQ(store.ReadValue(key, "UseUnicode"), "1");
    EXPECT_EQ(store.ReadValue(key, "UseSSH"), "0");
    // Unlike the INI section, SaveToRegistry writes no SSHHost or DBType value here.
    EXPECT_FALSE(store.ReadValue(key, "SSHHost").has_value());
    EXPECT_FALSE(store.ReadValue(key, "DBType").has_value());

    TAccessDBLogonOption read;
    read.LoadFromRegistry(row.entry);
    EXPECT_EQ(read.SavePassword, row.save_password);
    EXPECT_EQ(read.Password, row.save_password ? "secret" : "");
    EXPECT_EQ(read.UseUnicode, "True");
    EXPECT_EQ(read.Username, "admin");
    EXPECT_EQ(read.Database, "/data/sales.mdb");
  }
}

TEST(AccessLogonOptionRegistry, MissingEntryReadsDefaults) {
  // SavePassword is set first so that its reset shows. Loading an entry that was never saved
  // resets each field checked below instead of keeping the values Filled set.
  auto read = Filled("secret");
  read->SavePassword = true;
  read->LoadFromRegistry("/never/saved.mdb");
  EXPECT_FALSE(read->SavePassword);
  EXPECT_FALSE(read->PasswordEncrypted);
  EXPECT_EQ(read->Password, "");
  // A missing UseUnicode reads as "False".
  EXPECT_EQ(read->UseUnicode, "False");
  EXPECT_EQ(read->Username, "");
  EXPECT_EQ(read->Database, "");
}

// "\" separates key names, so a title holding one is stored under "//", and entries of older
// versions under "_$slash$_" still load.
TEST(AccessLogonOptionRegistry, TitlesWithBackslash) {
  SettingsStore& store = SettingsStore::User();
  auto option = Filled("");
  option->Database = "C:\\data\\a.mdb";
  option->SaveToRegistry("C:\\data\\a.mdb");
  EXPECT_EQ(store.ReadValue(std::string(kListKey) + "\\C://data//a.mdb", "Database"),
            "C:\\data\\a.mdb");

  // The legacy subkey is written directly, with "_$slash$_" in place of the backslash;
  // LoadFromRegistry given the title "D:\b.mdb" must still find it.
  const std::string legacy = std::string(kListKey) + "\\D:_$slash$_b.mdb";
  store.WriteValue(legacy, "Database", "D:\\b.mdb");
  store.WriteValue(legacy, "UseUnicode", "1");
  TAccessDBLogonOption read;
  read.LoadFromRegistry("D:\\b.mdb");
  EXPECT_EQ(read.Database, "D:\\b.mdb");
  EXPECT_EQ(read.UseUnicode, "True");
}

// One command-line case: the arguments, then the Username, Password, Database and UseUnicode
// expected after LoadFromParams.
struct ParamsCase {
  std::vector<std::string> params;
  const char* username;
  const char* password;
  const char* database;
  const char* unicode;
};

TEST(AccessLogonOptionParams, LoadFromParams) {
  // Row one uses access_ names and lowercases the unicode text ("TRUE" gives "true"). Row two
  // shows plain names match in any case and the database value is trimmed. In row three the result
  // is /d/c.mdb, so neither the empty access_database nor the later one replaces it. Row four
  // skips a name with no "=" and matches ACCESS_DATABASE. Without an access_unicode argument,
  // UseUnicode becomes "False".
  const ParamsCase cases[] = {
      {{"session=a.xlf", "access_username=admin", "access_password=pw", "access_database=/d/a.mdb",
        "access_unicode=TRUE"},
       "admin",
       "pw",
       "/d/a.mdb",
       "true"},
      {{"database= /d/b.mdb ", "USERNAME=u", "Password=p"}, "u", "p", "/d/b.mdb", "False"},
      {{"access_database=", "database=/d/c.mdb", "access_database=/d/ignored.mdb"},
       "",
       "",
       "/d/c.mdb",
       "False"},
      {{"access_database", "ACCESS_DATABASE=/d/d.accdb", "access_unicode=False"},
       "",
       "",
       "/d/d.accdb",
       "false"},
  };
  for (const ParamsCase& row : cases) {
    SCOPED_TRACE(row.database);
    // Starting from filled values shows that LoadFromParams empties any field the arguments leave
    // out instead of keeping the old value.
    auto option = Filled("old");
    option->LoadFromParams(CommandArguments(row.params));
    EXPECT_EQ(option->Username, row.username);
    EXPECT_EQ(option->Password, row.password);
    EXPECT_EQ(option->Database, row.database);
    EXPECT_EQ(option->UseUnicode, row.unicode);
  }
}

// The password itself never reaches a command line or a text shown to the user.
TEST(AccessLogonOptionParams, ParamsTextMasksThePassword) {
  // Each value is quoted and preceded by a space. A non-empty password is shown as "******", while
  // an empty one stays empty, so the text still shows that no password was given.
  EXPECT_EQ(Filled("secret")->GetParamsText(),
            " access_username=\"admin\" access_password=\"******\" "
            "access_database=\"/data/sales.mdb\" access_unicode=\"True\"");
  EXPECT_EQ(Filled("")->GetParamsText(),
            " access_username=\"admin\" access_password=\"\" "
            "access_database=\"/data/sales.mdb\" access_unicode=\"True\"");
}

// Validate sets ErrorMessage along with its result. An empty path fails with its own text, a
// missing file and a directory both fail with the "not exists" text, and the existing file passes
// with an empty message.
TEST(AccessLogonOption, Validate) {
  const testing::TempDir dir;
  // An empty file is enough for Validate to pass.
  testing::WriteFile(dir.File("there.mdb"), "");
  struct Case {
    std::string database;
    bool valid;
    std::string message;
  };
  const Case cases[] = {
      {"", false, "Please choose Access file."},
      {dir.File("missing.mdb"), false, "File " + dir.File("missing.mdb") + " not exists."},
      {dir.path(), false, "File " + dir.path() + " not exists."},
      {dir.File("there.mdb"), true, ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.database);
    TAccessDBLogonOption option;
    option.Database = row.database;
    EXPECT_EQ(option.Validate(), row.valid);
    EXPECT_EQ(option.ErrorMessage, row.message);
  }
}

TEST(AccessLogonOption, NamesAndDescription) {
  auto option = Filled("secret");
  EXPECT_EQ(option->GetDBType(), "Access");
  EXPECT_EQ(option->GetCaption(), "Access");
  EXPECT_EQ(option->GetRegistryKey(), kListKey);
  // GetDescription prints UseSSH as 0 or -1 and UseUnicode as its stored text, so "false" stays
  // lower case.
  EXPECT_EQ(option->GetDescription(), "DBType: Access, UseSSH: 0, UseUnicode: True");
  option->UseSSH = true;
  option->UseUnicode = "false";
  EXPECT_EQ(option->GetDescription(), "DBType: Access, UseSSH: -1, UseUnicode: false");
}

// A minimal TDBLogonOption with a chosen DBType, so the base GetRegistryKey can be checked for
// types other than Access; the other overrides do nothing.
class OtherKindOption : public TDBLogonOption {
 public:
  explicit OtherKindOption(std::string type) : type_(std::move(type)) {}
  bool Validate() override { return true; }
  void LoadFromParams(const CommandArguments& /*params*/) override {}
  std::string GetParamsText() const override { return {}; }
  std::string GetDBType() const override { return type_; }
  std::string_view ClassName() const override { return "OtherKindOption"; }

 private:
  std::string type_;
};

TEST(DBLogonOption, RegistryKeyOfOtherKinds) {
  // The list key follows the DBType but is not the type text with spaces removed: "PostgreSQL"
  // maps to PostgresList and "SQL Server" to SqlServerList.
  EXPECT_EQ(OtherKindOption("PostgreSQL").GetRegistryKey(), "Software\\Dunmarra\\PostgresList");
  EXPECT_EQ(OtherKindOption("SQL Server").GetRegistryKey(), "Software\\Dunmarra\\SqlServerList");
  EXPECT_EQ(OtherKindOption("MySQL").GetRegistryKey(), "Software\\Dunmarra\\MySQLList");
}

TEST(DBLogonOption, UseUnicodeFlag) {
  struct Case {
    const char* text;
    bool flag;
  };
  // True in any letter case, "-1" and "1" give true; each other text here, including "yes" and the
  // empty string, gives false.
  const Case cases[] = {{"True", true}, {"true", true},   {"TRUE", true},   {"-1", true},
                        {"1", true},    {"False", false}, {"false", false}, {"0", false},
                        {"", false},    {"yes", false},   {"$1", false}};
  for (const Case& row : cases) {
    TAccessDBLogonOption option;
    option.UseUnicode = row.text;
    EXPECT_EQ(option.UseUnicodeFlag(), row.flag) << row.text;
  }
}

TEST(AccessLogonOption, CreatedByRole) {
  // The Access logon classes are registered first. The role "DBLogonOption" for type "Access" then
  // names unit and class, and CreateByRole builds a TAccessDBLogonOption through the base type.
  RegisterAccessLogonClasses();
  EXPECT_EQ(DbClassName("Access", "DBLogonOption"), "UAccessDBLogonOption.TAccessDBLogonOption");
  const auto option = CreateByRole<TDBLogonOption>("Access", "DBLogonOption", "TDBLogonOption");
  EXPECT_EQ(option->ClassName(), "TAccessDBLogonOption");
  EXPECT_EQ(option->GetRegistryKey(), kListKey);
}

}  // namespace
}  // namespace vellutab
