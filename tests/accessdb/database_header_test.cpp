/*
 * Builds page 0 images from plain field values and checks what DecodeDatabaseHeader and
 * Database::Open make of them. Integers are written little-endian, the password as UTF-16LE XORed
 * with bytes of the creation date, and the masked span is then XORed with HeaderMask. The tests
 * cover field decoding, refusing other formats with exact messages, password checks on open, the
 * password slot of new and rewritten files, and a file too short to open. Some tests also read
 * sample files and create temporary databases.
 */
#include "accessdb/storage/database_header.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "accessdb/storage/database.h"
#include "accessdb/storage/new_database.h"
#include "platform/error.h"
#include "platform/files.h"
#include "sample_files.h"

namespace vellutab::accessdb {
namespace {

// A page 0 built from plain field values, masked the way Jet stores it.
struct HeaderFields {
  // The defaults decode as a Jet 4 header without a password, which the test at 661 relies on.
  const char* name = "Standard Jet DB";
  std::uint8_t version = 1;
  std::uint16_t code_page = 1252;
  std::uint32_t database_key = 0;
  std::u16string password;
  double created = 38000.75;
};

// Zero-filled page; each field is written at its offset, then the whole masked span is XORed last.
std::vector<std::uint8_t> MakePage0(const HeaderFields& fields) {
  std::vector<std::uint8_t> page(kHeaderPageSize, 0);
  std::memcpy(page.data() + kFormatNameOffset, fields.name, kFormatNameSize);
  page[kVersionOffset] = fields.version;
  // Little-endian: 1252 is 0x04E4, giving 0xE4 and then 0x04.
  auto put16 = [&](std::size_t at, std::uint16_t v) {
    page[at] = static_cast<std::uint8_t>(v);
    page[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  put16(kCodePageOffset, fields.code_page);
  for (int i = 0; i < 4; ++i) {
    page[kDatabaseKeyOffset + i] = static_cast<std::uint8_t>(fields.database_key >> (8 * i));
  }
  // Fixed at 1033, the value the decode test expects back.
  put16(kSortOrderOffset, 1033);
  std::memcpy(page.data() + kCreationDateOffset, &fields.created, 8);
  // The creation date truncated to int32: 38000.75 gives 38000, that is 0x00009470, whose bytes
  // 0x70, 0x94, 0x00, 0x00 are reused in turn.
  auto date_bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(fields.created));
  // Slot byte i takes byte i%2 of code unit i/2, or 0 past the end, and XORs it with date byte
  // i%4; for u"Geheim", 'G' (0x47) at i=0 becomes 0x37. Units beyond kPasswordSize/2 are dropped.
  for (std::size_t i = 0; i < kPasswordSize; ++i) {
    std::uint8_t plain = 0;
    if (i / 2 < fields.password.size()) {
      plain = static_cast<std::uint8_t>(fields.password[i / 2] >> (8 * (i % 2)));
    }
    page[kPasswordOffset + i] = plain ^ static_cast<std::uint8_t>(date_bits >> (8 * (i % 4)));
  }
  // XOR is its own inverse, so applying the same mask again gives back the plain bytes.
  auto mask = HeaderMask();
  for (std::size_t i = 0; i < kMaskedSize; ++i)
    page[kMaskedOffset + i] ^= mask[i];
  return page;
}

// Only the first eight bytes of the mask are pinned.
TEST(DatabaseHeader, MaskIsTheKnownKeyStream) {
  const std::uint8_t start[] = {0xB5, 0x6F, 0x03, 0x62, 0x61, 0x08, 0xC2, 0x55};
  auto mask = HeaderMask();
  EXPECT_TRUE(std::equal(std::begin(start), std::end(start), mask.begin()));
}

TEST(DatabaseHeader, DecodesMaskedFieldsAndPassword) {
  HeaderFields fields;
  fields.password = u"s\u00e9cret\u4e2d";
  fields.code_page = 1250;
  DatabaseHeader header = DecodeDatabaseHeader(MakePage0(fields));
  EXPECT_EQ(header.format, FileFormat::kJet4);
  EXPECT_FALSE(header.is_ace);
  EXPECT_EQ(header.code_page, 1250);
  EXPECT_EQ(header.sort_order, 1033);
  EXPECT_DOUBLE_EQ(header.creation_date, 38000.75);
  // The literal is split because a hex escape is greedy: "\xA9cret" would take the 'c' as another
  // hex digit. é comes back as two UTF-8 bytes and U+4E2D as three.
  EXPECT_EQ(header.password,
            "s\xC3\xA9"
            "cret\xE4\xB8\xAD");
  EXPECT_FALSE(header.PagesEncoded());
}

// Each case changes one field from the valid defaults and expects its exact error message.
TEST(DatabaseHeader, RejectsWhatIsNotAJet4OrAceHeader) {
  struct Case {
    const char* label;
    HeaderFields fields;
    const char* message;
  };
  HeaderFields money;
  money.name = "MSISAM Database";
  HeaderFields jet3;
  jet3.version = 0;
  HeaderFields future;
  future.version = 9;
  const Case cases[] = {
      {"MS Money", money, "The file is not an Access database."},
      {"Jet 3", jet3, "Access 97 (Jet 3) databases are not supported."},
      {"unknown version", future, "The Access database version 9 is not supported."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      DecodeDatabaseHeader(MakePage0(c.fields));
      ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

// The file in memory is this single page, so the cases that open succeed from page 0 alone.
std::unique_ptr<Database> OpenPage0(const HeaderFields& fields, const std::string& password) {
  OpenOptions options;
  options.password = password;
  return Database::Open(std::make_unique<MemoryFile>(MakePage0(fields)), options);
}

TEST(DatabaseHeader, OpensOnlyWithTheRightPasswordAndRefusesABareEncryptionKey) {
  HeaderFields protected_mdb;
  protected_mdb.password = u"Geheim";
  HeaderFields encrypted_accdb;
  encrypted_accdb.name = "Standard ACE DB";
  encrypted_accdb.version = 3;
  // With only page 0 present, no encryption description exists, so opening fails with that message
  // even though a password is given.
  encrypted_accdb.database_key = 0x12345678;
  struct Case {
    const char* label;
    HeaderFields fields;
    std::string password;
    const char* error;  // null: opens
  };
  const Case cases[] = {
      {"right password", protected_mdb, "Geheim", nullptr},
      {"wrong case", protected_mdb, "geheim", "Not a valid password."},
      {"no password given", protected_mdb, "", "Not a valid password."},
      {"password on an open file is ignored", HeaderFields{}, "anything", nullptr},
      {"encrypted accdb without its description", encrypted_accdb, "x",
       "The database's encryption cannot be opened: its description is missing or cut short."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.error == nullptr) {
      // The returned database is destroyed at once; only the absence of an exception matters.
      EXPECT_NO_THROW(OpenPage0(c.fields, c.password));
      continue;
    }
    try {
      OpenPage0(c.fields, c.password);
      ADD_FAILURE() << "opened";
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
}

// The password slot as a reader finds it: page 0 straight from the file, unmasked by the decoder.
std::string StoredPassword(const std::string& path) {
  std::string bytes = files::ReadWholeFile(path);
  return DecodeDatabaseHeader(std::vector<std::uint8_t>(bytes.begin(), bytes.end())).password;
}

TEST(DatabaseHeader, PasswordSlotOfNewFilesAndWrittenSampleCopiesUnmasksToTheirPassword) {
  testing::TempFolder folder;
  struct Case {
    std::string label;
    std::string path;
    std::string password;
  };
  std::vector<Case> cases;
  for (const auto& [name, password] : {std::pair<std::string, std::string>{"new.mdb", ""},
                                       {"new-pw.mdb", "Ärger 2"},
                                       {"new.accdb", ""}}) {
    std::string path = folder.Path() + "/" + name;
    // The format comes from the path, so the two .mdb names and the .accdb name get different
    // formats.
    CreateDatabaseFile(path, {FormatForPath(path), password});
    cases.push_back({name, path, password});
  }
  // A copy of every real file, written to, keeps the slot Access left.
  for (const auto& sample : testing::SampleFiles()) {
    std::string path = folder.Copy(sample.path);
    OpenOptions options;
    options.password = sample.password;
    // Each sample copy is opened for writing with its own password and gets a table and a commit,
    // so the header has passed through a write before its slot is read.
    auto database = Database::OpenForWriting(path, options);
    database->CreateTable({"Added", {{"Id", ColumnType::kLong}}, {}});
    database->Commit();
    cases.push_back({sample.name, path, sample.password});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A file without a password must unmask to an empty string.
    EXPECT_EQ(StoredPassword(c.path), c.password);
  }
}

TEST(DatabaseHeader, ShortFileIsNotAnAccessDatabase) {
  std::vector<std::uint8_t> bytes = MakePage0({});
  // Cut to 1000 bytes; opening must end in Error rather than a crash.
  bytes.resize(1000);
  EXPECT_THROW(Database::Open(std::make_unique<MemoryFile>(bytes)), Error);
}

}  // namespace
}  // namespace vellutab::accessdb
