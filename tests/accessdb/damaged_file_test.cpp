// Damaged files end in vellutab::Error, never in a crash, a hang or another exception. Run these
// under the sanitizer build to catch reads that the bounds checks miss.

#include <fstream>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "accessdb/storage/database.h"
#include "accessdb/storage/new_database.h"
#include "accessdb/tools/read_check.h"
#include "platform/error.h"
#include "platform/files.h"
#include "sample_files.h"

namespace vellutab::accessdb {
namespace {

std::vector<std::uint8_t> Load(const std::string& path) {
  std::string bytes = files::ReadWholeFile(path);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Opens and reads all of `bytes`; true when that worked, false when it ended in Error.
bool ReadsCleanly(std::vector<std::uint8_t> bytes, const std::string& password) {
  try {
    OpenOptions options;
    options.password = password;
    options.cache_pages = 64;
    auto database = Database::Open(std::make_unique<MemoryFile>(std::move(bytes)), options);
    ReadEverything(*database);
    return true;
  } catch (const Error&) {
    return false;
  }
}

TEST(DamagedFiles, ByteFlipsEndInAnErrorOrAReadableFile) {
  auto samples = testing::SampleFiles();
  if (samples.empty()) GTEST_SKIP() << "no samples";
  std::mt19937 random(20240613);
  for (const auto& file : samples) {
    if (file.name == "testV2003.mdb") continue;  // 3 MB of mostly empty pages: slow, adds nothing
    SCOPED_TRACE(file.name);
    const std::vector<std::uint8_t> original = Load(file.path);
    ASSERT_TRUE(ReadsCleanly(original, file.password));
    // Pages grouped by type, so table definitions and index pages get as many hits as the far
    // more numerous data pages (encoded files hide their types; they fall into one group).
    std::map<std::uint8_t, std::vector<std::size_t>> pages_by_type;
    for (std::size_t page = 1; page < original.size() / 4096; ++page) {
      pages_by_type[original[page * 4096]].push_back(page);
    }
    std::vector<std::vector<std::size_t>> groups;
    for (auto& [type, pages] : pages_by_type)
      groups.push_back(pages);
    for (int round = 0; round < 150; ++round) {
      std::vector<std::uint8_t> damaged = original;
      const auto& group = groups[random() % groups.size()];
      std::size_t page = group[random() % group.size()];
      int flips = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < flips; ++i) {
        // Mostly the structured start of a page: headers, slot tables, TDEF headers.
        std::size_t within = random() % 3 == 0 ? random() % 4096 : random() % 96;
        damaged[page * 4096 + within] ^= static_cast<std::uint8_t>(1 + random() % 255);
      }
      SCOPED_TRACE(::testing::Message() << "round " << round << " page " << page);
      ReadsCleanly(std::move(damaged), file.password);  // must return, whatever the answer
    }
  }
}

TEST(DamagedFiles, AFailingReadAnywhereEndsInAnError) {
  auto samples = testing::SampleFiles();
  auto found = std::find_if(samples.begin(), samples.end(),
                            [](const auto& f) { return f.name == "queryTestV2003.mdb"; });
  if (found == samples.end()) GTEST_SKIP() << "sample absent";
  const std::vector<std::uint8_t> original = Load(found->path);
  for (std::uint64_t failing = 1;; ++failing) {
    auto file = std::make_unique<FaultInjectingFile>(std::make_unique<MemoryFile>(original));
    file->FailReadNumber(failing);
    file->LimitReads(1000);  // short reads on top
    try {
      OpenOptions options;
      options.cache_pages = 16;
      auto database = Database::Open(std::move(file), options);
      ReadEverything(*database);
      break;  // the failing read lies beyond the last read: every earlier one was covered
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), "Injected read failure") << "read " << failing;
    }
  }
}

TEST(DamagedFiles, TruncatedAndBrokenStructuresGiveTheDamagedMessage) {
  auto samples = testing::SampleFiles();
  auto found = std::find_if(samples.begin(), samples.end(),
                            [](const auto& f) { return f.name == "indexTestV2003.mdb"; });
  if (found == samples.end()) GTEST_SKIP() << "sample absent";
  const std::vector<std::uint8_t> original = Load(found->path);
  struct Case {
    const char* label;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  const Case cases[] = {
      {"truncated after the catalog definition", [](auto& b) { b.resize(4096 * 3); }},
      {"catalog definition page has the wrong type", [](auto& b) { b[2 * 4096] = 0x01; }},
      {"catalog column count far too large",
       [](auto& b) { b[2 * 4096 + 45] = 0xFF, b[2 * 4096 + 46] = 0x7F; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::uint8_t> damaged = original;
    c.damage(damaged);
    try {
      auto database = Database::Open(std::make_unique<MemoryFile>(damaged));
      ReadEverything(*database);
      ADD_FAILURE() << "read without complaint";
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find("The Access file is damaged"), std::string::npos)
          << error.what();
    }
  }
}

// A database of ours with 3,001 rows whose memo values live on long-value pages; returns its path
// and the page of the last row.
std::pair<std::string, PageNumber> MemoTable(const testing::TempFolder& folder) {
  const std::string path = folder.Path() + "/memo.mdb";
  CreateDatabaseFile(path, {FileFormat::kJet4, ""});
  auto database = Database::OpenForWriting(path);
  database->CreateTable({"Notes", {{"Id", ColumnType::kLong}, {"Note", ColumnType::kMemo}}, {}});
  RowPointer last;
  for (int i = 0; i < 3001; ++i) {
    Value id;
    id.kind = ValueKind::kInteger;
    id.integer = i;
    Value note;
    note.kind = ValueKind::kText;
    note.bytes = std::string(200, static_cast<char>('a' + i % 26)) + std::to_string(i);
    last = database->InsertRow("Notes", std::vector<Value>{id, note});
  }
  database->Commit();
  return {path, last.page};
}

// Writes into a damaged copy stop at the damage with the damaged-file error and leave every byte
// as it was: a file cut inside a page (new pages would take the cut one's place, under rows that
// still point into it) and a data page of the table zeroed.
TEST(DamagedFiles, WritesIntoACutOrZeroedCopyFailAsDamagedAndChangeNothing) {
  testing::TempFolder folder;
  const auto [path, last_row_page] = MemoTable(folder);
  const std::string original = files::ReadWholeFile(path);
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string cut = original.substr(0, original.size() - 4096 / 2);
  std::string zeroed = original;
  std::fill_n(zeroed.begin() + static_cast<std::ptrdiff_t>(last_row_page) * 4096, 4096, '\0');
  std::ofstream(path + "-cut", std::ios::binary) << cut;
  for (const Case& c : {Case{"cut", cut}, Case{"zeroed", zeroed}}) {
    SCOPED_TRACE(c.what);
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes; }
    try {
      auto database = Database::OpenForWriting(path);
      Value id;
      id.kind = ValueKind::kInteger;
      id.integer = 5000;
      Value note;
      note.kind = ValueKind::kText;
      note.bytes = std::string(300, 'z');
      database->InsertRow("Notes", std::vector<Value>{id, note});
      database->Commit();
      ADD_FAILURE() << "the insert went through";
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find("damaged"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(files::ReadWholeFile(path) == c.bytes);
  }
  // The check reads a cut file as damaged too (a zeroed page holds no rows to read).
  auto reader = Database::Open(path + "-cut");
  EXPECT_THROW(ReadEverything(*reader), Error);
}

}  // namespace
}  // namespace vellutab::accessdb
