// Password-encrypted .accdb files: the encryption description, opening Access-made samples with
// and without the right password, writing to them, making new encrypted files, and refusing what
// cannot be decrypted.

#include <cctype>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "accessdb/storage/agile_encryption.h"
#include "accessdb/storage/database.h"
#include "accessdb/storage/new_database.h"
#include "accessdb/tools/read_check.h"
#include "mdb_reader_check.h"
#include "platform/error.h"
#include "platform/files.h"
#include "sample_files.h"
#include "support/error_of.h"

namespace vellutab::accessdb {
namespace {

using vellutab::testing::ErrorOf;

// Sets only the password in OpenOptions and opens read-only by path. An empty string is still sent
// as a password: the tests below expect "Not a valid password." for it on encrypted files.
std::unique_ptr<Database> OpenWith(const std::string& path, const std::string& password) {
  OpenOptions options;
  options.password = password;
  return Database::Open(path, options);
}

// A cheap description (few spin rounds), for the tests that take it apart.
const NewAgileEncryption& SmallEncryption() {
  // The function-local static is built once, on the first call, and then shared by every test. All
  // tests therefore see the same salts and file key. The spin count of 10 keeps the key derivation
  // fast, and the password holds a non-ASCII letter.
  static const NewAgileEncryption made = MakeAgileEncryption("Pa\u00dfwort", 10);
  return made;
}

// Drops the first 8 bytes of an encoded description, the binary version prefix, and returns the
// rest as text. The input must be at least 8 bytes long, since begin() + 8 must not pass end().
std::string XmlOf(const std::vector<std::uint8_t>& info) {
  return std::string(info.begin() + 8, info.end());
}

// Keeps the 8-byte prefix of a real encoded description and appends `xml` after it. Each edited
// XML is then decoded behind a valid version prefix, so only the XML edit can cause a refusal.
std::vector<std::uint8_t> WithXml(const std::string& xml) {
  std::vector<std::uint8_t> info = EncodeEncryptionInfo(SmallEncryption().info);
  info.resize(8);
  info.insert(info.end(), xml.begin(), xml.end());
  return info;
}

TEST(EncryptionInfo, WrittenDescriptionReadsBackAndUnlocksOnlyWithItsPassword) {
  const NewAgileEncryption& made = SmallEncryption();
  std::vector<std::uint8_t> bytes = EncodeEncryptionInfo(made.info);
  AgileEncryptionInfo info = DecodeEncryptionInfo(bytes);
  EXPECT_EQ(info.key_data.key_bits, 256u);
  EXPECT_EQ(info.key_data.hash, crypto::HashAlgorithm::kSha512);
  EXPECT_EQ(info.key_data.salt, made.info.key_data.salt);
  // The password key encryptor has its own salt, separate from the key data salt.
  EXPECT_NE(info.password.cipher.salt, info.key_data.salt);
  EXPECT_EQ(info.password.spin_count, 10u);
  // 32 bytes is the 256 key bits checked above.
  EXPECT_EQ(made.file_key.size(), 32u);
  EXPECT_EQ(UnlockFileKey(info, "Pa\u00dfwort"), made.file_key);
  // The wrong passwords are the empty one, a different first-letter case, an added trailing space,
  // and the non-ASCII letter spelled as two ASCII letters. Each must give nullopt, never a
  // different key.
  for (const char* wrong : {"", "pa\u00dfwort", "Pa\u00dfwort ", "Passwort"})
    EXPECT_EQ(UnlockFileKey(info, wrong), std::nullopt) << wrong;
}

TEST(EncryptionInfo, RefusesWhatItDoesNotKnowWithAClearMessage) {
  const std::string xml = XmlOf(EncodeEncryptionInfo(SmallEncryption().info));
  // Replaces only the first occurrence of `from`. The EXPECT_NE flags a `from` that the XML lacks,
  // so a case cannot quietly test the unchanged description.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string changed = xml;
    std::size_t at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) changed.replace(at, from.size(), to);
    return WithXml(changed);
  };
  // The version is read as two little-endian 16-bit numbers, major then minor. For example,
  // {4,0,2,0} is 4.2, and the next line's {4,0,5,0} gives the "4.5" in its expected message.
  std::vector<std::uint8_t> crypto_api = {4, 0, 2, 0, 0x24, 0, 0, 0};
  std::vector<std::uint8_t> unknown_version = {4, 0, 5, 0, 0x40, 0, 0, 0};
  // Each case pairs a damaged input with a fragment that the error message must contain. This
  // keeps the test from being tied to the message's exact wording.
  struct Case {
    const char* label;
    std::vector<std::uint8_t> bytes;
    const char* message_part;
  } cases[] = {
      {"cut short", {4, 0, 4}, "missing or cut short"},
      {"RC4 CryptoAPI of Access 2007", crypto_api, "older CryptoAPI (RC4 or AES) encryption"},
      {"unknown version", unknown_version, "encryption version 4.5 is not known"},
      {"other cipher", replaced("cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"DES\""),
       "cipher \"DES\""},
      {"other chaining", replaced("ChainingModeCBC", "ChainingModeCFB"), "only CBC"},
      {"unknown hash", replaced("hashAlgorithm=\"SHA512\"", "hashAlgorithm=\"MD5\""),
       "hash algorithm \"MD5\""},
      {"hash size not the hash's", replaced("hashSize=\"64\"", "hashSize=\"20\""),
       "hashSize does not match"},
      {"odd key size", replaced("keyBits=\"256\"", "keyBits=\"100\""), "100 bits"},
      {"bad base64", replaced("encryptedKeyValue=\"", "encryptedKeyValue=\"*"), "not base64"},
      {"certificate only",
       replaced("keyEncryptor/password\"><p:", "keyEncryptor/certificate\"><p:"),
       "certificate, not with a password"},
      {"no key data", replaced("<keyData", "<keyDatum"), "<keyData> is missing"},
      {"text content", replaced("<keyEncryptors>", "x<keyEncryptors>"), "text content"},
      {"unclosed element", replaced("</encryption>", ""), "is not closed"},
      {"comment", replaced("<keyEncryptors>", "<!-- c --><keyEncryptors>"), "comments"},
  };
  for (const auto& c : cases) {
    // ErrorOf runs the lambda and yields the message it raised, which is matched against the
    // fragment.
    std::string message = ErrorOf([&] { DecodeEncryptionInfo(c.bytes); });
    EXPECT_NE(message.find(c.message_part), std::string::npos) << c.label << ": " << message;
  }
}

// For every length below the full size, the test tries the truncated description. It also tries
// each byte position replaced in turn by each of eight bytes. Decoding may succeed or throw Error;
// any other exception escapes the empty catch and fails the test.
TEST(EncryptionInfo, DamagedDescriptionsRaiseOnlyErrors) {
  const std::vector<std::uint8_t> good = EncodeEncryptionInfo(SmallEncryption().info);
  std::vector<std::vector<std::uint8_t>> damaged;
  for (std::size_t length = 0; length < good.size(); ++length)
    damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
  for (std::size_t at = 0; at < good.size(); ++at) {
    // The replacements are XML markup characters, a plain letter, NUL and 0xFF. Together they hit
    // tag, attribute, entity and byte-range handling at every position.
    for (std::uint8_t replacement : {'<', '"', '&', '=', '/', 'A', '\0', '\xff'}) {
      damaged.push_back(good);
      damaged.back()[at] = replacement;
    }
  }
  for (const auto& bytes : damaged) {
    try {
      DecodeEncryptionInfo(bytes);
    } catch (const Error&) {
    }
  }
}

TEST(EncryptedDatabase, OlderCryptoApiFileIsRefusedOnOpen) {
  // Access 2007's RC4 CryptoAPI description (version 4.2, flags 0x04), as far as the version.
  DatabaseHeader header;
  header.format = FileFormat::kAce12;
  header.is_ace = true;
  header.database_key = 0x1234;
  header.encryption_info = {4, 0, 2, 0, 0x04, 0, 0, 0, 0x04, 0, 0, 0};
  std::vector<std::uint8_t> image = EncodeDatabaseHeader(header);
  // Appends as many zero bytes as the encoded header took, so the in-memory file extends beyond
  // the header.
  image.resize(2 * image.size());
  OpenOptions options;
  options.password = "Test123";
  // Although a password is given, the expected message is about the encryption kind. The
  // description is therefore refused before any password check.
  EXPECT_EQ(ErrorOf([&] { Database::Open(std::make_unique<MemoryFile>(image), options); }),
            "The database's encryption cannot be opened: it uses the older CryptoAPI (RC4 or AES) "
            "encryption of Access 2007; only the agile encryption of Access 2010 and later is "
            "supported.");
}

class EncryptedSample : public ::testing::TestWithParam<testing::SampleFile> {};

TEST_P(EncryptedSample, OpensWithItsPasswordOnly) {
  const auto& file = GetParam();
  auto database = OpenWith(file.path, file.password);
  EXPECT_FALSE(database->UserTableNames().empty());
  // Reading every table must yield at least one value, so decryption worked beyond the catalog.
  EXPECT_GT(ReadEverything(*database), 0u);
  for (const std::string& wrong : {std::string(), file.password + "x", std::string("test123")}) {
    EXPECT_EQ(ErrorOf([&] { OpenWith(file.path, wrong); }), "Not a valid password.") << wrong;
  }
}

TEST_P(EncryptedSample, ReadsAsMdbReaderDoes) {
  auto file = OpenDiskFile(GetParam().path, false);
  // Only the header is read, without a password, to learn the hash of the password key encryptor.
  AgileEncryptionInfo info = DecodeEncryptionInfo(Database::ReadHeader(*file).encryption_info);
  if (info.password.cipher.hash == crypto::HashAlgorithm::kSha1) {
    // mdb-reader 3.2 pads the decrypted verifier into a buffer of the digest's size, which fails
    // when the digest (20 bytes) is shorter than the AES blocks it came in (32).
    GTEST_SKIP() << "mdb-reader cannot check SHA-1 passwords";
  }
  testing::ExpectAgreesWithMdbReader(GetParam().path, GetParam().password);
}

// Builds a text Value. Other fields keep their defaults.
Value Text(const std::string& text) {
  Value value;
  value.kind = ValueKind::kText;
  value.bytes = text;
  return value;
}

// Table "Added": an AutoNumber Id and a Text(50) Name.
TableSpec AddedTable() {
  TableSpec table;
  table.name = "Added";
  ColumnSpec id;
  id.name = "Id";
  id.type = ColumnType::kLong;
  id.auto_number = true;
  ColumnSpec name;
  name.name = "Name";
  name.length = 50;
  table.columns = {id, name};
  return table;
}

// The texts of column `column` of `table`, in storage order.
std::vector<std::string> ColumnTexts(Database& database, const std::string& table,
                                     const std::string& column) {
  auto opened = database.OpenTable(table);
  // value() throws if the table has no such column, which fails the test.
  std::size_t index = opened->ColumnIndex(column).value();
  std::vector<std::string> texts;
  for (TableCursor cursor = opened->Scan(); cursor.Next();)
    texts.push_back(cursor.Get(index).bytes);
  return texts;
}

// True when `text` appears in the file as stored, in UTF-16 or in compressed (one byte per
// character) form.
bool AppearsInPlainText(const std::string& path, const std::string& text) {
  // `wide` is the UTF-16LE form of ASCII text: each byte followed by a zero, so "ab" becomes
  // a,0,b,0. Non-ASCII text would not match its true UTF-16 form.
  std::string content = files::ReadWholeFile(path);
  std::string wide;
  for (char c : text) {
    wide += c;
    wide += '\0';
  }
  return content.find(text) != std::string::npos || content.find(wide) != std::string::npos;
}

TEST_P(EncryptedSample, TableAndRowsWrittenToACopyAreEncryptedAndReadBack) {
  const auto& sample = GetParam();
  testing::TempFolder folder;
  // The sample is copied so that writing never changes the shared file.
  std::string path = folder.Copy(sample.path);
  OpenOptions options;
  options.password = sample.password;
  // The temporary database is destroyed at the end of this statement, before the copy is opened
  // for writing.
  std::size_t rows_before = ReadEverything(*OpenWith(path, sample.password));
  std::vector<std::string> added;
  {
    // The block scope destroys the writer after Commit, before the file is inspected and reopened.
    auto database = Database::OpenForWriting(path, options);
    database->CreateTable(AddedTable());
    // Enough rows to need new data pages.
    for (int i = 0; i < 400; ++i) {
      added.push_back("secret customer " + std::to_string(i));
      // A default Value goes in the AutoNumber Id column, so the engine chooses the number.
      database->InsertRow("Added", std::vector<Value>{Value{}, Text(added.back())});
    }
    database->Commit();
  }
  // Checks the last inserted row, which lies on the newest data page.
  EXPECT_FALSE(AppearsInPlainText(path, "secret customer 399"));
  auto reopened = OpenWith(path, sample.password);
  EXPECT_EQ(ColumnTexts(*reopened, "Added", "Name"), added);
  EXPECT_GT(ReadEverything(*reopened), rows_before + added.size());
  EXPECT_EQ(ErrorOf([&] { OpenWith(path, sample.password + "x"); }), "Not a valid password.");
  // The mdb-reader comparison is skipped for SHA-1 password encryptors, for the reason given in
  // ReadsAsMdbReaderDoes.
  if (DecodeEncryptionInfo(reopened->Header().encryption_info).password.cipher.hash !=
      crypto::HashAlgorithm::kSha1) {
    testing::ExpectAgreesWithMdbReader(path, sample.password);
  }
}

TEST(NewEncryptedDatabase, TakesTablesAndRowsAndOpensOnlyWithItsPassword) {
  testing::TempFolder folder;
  const std::string path = folder.Path() + "/new.accdb";
  const std::string password = "Geheim \u00df 1";
  CreateDatabaseFile(path, {FileFormat::kAce12, password});

  auto file = OpenDiskFile(path, false);
  DatabaseHeader header = Database::ReadHeader(*file);
  EXPECT_EQ(header.format, FileFormat::kAce14);
  EXPECT_TRUE(header.Encrypted());
  // The header's own password field stays empty, and the agile description carries the password
  // check.
  EXPECT_TRUE(header.password.empty());
  AgileEncryptionInfo info = DecodeEncryptionInfo(header.encryption_info);
  EXPECT_EQ(info.key_data.key_bits, 256u);
  EXPECT_EQ(info.key_data.hash, crypto::HashAlgorithm::kSha512);
  EXPECT_EQ(info.password.cipher.hash, crypto::HashAlgorithm::kSha512);
  EXPECT_EQ(info.password.spin_count, 100000u);
  EXPECT_EQ(info.key_data.salt.size(), 16u);
  EXPECT_NE(info.key_data.salt, info.password.cipher.salt);
  // The read handle is closed before the file is opened for writing.
  file.reset();

  std::vector<std::string> added;
  {
    OpenOptions options;
    options.password = password;
    auto database = Database::OpenForWriting(path, options);
    database->CreateTable(AddedTable());
    for (int i = 0; i < 300; ++i) {
      added.push_back("secret customer " + std::to_string(i));
      database->InsertRow("Added", std::vector<Value>{Value{}, Text(added.back())});
    }
    database->Commit();
  }
  // Nothing past the header page is readable without the key, the catalog included.
  EXPECT_FALSE(AppearsInPlainText(path, "secret customer 299"));
  EXPECT_FALSE(AppearsInPlainText(path, "MSysObjects"));
  auto reopened = OpenWith(path, password);
  EXPECT_EQ(reopened->UserTableNames(), std::vector<std::string>{"Added"});
  EXPECT_EQ(ColumnTexts(*reopened, "Added", "Name"), added);
  EXPECT_NO_THROW(ReadEverything(*reopened));
  // Wrong passwords: the empty one, one missing its final " 1", and one with a lower-case first
  // letter.
  for (const std::string& wrong :
       {std::string(), std::string("Geheim \u00df"), std::string("geheim \u00df 1")})
    EXPECT_EQ(ErrorOf([&] { OpenWith(path, wrong); }), "Not a valid password.") << wrong;
  testing::ExpectAgreesWithMdbReader(path, password);
}

// Two files are created with the same password. They must still differ in database key, both salts
// and the wrapped key value, so no value is fixed or derived only from the password.
TEST(NewEncryptedDatabase, EachFileGetsItsOwnKeyAndSalts) {
  testing::TempFolder folder;
  DatabaseHeader headers[2];
  for (int i = 0; i < 2; ++i) {
    std::string path = folder.Path() + "/same" + std::to_string(i) + ".accdb";
    CreateDatabaseFile(path, {FileFormat::kAce12, "same"});
    headers[i] = Database::ReadHeader(*OpenDiskFile(path, false));
  }
  EXPECT_NE(headers[0].database_key, headers[1].database_key);
  AgileEncryptionInfo first = DecodeEncryptionInfo(headers[0].encryption_info);
  AgileEncryptionInfo second = DecodeEncryptionInfo(headers[1].encryption_info);
  EXPECT_NE(first.key_data.salt, second.key_data.salt);
  EXPECT_NE(first.password.cipher.salt, second.password.cipher.salt);
  EXPECT_NE(first.password.encrypted_key_value, second.password.encrypted_key_value);
}

// gtest parameter names may hold only letters, digits and underscores, so every other character
// becomes '_'. For example, "a-b.accdb" becomes "a_b_accdb". The cast to unsigned char keeps
// isalnum defined for bytes above 127.
std::string SampleName(const ::testing::TestParamInfo<testing::SampleFile>& info) {
  std::string name;
  for (char c : info.param.name)
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(SharedSamples, EncryptedSample,
                         ::testing::ValuesIn(testing::EncryptedSampleFiles()), SampleName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EncryptedSample);

}  // namespace
}  // namespace vellutab::accessdb
