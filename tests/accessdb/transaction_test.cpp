#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "accessdb/storage/commit_worker.h"
#include "accessdb/storage/database.h"
#include "accessdb/storage/journal.h"
#include "accessdb/storage/page_cache.h"
#include "accessdb/storage/random_access_file.h"
#include "accessdb/tools/read_check.h"
#include "platform/error.h"
#include "sample_files.h"
#include "support/error_of.h"
#include "support/temp_dir.h"

namespace vellutab::accessdb {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::uint32_t kDatabaseKey = 0x6B39DAC7;

std::vector<std::uint8_t> NumberedPages(int count) {
  std::vector<std::uint8_t> bytes(kPage * count);
  for (int page = 0; page < count; ++page) {
    std::fill_n(bytes.begin() + page * kPage, kPage, static_cast<std::uint8_t>(page + 1));
  }
  return bytes;
}

// The change every test commits over four numbered pages: two pages rewritten, two appended.
void MakeChanges(PageCache& cache) {
  cache.Modify(1).bytes.assign(kPage, 0xA1);
  cache.Modify(3).bytes[100] = 0xA3;
  cache.Append().bytes.assign(kPage, 0xB4);
  cache.Append().bytes.assign(kPage, 0xB5);
}

std::vector<std::uint8_t> ChangedPages() {
  auto bytes = NumberedPages(6);
  std::fill_n(bytes.begin() + kPage, kPage, 0xA1);
  bytes[3 * kPage + 100] = 0xA3;
  std::fill_n(bytes.begin() + 4 * kPage, kPage, 0xB4);
  std::fill_n(bytes.begin() + 5 * kPage, kPage, 0xB5);
  return bytes;
}

// A file that dies for good at its n-th write or flush: the write is cut in half and nothing
// after it reaches the file, as when the process is killed mid-commit.
class DyingFile : public RandomAccessFile {
 public:
  DyingFile(RandomAccessFile& inner, int die_at) : inner_(inner), die_at_(die_at) {}
  std::uint64_t Size() const override { return inner_.Size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    Check();
    return inner_.ReadAt(offset, out);
  }
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    Check();
    if (++operations_ == die_at_) {
      inner_.WriteAt(offset, data.first(data.size() / 2));
      dead_ = true;
      Check();
    }
    inner_.WriteAt(offset, data);
  }
  void Flush() override {
    Check();
    if (++operations_ == die_at_) dead_ = true;
    Check();
  }
  void Truncate(std::uint64_t size) override {
    Check();
    inner_.Truncate(size);
  }

 private:
  void Check() const {
    if (dead_) throw Error("Process killed");
  }
  RandomAccessFile& inner_;
  int die_at_;
  int operations_ = 0;
  bool dead_ = false;
};

// Writes a commit handed to it only when the cache waits for it: a worker slower than every
// caller, so that each test sees the latest possible order of the writes.
class DeferredWorker : public CommitWorker {
 public:
  void Start(std::function<void()> work) override { work_ = std::move(work); }
  void Wait() override {
    if (work_) std::exchange(work_, nullptr)();
  }

 private:
  std::function<void()> work_;
};

TEST(Transaction, CommitWritesDirtyPagesAndRollbackForgetsThem) {
  MemoryFile file(NumberedPages(4));
  MemoryJournal journal;
  PageCache cache(file, kPage);
  PageRef before = cache.Get(1);
  MakeChanges(cache);
  EXPECT_EQ(cache.PageCount(), 6u);
  EXPECT_EQ(cache.Get(1)->bytes[0], 0xA1);
  EXPECT_EQ(before->bytes[0], 2);  // a reader's clean copy is not changed under it
  EXPECT_EQ(file.Content(), NumberedPages(4));

  cache.Rollback();
  EXPECT_EQ(cache.PageCount(), 4u);
  EXPECT_EQ(cache.Get(1)->bytes[0], 2);

  MakeChanges(cache);
  cache.Commit(journal);
  EXPECT_EQ(file.Content(), ChangedPages());
  EXPECT_FALSE(journal.Exists());
  EXPECT_FALSE(cache.HasChanges());
  EXPECT_EQ(cache.Get(5)->bytes[0], 0xB5);
}

// A statement that changes dirty and clean pages and appends one is undone on its own; the
// transaction's earlier changes stay.
TEST(Transaction, StatementRollbackUndoesOnlyTheStatement) {
  MemoryFile file(NumberedPages(4));
  MemoryJournal journal;
  PageCache cache(file, kPage);
  MakeChanges(cache);
  cache.BeginStatement();
  cache.Modify(1).bytes.assign(kPage, 0xEE);  // dirty before
  cache.Modify(2).bytes.assign(kPage, 0xEE);  // clean before
  cache.Append().bytes.assign(kPage, 0xEE);
  EXPECT_EQ(cache.PageCount(), 7u);
  cache.RollbackStatement();
  EXPECT_EQ(cache.PageCount(), 6u);
  cache.BeginStatement();
  cache.Modify(3).bytes[200] = 0xA4;  // kept: this statement ends normally
  cache.EndStatement();
  cache.Commit(journal);
  auto expected = ChangedPages();
  expected[3 * kPage + 200] = 0xA4;
  EXPECT_EQ(file.Content(), expected);
}

// Every I/O step of a commit failing once: the error reaches the caller, the file is as before
// and no journal is left. A commit written in the background reports its failure to the next
// commit or rollback, which also forgets what was changed after it.
TEST(Transaction, FailedCommitLeavesTheFileAsItWas) {
  struct Case {
    const char* what;
    bool in_journal;
    bool flush;
    int number;
  };
  const Case cases[] = {
      {"journal write", true, false, 1},
      {"journal flush", true, true, 1},
      {"first page write", false, false, 1},
      {"last page write (pages 3 to 5 in one)", false, false, 2},
      {"file flush", false, true, 1},
  };
  enum class Reported { kByTheCommit, kByTheNextCommit, kByARollback };
  for (const auto& c : cases) {
    for (const Reported reported :
         {Reported::kByTheCommit, Reported::kByTheNextCommit, Reported::kByARollback}) {
      SCOPED_TRACE(std::string(c.what) + ", reported " +
                   (reported == Reported::kByTheCommit       ? "by the commit"
                    : reported == Reported::kByTheNextCommit ? "by the next commit"
                                                             : "by a rollback"));
      MemoryFile memory(NumberedPages(4));
      FaultInjectingFile file(std::make_unique<BorrowedFile>(memory));

      class FaultyJournal : public MemoryJournal {
       public:
        explicit FaultyJournal(const Case& c) : case_(c) {}
        std::unique_ptr<RandomAccessFile> Create() override {
          auto faulty = std::make_unique<FaultInjectingFile>(MemoryJournal::Create());
          if (case_.in_journal) {
            (case_.flush ? faulty->FailFlushNumber(1) : faulty->FailWriteNumber(1));
          }
          return faulty;
        }

       private:
        const Case& case_;
      } journal(c);

      if (!c.in_journal) (c.flush ? file.FailFlushNumber(1) : file.FailWriteNumber(c.number));
      PageCache cache(file, kPage);
      MakeChanges(cache);
      if (reported == Reported::kByTheCommit) {
        EXPECT_THROW(cache.Commit(journal), Error);
      } else {
        cache.WriteInBackground(std::make_unique<DeferredWorker>());
        cache.Commit(journal, PageCache::Durability::kWithNextCommit);
        EXPECT_EQ(cache.Get(1)->bytes[0], 0xA1);
        cache.Modify(2).bytes.assign(kPage, 0xEE);
        if (reported == Reported::kByTheNextCommit) {
          EXPECT_THROW(cache.Commit(journal), Error);
        } else {
          EXPECT_THROW(cache.Rollback(), Error);
        }
      }
      EXPECT_EQ(memory.Content(), NumberedPages(4));
      EXPECT_FALSE(journal.Exists());
      EXPECT_FALSE(cache.HasChanges());
      EXPECT_EQ(cache.PageCount(), 4u);
      EXPECT_EQ(cache.Get(1)->bytes[0], 2);
      EXPECT_EQ(cache.Get(2)->bytes[0], 3);
    }
  }
}

// While a commit is being written the cache answers for the file: the commit's pages, even once
// they have left a one-page cache, and its length; the next commit goes on from there.
TEST(Transaction, CommitBeingWrittenIsWhatTheCacheReads) {
  MemoryFile file(NumberedPages(4));
  MemoryJournal journal;
  PageCache cache(file, kPage, 1);
  cache.WriteInBackground(std::make_unique<DeferredWorker>());
  MakeChanges(cache);
  cache.Commit(journal, PageCache::Durability::kWithNextCommit);
  EXPECT_EQ(file.Content(), NumberedPages(4));  // nothing written yet
  const auto changed = ChangedPages();
  for (PageNumber page = 0; page < 6; ++page) {
    SCOPED_TRACE(page);
    EXPECT_TRUE(std::equal(changed.begin() + page * kPage, changed.begin() + (page + 1) * kPage,
                           cache.Get(page)->bytes.begin()));
  }
  EXPECT_EQ(cache.PageCount(), 6u);
  cache.Append().bytes.assign(kPage, 0xB6);
  cache.Modify(4).bytes[0] = 0xC4;
  cache.Commit(journal);
  auto expected = NumberedPages(7);
  std::copy(changed.begin(), changed.end(), expected.begin());
  std::fill_n(expected.begin() + 6 * kPage, kPage, 0xB6);
  expected[4 * kPage] = 0xC4;
  EXPECT_EQ(file.Content(), expected);
  EXPECT_FALSE(journal.Exists());
}

// `pages` as a page-encoded file stores them (every page but the first encoded), or unchanged.
std::vector<std::uint8_t> Stored(std::vector<std::uint8_t> pages, bool encoded) {
  if (!encoded) return pages;
  const Jet4PageEncoding encoding(kDatabaseKey);
  for (std::size_t at = kPage; at < pages.size(); at += kPage) {
    encoding.Encode(static_cast<PageNumber>(at / kPage), std::span(pages).subspan(at, kPage));
  }
  return pages;
}

// A commit cut off at every possible moment, in a plain and a page-encoded file: whatever the
// file and the journal hold then, the next opener finds either the old content or the new one,
// never a mix.
TEST(Transaction, CrashAtAnyPointRecoversToOldOrNewContent) {
  for (const bool encoded : {false, true}) {
    SCOPED_TRACE(encoded ? "encoded" : "plain");
    bool saw_old = false;
    bool saw_new = false;
    for (int die_at = 1; die_at <= 12; ++die_at) {
      SCOPED_TRACE(die_at);
      MemoryFile memory(Stored(NumberedPages(4), encoded));
      MemoryJournal journal;
      {
        DyingFile file(memory, die_at);
        PageCache cache(file, kPage);
        if (encoded) cache.SetTransform(std::make_unique<Jet4PageEncoding>(kDatabaseKey));
        MakeChanges(cache);
        try {
          cache.Commit(journal);
        } catch (const Error&) {
        }
      }
      RecoverFromJournal(journal, memory);
      EXPECT_FALSE(journal.Exists());
      if (memory.Content() == Stored(NumberedPages(4), encoded)) {
        saw_old = true;
      } else {
        EXPECT_EQ(memory.Content(), Stored(ChangedPages(), encoded));
        saw_new = true;
      }
    }
    EXPECT_TRUE(saw_old);
    EXPECT_TRUE(saw_new);
  }
}

// The power supply of a test: it fails at the n-th write, flush or removal of any file using it,
// and every operation after that fails too.
struct Power {
  int fail_at = 0;
  int operations = 0;
  void Use() {
    if (++operations >= fail_at && fail_at > 0) throw Error("Power failed");
  }
};

// A file as a disk holds it: what the program sees, and what survives a power failure: the
// content at its last flush plus any of the writes made since, which the disk may or may not
// have stored by then.
class PowerLossFile : public RandomAccessFile {
 public:
  PowerLossFile(std::vector<std::uint8_t> content, Power& power)
      : seen_(content), synced_(std::move(content)), power_(power) {}

  std::uint64_t Size() const override { return seen_.Size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    return seen_.ReadAt(offset, out);
  }
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    power_.Use();
    seen_.WriteAt(offset, data);
    unsynced_.push_back({offset, {data.begin(), data.end()}});
  }
  void Flush() override {
    power_.Use();
    synced_ = seen_.Content();
    unsynced_.clear();
  }
  void Truncate(std::uint64_t size) override {
    power_.Use();
    seen_.Truncate(size);
    unsynced_.push_back({size, {}, true});
  }

  std::size_t UnsyncedCount() const { return unsynced_.size(); }
  // The content after the power failed, the unsynced changes stored where `stored(i)` says so.
  std::vector<std::uint8_t> AfterPowerLoss(const std::function<bool(std::size_t)>& stored) const {
    MemoryFile disk(synced_);
    for (std::size_t i = 0; i < unsynced_.size(); ++i) {
      if (!stored(i)) continue;
      const Change& change = unsynced_[i];
      if (change.truncate) {
        disk.Truncate(change.offset);
      } else {
        disk.WriteAt(change.offset, change.bytes);
      }
    }
    return disk.Content();
  }

 private:
  struct Change {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;
    bool truncate = false;
  };
  MemoryFile seen_;
  std::vector<std::uint8_t> synced_;
  std::vector<Change> unsynced_;
  Power& power_;
};

// A journal kept in one file that later journals overwrite, retired by zeroing its magic, as the
// disk journal does; removing it is durable at once.
class InPlaceJournal : public JournalLocation {
 public:
  InPlaceJournal(PowerLossFile& file, Power& power) : file_(file), power_(power) {}
  std::unique_ptr<RandomAccessFile> OpenExisting() override {
    return exists_ ? std::make_unique<BorrowedFile>(file_) : nullptr;
  }
  std::unique_ptr<RandomAccessFile> Create() override {
    exists_ = true;
    return std::make_unique<BorrowedFile>(file_);
  }
  void MakeDurable() override {}
  void Remove() override {
    power_.Use();
    exists_ = false;
  }
  void Retire(bool durable) override {
    file_.WriteAt(0, std::vector<std::uint8_t>(8, 0));
    if (durable) file_.Flush();
  }
  void SettleRetirement() override { file_.Flush(); }
  bool Exists() const { return exists_; }

 private:
  PowerLossFile& file_;
  Power& power_;
  bool exists_ = false;
};

// Three commits of a load, the first two made durable by the next one, written before they
// return or in the background: a power failure at any moment, with any of the unsynced writes
// stored, leaves a file that recovers to the content after some commit, never a mix; it loses at
// most the last commit before the failure, none once the last commit returned. A killed process
// (every write stored) loses nothing of commits written before they returned.
TEST(Transaction, PowerFailureAtAnyPointKeepsAWholeFileAndLosesAtMostOneGroup) {
  using Durability = PageCache::Durability;
  const std::vector<std::function<void(PageCache&)>> groups = {
      MakeChanges,
      [](PageCache& cache) {
        cache.Modify(2).bytes.assign(kPage, 0xC2);
        cache.Modify(4).bytes[9] = 0xC4;
        cache.Append().bytes.assign(kPage, 0xC6);
      },
      [](PageCache& cache) { cache.Modify(1).bytes.assign(kPage, 0xD1); },
  };
  const Durability durabilities[] = {Durability::kWithNextCommit, Durability::kWithNextCommit,
                                     Durability::kNow};
  std::vector<std::vector<std::uint8_t>> states = {NumberedPages(4)};
  {
    MemoryFile file(NumberedPages(4));
    MemoryJournal journal;
    PageCache cache(file, kPage);
    for (const auto& group : groups) {
      group(cache);
      cache.Commit(journal);
      states.push_back(file.Content());
    }
  }

  for (const bool background : {false, true}) {
    SCOPED_TRACE(background ? "written in the background" : "written before returning");
    bool finished = false;
    for (int fail_at = 1; !finished; ++fail_at) {
      SCOPED_TRACE(fail_at);
      Power power{fail_at};
      PowerLossFile database(NumberedPages(4), power);
      PowerLossFile journal_file({}, power);
      InPlaceJournal journal(journal_file, power);
      std::size_t returned = 0;
      try {
        PageCache cache(database, kPage);
        if (background) cache.WriteInBackground(std::make_unique<DeferredWorker>());
        for (std::size_t i = 0; i < groups.size(); ++i) {
          groups[i](cache);
          cache.Commit(journal, durabilities[i]);
          ++returned;
        }
        finished = true;
      } catch (const Error&) {
      }
      const std::size_t unsynced = database.UnsyncedCount() + journal_file.UnsyncedCount();
      ASSERT_LE(unsynced, 16u);
      for (std::uint32_t mask = 0; mask < (1u << unsynced); ++mask) {
        SCOPED_TRACE(mask);
        const std::size_t in_database = database.UnsyncedCount();
        MemoryFile recovered(
            database.AfterPowerLoss([&](std::size_t i) { return ((mask >> i) & 1) != 0; }));
        MemoryJournal leftover;
        if (journal.Exists()) {
          leftover.Create()->WriteAt(0, journal_file.AfterPowerLoss([&](std::size_t i) {
            return ((mask >> (in_database + i)) & 1) != 0;
          }));
        }
        RecoverFromJournal(leftover, recovered);
        const auto state = std::find(states.begin(), states.end(), recovered.Content());
        ASSERT_NE(state, states.end()) << "a mix of two commits";
        const auto reached = static_cast<std::size_t>(state - states.begin());
        EXPECT_LE(reached, returned + 1);
        const bool durable_now = returned > 0 && durabilities[returned - 1] == Durability::kNow;
        const bool everything_stored = mask + 1 == (1u << unsynced);
        const bool may_lose_one =
            returned > 0 && !durable_now && (background || !everything_stored);
        EXPECT_GE(reached, may_lose_one ? returned - 1 : returned);
      }
    }
  }
}

// The checksum journals of earlier releases carry (version 1): FNV-1a 64 over every byte.
std::uint64_t ByteFnv1a(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const std::uint8_t byte : bytes)
    hash = (hash ^ byte) * 0x100000001B3ull;
  return hash;
}

// A journal that saves page 1 (0xEE) of a file two pages long is rolled back when whole, also in
// the format of earlier releases, and discarded, the file untouched, when cut short or changed
// anywhere: in a word its checksum sums, in its last bytes, in the checksum itself.
TEST(Transaction, JournalIsAppliedOnlyWhenWhole) {
  const std::vector<std::uint8_t> old_page(kPage, 0xEE);
  const std::vector<SavedPage> saved = {{1, old_page}};
  MemoryJournal journal;
  WriteJournal(*journal.Create(), kPage, 2 * kPage, saved);
  const std::vector<std::uint8_t> whole = journal.File().Content();
  const std::size_t length = whole.size();
  std::vector<std::uint8_t> earlier_release = whole;
  earlier_release[7] = 1;
  earlier_release.resize(length - 8);
  const std::uint64_t old_sum = ByteFnv1a(earlier_release);
  for (int i = 0; i < 8; ++i)
    earlier_release.push_back(static_cast<std::uint8_t>(old_sum >> (8 * i)));

  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    bool applied;
  };
  const auto change_at = [](std::size_t at) {
    return [at](std::vector<std::uint8_t>& bytes) { bytes[at] ^= 0x10; };
  };
  const Case cases[] = {
      {"whole", [](std::vector<std::uint8_t>&) {}, true},
      {"written by an earlier release",
       [&](std::vector<std::uint8_t>& bytes) { bytes = earlier_release; }, true},
      {"cut inside the checksum",
       [](std::vector<std::uint8_t>& bytes) { bytes.resize(bytes.size() - 5); }, false},
      {"cut inside the page", [](std::vector<std::uint8_t>& bytes) { bytes.resize(kPage); }, false},
      {"a byte of the page changed", change_at(100), false},
      {"a byte after the last whole block changed", change_at(length - 9), false},
      {"a byte of the checksum changed", change_at(length - 1), false},
      {"an earlier release's journal with a changed byte",
       [&](std::vector<std::uint8_t>& bytes) {
         bytes = earlier_release;
         bytes[100] ^= 0x10;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = whole;
    c.damage(bytes);
    MemoryJournal copy;
    copy.Create()->WriteAt(0, bytes);
    MemoryFile target(NumberedPages(4));
    RecoverFromJournal(copy, target);
    EXPECT_FALSE(copy.Exists());
    if (c.applied) {
      auto expected = NumberedPages(2);
      std::fill_n(expected.begin() + kPage, kPage, 0xEE);
      EXPECT_EQ(target.Content(), expected);
    } else {
      EXPECT_EQ(target.Content(), NumberedPages(4));
    }
  }
}

using testing::SamplePath;
using testing::TempFolder;
using vellutab::testing::ErrorOf;

TEST(Transaction, WriterLocksTheFileAgainstEveryOtherOpener) {
  std::string sample = SamplePath("testV2003.mdb");
  if (sample.empty()) GTEST_SKIP() << "sample files absent";
  TempFolder folder;
  std::string path = folder.Copy(sample);
  {
    auto writer = Database::OpenForWriting(path);
    for (const auto& open : {std::function<void()>([&] { Database::OpenForWriting(path); }),
                             std::function<void()>([&] { Database::Open(path); })}) {
      EXPECT_EQ(ErrorOf(open), "The database file \"" + path + "\" is in use by another program.");
    }
  }
  auto reader = Database::Open(path);
  auto second_reader = Database::Open(path);
  EXPECT_NE(ErrorOf([&] { Database::OpenForWriting(path); }).find("in use"), std::string::npos);
}

// Pages appended and rewritten through a real file, plain and page-encoded, read back after
// reopening; the database stays readable.
TEST(Transaction, CommittedPagesSurviveReopeningPlainAndEncodedFiles) {
  for (const char* name : {"testV2003.mdb", "encoded-rc4.mdb"}) {
    SCOPED_TRACE(name);
    std::string sample = SamplePath(name);
    if (sample.empty()) GTEST_SKIP() << "sample files absent";
    TempFolder folder;
    std::string path = folder.Copy(sample);
    PageNumber first_new = 0;
    {
      auto database = Database::OpenForWriting(path);
      first_new = database->Pages().PageCount();
      database->Pages().Append().bytes.assign(kPage, 0x5A);
      database->Pages().Append().bytes.assign(kPage, 0x00);
      database->Commit();
      database->Pages().Modify(first_new + 1).bytes[7] = 0x77;
      database->Commit();
      database->Pages().Modify(first_new).bytes[0] = 0x11;  // never committed
    }
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    auto database = Database::Open(path);
    ASSERT_EQ(database->Pages().PageCount(), first_new + 2);
    EXPECT_EQ(database->Pages().Get(first_new)->bytes, std::vector<std::uint8_t>(kPage, 0x5A));
    EXPECT_EQ(database->Pages().Get(first_new + 1)->bytes[7], 0x77);
    EXPECT_NO_THROW(ReadEverything(*database));
  }
}

// What a writer killed after its journal but before its last page write leaves behind: page 2
// overwritten and a page appended, with the journal that undoes both.
void LeaveUnfinishedCommit(const std::string& path) {
  auto file = OpenUnlockedDiskFile(path);
  std::vector<std::uint8_t> page2(kPage);
  file->ReadAt(2 * kPage, page2);
  const std::uint64_t length = file->Size();
  std::vector<SavedPage> saved = {{2, page2}};
  WriteJournal(*DiskJournal(path)->Create(), kPage, length, saved);
  file->WriteAt(2 * kPage, std::vector<std::uint8_t>(kPage, 0xFF));
  file->WriteAt(length, std::vector<std::uint8_t>(kPage, 0xFF));
}

// Any open rolls a crashed writer's journal back, a read-only one included, so that programs that
// know nothing of the journal read a whole file afterwards; a reader that cannot (another reader
// holds the file) reads the last committed state through the journal, changing nothing.
TEST(Transaction, EveryOpenRollsALeftoverJournalBackOrReadsThroughIt) {
  std::string sample = SamplePath("testV2003.mdb");
  if (sample.empty()) GTEST_SKIP() << "sample files absent";
  TempFolder folder;
  const std::string path = folder.Copy(sample);
  const std::string original = vellutab::testing::ReadFile(sample);
  for (const bool writable : {false, true}) {
    SCOPED_TRACE(writable ? "writable open" : "read-only open");
    LeaveUnfinishedCommit(path);
    {
      auto database = writable ? Database::OpenForWriting(path) : Database::Open(path);
      EXPECT_FALSE(database->ReadsThroughJournal());
      EXPECT_NO_THROW(ReadEverything(*database));
    }
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    EXPECT_TRUE(vellutab::testing::ReadFile(path) == original);
  }

  LeaveUnfinishedCommit(path);
  const std::string damaged = vellutab::testing::ReadFile(path);
  {
    auto other_reader = OpenDiskFile(path, false);
    auto database = Database::Open(path);
    EXPECT_TRUE(database->ReadsThroughJournal());
    EXPECT_EQ(database->Pages().PageCount(), original.size() / kPage);
    EXPECT_EQ(
        database->Pages().Get(2)->bytes,
        std::vector<std::uint8_t>(original.begin() + 2 * kPage, original.begin() + 3 * kPage));
    EXPECT_NO_THROW(ReadEverything(*database));
  }
  EXPECT_TRUE(vellutab::testing::ReadFile(path) == damaged);
  EXPECT_TRUE(std::filesystem::exists(path + "-journal"));
}

// Between commits the journal stays beside the database with its magic overwritten, so that
// later commits need no folder sync for it; it rolls nothing back, a reader is not refused for
// it, and it goes when the writer closes or, after a crash, when the next writer opens.
TEST(Transaction, RetiredJournalRollsNothingBackAndGoesAway) {
  std::string sample = SamplePath("testV2003.mdb");
  if (sample.empty()) GTEST_SKIP() << "sample files absent";
  TempFolder folder;
  std::string path = folder.Copy(sample);
  const std::string journal_path = path + "-journal";
  std::vector<std::uint8_t> left_by_crash;
  PageNumber first_new = 0;
  {
    auto database = Database::OpenForWriting(path);
    first_new = database->Pages().PageCount();
    for (std::uint8_t fill : {0x5A, 0x6B}) {
      database->Pages().Append().bytes.assign(kPage, fill);
      database->Commit();
      ASSERT_TRUE(std::filesystem::exists(journal_path));
      EXPECT_FALSE(IsLiveJournal(*DiskJournal(path)->OpenExisting()));
    }
    left_by_crash.resize(std::filesystem::file_size(journal_path));
    OpenUnlockedDiskFile(journal_path)->ReadAt(0, left_by_crash);
  }
  EXPECT_FALSE(std::filesystem::exists(journal_path));

  std::ofstream(journal_path, std::ios::binary)
      .write(reinterpret_cast<const char*>(left_by_crash.data()),
             static_cast<std::streamsize>(left_by_crash.size()));
  {
    auto reader = Database::Open(path);
    ASSERT_EQ(reader->Pages().PageCount(), first_new + 2);
    EXPECT_EQ(reader->Pages().Get(first_new + 1)->bytes[0], 0x6B);
  }
  Database::OpenForWriting(path);
  EXPECT_FALSE(std::filesystem::exists(journal_path));
  EXPECT_EQ(std::filesystem::file_size(path), (first_new + 2) * kPage);
}

}  // namespace
}  // namespace vellutab::accessdb
