#pragma once

// The rollback journal written beside a database before a commit changes it. It is this engine's
// own format (no published layout exists); all numbers little-endian.
//
// | offset          | size      | meaning                                              |
// | --------------- | --------- | ---------------------------------------------------- |
// | 0               | 8         | magic "VTJRNL" 0x00 and the version 0x02             |
// | 8               | 4         | page size                                            |
// | 12              | 8         | file length before the commit                        |
// | 20              | 4         | number of saved pages n                              |
// | 24 + i*(4+size) | 4         | page number of saved page i                          |
// | 28 + i*(4+size) | page size | stored bytes of that page before the commit          |
// | 24 + n*(4+size) | 8         | checksum of every byte before it (journal.cpp)       |
//
// Version 1 journals (the checksum FNV-1a 64 over bytes) are still rolled back.
//
// A journal whose checksum does not match was cut short before the database was touched (the
// journal is synced before the first page is written), so it is discarded, not applied. Bytes
// after the checksum (left by a longer earlier journal in the same file) are ignored; a retired
// journal has zeros in place of the magic.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "accessdb/storage/random_access_file.h"

namespace vellutab::accessdb {

// Where the journal of one database lives.
class JournalLocation {
 public:
  virtual ~JournalLocation() = default;
  // The leftover journal, or nullptr when there is none.
  virtual std::unique_ptr<RandomAccessFile> OpenExisting() = 0;
  // A new, empty journal, replacing any old one.
  virtual std::unique_ptr<RandomAccessFile> Create() = 0;
  // Makes the journal's existence durable (its folder entry); called after it is written.
  virtual void MakeDurable() = 0;
  // Deletes the journal.
  virtual void Remove() = 0;
  // Ends the journal of a commit whose pages are all durable, so that it rolls nothing back:
  // removes it, unless the location keeps it for the next one. When `durable`, the commit is
  // complete once this returns. Otherwise the end reaches the disk with the next journal or with
  // SettleRetirement; a power failure before that may still roll this one commit back, and the
  // file stays whole (a killed process loses nothing).
  virtual void Retire(bool /*durable*/) { Remove(); }
  // Makes the end of a journal retired without `durable` durable; nothing when there is none.
  virtual void SettleRetirement() {}
};

// "<database path>-journal" on disk; the folder is synced after creating and removing it. After
// a commit the journal is emptied of meaning in place (its magic overwritten) rather than
// removed, so that the next commit needs no folder sync for it; the location removes it when it
// is destroyed.
std::unique_ptr<JournalLocation> DiskJournal(const std::string& database_path);

// A journal in memory for tests: it survives the database object, as a file on disk would.
class MemoryJournal : public JournalLocation {
 public:
  std::unique_ptr<RandomAccessFile> OpenExisting() override;
  std::unique_ptr<RandomAccessFile> Create() override;
  void MakeDurable() override {}
  void Remove() override { exists_ = false; }

  bool Exists() const { return exists_; }
  MemoryFile& File() { return file_; }

 private:
  MemoryFile file_;
  bool exists_ = false;
};

// A page as the file stored it before the commit; the bytes belong to the caller.
struct SavedPage {
  std::uint32_t number = 0;
  std::span<const std::uint8_t> stored_bytes;
};

// Writes the whole journal to `out` and flushes it. Raises Error on an I/O failure.
void WriteJournal(RandomAccessFile& out, std::uint32_t page_size, std::uint64_t original_length,
                  std::span<const SavedPage> pages);

// True when `journal` is complete, so that ApplyJournal would roll its pages back.
bool IsLiveJournal(RandomAccessFile& journal);

// Puts the saved pages back into `database`, cuts it to its old length and flushes it. Returns
// false, changing nothing, when the journal is incomplete or not a journal. Raises Error on an
// I/O failure.
bool ApplyJournal(RandomAccessFile& journal, RandomAccessFile& database);

// Rolls back and removes a leftover journal of `location`, if any.
void RecoverFromJournal(JournalLocation& location, RandomAccessFile& database);

// The journal a writer of the database at `database_path` left, opened read-only; nullptr when
// there is none.
std::unique_ptr<RandomAccessFile> OpenLeftoverJournal(const std::string& database_path);

// `database` as it was before the commit that `journal` belongs to, read-only: the journal's
// saved pages in place of the file's, and the file's old length. For a reader that cannot roll a
// leftover journal back (a read-only medium). Raises Error when the journal is not complete.
std::unique_ptr<RandomAccessFile> LastCommittedView(std::unique_ptr<RandomAccessFile> database,
                                                    RandomAccessFile& journal);

}  // namespace vellutab::accessdb
