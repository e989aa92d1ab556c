/*
 * Exercises the Access-backed connection. Tests cover opening engine-made files and reading their
 * format version, boolean specific options, the title text, failures carrying the database-message
 * marker, and how queries and scripts behave when the connection disconnects, is pointed elsewhere
 * or is destroyed. Each test gets a fresh folder from DacFixture and creates the files it needs
 * with CreateAccessDatabase.
 */
#include "accessdb/connection.h"

#include <string>

#include <gtest/gtest.h>

#include "dac/access_file_creator.h"
#include "dac/dac_fixture.h"
#include "dac/uni_connection.h"
#include "dac/uni_provider.h"
#include "dac/uni_script.h"
#include "platform/error.h"

namespace vellutab {
namespace {

using testing::DacFixture;

class ConnectionTest : public DacFixture {
 protected:
  // The message Connect raises for `path` opened with `password`; "" when it connects.
  std::string ConnectError(const std::string& path, const std::string& password) {
    TUniConnection connection;
    connection.SetProviderName("Access");
    connection.SetDatabase(path);
    connection.SetPassword(password);
    try {
      connection.Connect();
    } catch (const Error& error) {
      // A failed Connect must leave the connection disconnected.
      EXPECT_FALSE(connection.Connected());
      return error.what();
    }
    return "";
  }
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
    connection.SetUsername("admin");  // accepted and ignored
    // ServerVersion stays empty until a connection is made.
    EXPECT_EQ(connection.ServerVersion(), "");
    connection.Connect();
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(connection.ServerVersion(), c.version);
    connection.Disconnect();
    EXPECT_FALSE(connection.Connected());
  }
}

TEST_F(ConnectionTest, SpecificOptionsReadAsBooleans) {
  struct Case {
    const char* text;
    bool expected;
  };
  // Only "true" in any case and "-1" read as true. "yes", the empty string and anything else read
  // as false, and so does an unset option.
  for (const Case& c :
       {Case{"True", true}, Case{"true", true}, Case{"-1", true}, Case{"False", false},
        Case{"FALSE", false}, Case{"0", false}, Case{"yes", false}, Case{"", false}}) {
    SCOPED_TRACE(c.text);
    TUniConnection connection;
    connection.SpecificOptions().SetValue("UseUnicode", c.text);
    EXPECT_EQ(connection.UseUnicode(), c.expected);
  }
  TUniConnection connection;
  EXPECT_FALSE(connection.UseUnicode());
  connection.SpecificOptions().SetValue("DriverVersion", "dvAccdb");
  // Option names match regardless of case, and the stored value keeps its own case.
  EXPECT_EQ(connection.SpecificOptions().Value("driverversion"), "dvAccdb");
  EXPECT_TRUE(connection.SpecificOptions().Has("DRIVERVERSION"));
}

TEST_F(ConnectionTest, TitleJoinsUserServerPortAndDatabase) {
  struct Case {
    const char* user;
    const char* server;
    int port;
    const char* database;
    const char* title;
  };
  // The user is followed by '@', and server, non-zero port and database are joined by ':'. Empty
  // parts are dropped along with their separators.
  const Case cases[] = {
      {"", "", 0, "/data/a.mdb", "/data/a.mdb"},
      {"admin", "", 0, "/data/a.mdb", "admin@/data/a.mdb"},
      {"u", "host", 5432, "db", "u@host:5432:db"},
      {"", "host", 5432, "", "host:5432"},
      {"", "host", 0, "", "host"},
      {"", "", 0, "", ""},
  };
  for (const Case& c : cases) {
    TUniConnection connection;
    connection.SetUsername(c.user);
    connection.SetServer(c.server);
    connection.SetPort(c.port);
    connection.SetDatabase(c.database);
    EXPECT_EQ(GetConnectionTitle(connection), c.title);
  }
}

TEST_F(ConnectionTest, ConnectFailuresCarryTheMarker) {
  std::string locked = PathOf("locked.mdb");
  CreateAccessDatabase(locked, "", "secret");
  // On .accdb a password encrypts the whole file.
  std::string locked_accdb = PathOf("locked.accdb");
  CreateAccessDatabase(locked_accdb, "", "secret");
  std::string plain = PathOf("plain.mdb");
  CreateAccessDatabase(plain, "", "");
  // holder keeps plain.mdb open, so a second connection to it must fail as in use.
  TUniConnection holder;
  holder.SetProviderName("Access");
  holder.SetDatabase(plain);
  holder.Connect();

  struct Case {
    std::string path;
    std::string password;
    const char* expected;
  };
  // Passwords are case sensitive: "Secret" is refused where "secret" was set, for both formats.
  // Messages match by substring and must also carry the database-message marker.
  const Case cases[] = {
      {PathOf("missing.mdb"), "", "Could not find file"},
      {locked, "", "Not a valid password."},
      {locked, "Secret", "Not a valid password."},
      {locked_accdb, "", "Not a valid password."},
      {locked_accdb, "Secret", "Not a valid password."},
      {plain, "", "is in use by another program."},
      {"", "", "No database file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::string message = ConnectError(c.path, c.password);
    EXPECT_TRUE(accessdb::sql::IsDatabaseMessage(message)) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }
  EXPECT_EQ(ConnectError(locked, "secret"), "");
  EXPECT_EQ(ConnectError(locked_accdb, "secret"), "");

  // A default SSH tunnel must fail to open, and its error must carry the same marker.
  TSSHConnection tunnel;
  try {
    tunnel.Connect();
    ADD_FAILURE() << "an SSH tunnel opened";
  } catch (const Error& error) {
    EXPECT_TRUE(accessdb::sql::IsDatabaseMessage(error.what()));
  }

  TUniConnection other;
  other.SetProviderName("SQL Server");
  other.SetDatabase(locked);
  // Only the Access provider connects; another provider name throws even on a valid file.
  EXPECT_THROW(other.Connect(), Error);
}

TEST_F(ConnectionTest, NewFileFailuresNameTheFile) {
  std::string existing = PathOf("there.mdb");
  CreateAccessDatabase(existing, "", "");
  // Both an existing file and a path in a missing folder must fail, and each message must end with
  // two spaces, "Access file: " and the path.
  const std::string cases[] = {existing, PathOf("no/such/folder/x.mdb")};
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    try {
      CreateAccessDatabase(path, "user", "");
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      std::string message = error.what();
      EXPECT_TRUE(message.ends_with("  Access file: " + path)) << message;
    }
  }
}

TEST_F(ConnectionTest, QueriesAutoConnectAndLetGoOnDisconnect) {
  std::string path = PathOf("auto.mdb");
  CreateAccessDatabase(path, "", "");
  TUniConnection connection;
  connection.SetProviderName("Access");
  connection.SetDatabase(path);
  TUniQuery query(&connection);
  query.SetSQL("create table [T] ([K] Integer)");
  // ExecSQL connects the closed connection on its own.
  query.ExecSQL();
  EXPECT_TRUE(connection.Connected());
  query.SetSQL("select * from [T]");
  query.Open();
  // Disconnecting closes every open query of the connection.
  connection.Disconnect();
  EXPECT_FALSE(query.Active());
  connection.Commit();  // no transaction: nothing to do
}

TEST_F(ConnectionTest, PointingAnOpenConnectionElsewhereDisconnectsIt) {
  std::string first = PathOf("first.mdb");
  std::string second = PathOf("second.accdb");
  CreateAccessDatabase(first, "", "");
  CreateAccessDatabase(second, "", "");
  TUniConnection connection;
  connection.SetProviderName("Access");
  connection.SetDatabase(first);
  connection.Connect();
  // Setting the same file keeps the connection open; a different file or a new password
  // disconnects it.
  connection.SetDatabase(first);  // the same file: stays open
  EXPECT_TRUE(connection.Connected());
  connection.SetDatabase(second);
  EXPECT_FALSE(connection.Connected());
  connection.Connect();
  EXPECT_EQ(connection.ServerVersion(), "12.00.0000");
  connection.SetPassword("other");
  EXPECT_FALSE(connection.Connected());
}

TEST_F(ConnectionTest, QueriesAndScriptsMayOutliveTheirConnection) {
  std::string path = PathOf("gone.mdb");
  CreateAccessDatabase(path, "", "");
  // Created without a connection and attached inside the block.
  TUniQuery query;
  TUniScript script;
  {
    TUniConnection connection;
    connection.SetProviderName("Access");
    connection.SetDatabase(path);
    query.SetConnection(&connection);
    script.SetConnection(&connection);
    query.SetSQL("create table [T] ([K] Integer)");
    query.ExecSQL();
    query.SetSQL("select count(*) from [T]");
    query.Prepare();
  }
  // Destroying the connection detaches both and drops the query's prepared state, so running the
  // query afterwards throws.
  EXPECT_EQ(query.Connection(), nullptr);
  EXPECT_EQ(script.Connection(), nullptr);
  EXPECT_FALSE(query.Prepared());
  EXPECT_THROW(query.ExecSQL(), Error);
}

}  // namespace
}  // namespace vellutab
