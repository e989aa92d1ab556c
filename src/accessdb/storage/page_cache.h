#pragma once

#include <cstdint>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "accessdb/storage/commit_worker.h"
#include "accessdb/storage/journal.h"
#include "accessdb/storage/random_access_file.h"

namespace vellutab::accessdb {

using PageNumber = std::uint32_t;

// The largest file Access opens: 2 GB, system objects included.
inline constexpr std::uint64_t kAccessFileSizeLimit = std::uint64_t{1} << 31;

// One page as the engine sees it (already decoded when the file is page-encoded). Held through
// shared pointers, so a page stays valid for as long as a reader keeps it, even after eviction.
struct Page {
  PageNumber number = 0;
  std::vector<std::uint8_t> bytes;

  std::span<const std::uint8_t> Bytes() const { return bytes; }
  std::uint8_t Type() const { return bytes.empty() ? 0xFF : bytes[0]; }
};
using PageRef = std::shared_ptr<const Page>;

// Turns stored page bytes into what the engine reads, and back (per-page encryption).
class PageTransform {
 public:
  virtual ~PageTransform() = default;
  virtual void Decode(PageNumber number, std::span<std::uint8_t> bytes) const = 0;
  virtual void Encode(PageNumber number, std::span<std::uint8_t> bytes) const = 0;
};

// Jet 4 "encoded" files: every page but page 0 is RC4 with the key (database key XOR page number).
class Jet4PageEncoding : public PageTransform {
 public:
  explicit Jet4PageEncoding(std::uint32_t database_key) : database_key_(database_key) {}
  void Decode(PageNumber number, std::span<std::uint8_t> bytes) const override;
  void Encode(PageNumber number, std::span<std::uint8_t> bytes) const override;

 private:
  std::uint32_t database_key_;
};

// The single page cache of an open database: fixed-size pages read through the file seam,
// decoded once, kept in least-recently-used order up to `capacity` pages. Changed pages are
// dirty: held (never evicted) until Commit writes them or Rollback forgets them.
class PageCache {
 public:
  // `file` is not owned and must outlive the cache.
  PageCache(RandomAccessFile& file, std::size_t page_size, std::size_t capacity = 4096);
  // Waits for a commit still being written; its failure, if any, is not reported (the file is
  // as before that commit, or the next opener puts it back).
  ~PageCache();
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  std::size_t PageSize() const { return page_size_; }
  // Number of whole pages in the file, counting pages appended by the open transaction.
  PageNumber PageCount() const;

  // Installs the decoding of stored pages; drops every cached page.
  void SetTransform(std::unique_ptr<PageTransform> transform);

  // Page `number`. Raises the damaged-file error when it lies beyond the end of the file, and
  // Error when the file cannot be read.
  PageRef Get(PageNumber number);

  // The page to change in place, made dirty. Holders of earlier PageRefs of a page that was
  // already dirty see the change; clean copies they hold do not. Raises as Get does.
  Page& Modify(PageNumber number);
  // A new zero-filled dirty page at the end of the file. Raises Error "The database file
  // "<name>" would exceed the <size> size limit of Access files." when the page would take the
  // file past the limit set by LimitSize.
  Page& Append();
  // The most bytes the file may hold (kAccessFileSizeLimit unless lowered), and the file's name
  // for the message of Append (left out when empty).
  void LimitSize(std::uint64_t max_bytes, std::string file_name);
  // True once Append has refused a page: the file can take no more pages in this session.
  bool SizeLimitReached() const { return size_limit_reached_; }

  bool HasChanges() const { return !dirty_.empty(); }
  // Raises the damaged-file error when the file ends inside a page (cut short): pages appended
  // after it would take the place of the cut one, which rows may still point into.
  void CheckWholePages() const;

  // Statement atomicity inside a transaction: between BeginStatement and EndStatement the cache
  // remembers how each page looked before the statement first changed it, so that
  // RollbackStatement can put the transaction back to where the statement began.
  void BeginStatement();
  void EndStatement();
  void RollbackStatement();

  // The data page the last row of the table whose definition is on page `owner` went to, as
  // noted by the row writer; nothing once a statement or transaction was undone since, as that
  // may have taken the page back.
  std::optional<PageNumber> LastRowPage(std::uint32_t owner) const;
  void NoteLastRowPage(std::uint32_t owner, PageNumber page) { last_row_pages_[owner] = page; }

  // When a commit is durable: when Commit returns, or once the next Commit or Rollback has
  // returned (a commit of a long run of them). A crash or power failure before that may undo
  // this one commit, never part of one.
  enum class Durability { kNow, kWithNextCommit };

  // Makes the dirty pages part of the file, crash-safely: the stored content of every page about
  // to change and the file length go to a journal from `journal`, which is synced before the
  // file is touched and retired once the file is synced. On failure the file is put back as it
  // was (from the journal, or by the next opener when even that fails), the changes are gone
  // and Error is raised. A commit with kNow also makes an earlier commit's end durable when it
  // has no pages of its own.
  //
  // With a background worker (WriteInBackground), a commit with kWithNextCommit returns once its
  // pages are handed to the worker, and the caller goes on changing pages meanwhile. The next
  // Commit or Rollback waits for the writing first; when it failed, the file is as before that
  // commit, every change made since is forgotten too, and the waiting call raises its error.
  void Commit(JournalLocation& journal, Durability durability = Durability::kNow);
  // Forgets the dirty pages. Raises Error, after forgetting every change, when a commit written
  // in the background failed.
  void Rollback();
  // Lets commits with kWithNextCommit be written by `worker` (nullptr: before Commit returns).
  void WriteInBackground(std::unique_ptr<CommitWorker> worker);
  // Milliseconds the last commit left the file holding part of its pages: from its first page
  // write to the retirement of its journal, the window in which a crash needs the journal to be
  // rolled back before the file is whole again.
  double LastCommitExposureMs() const { return last_exposure_ms_; }

 private:
  struct Slot {
    PageRef page;
    std::list<PageNumber>::iterator age;
  };
  // What a commit writes, and how its writing ended.
  struct CommitWork {
    JournalLocation* journal = nullptr;
    bool durable = true;  // its journal is retired durably
    std::uint64_t original_length = 0;
    std::uint64_t length = 0;    // the file's length after it
    std::vector<PageRef> pages;  // the new content, by ascending page number
    std::vector<PageRef> saved;  // the old content of those below the old end
    std::exception_ptr failure;
    double exposure_ms = 0;
  };

  double last_exposure_ms_ = 0;
  std::uint64_t max_bytes_ = kAccessFileSizeLimit;
  std::string file_name_;
  bool size_limit_reached_ = false;
  RandomAccessFile& file_;
  std::size_t page_size_;
  std::size_t capacity_;
  std::unique_ptr<PageTransform> transform_;
  std::unordered_map<PageNumber, Slot> pages_;
  std::list<PageNumber> ages_;  // most recently used first
  std::unordered_map<PageNumber, std::shared_ptr<Page>> dirty_;
  // The clean pages the dirty ones were copied from: how the file holds them (decoded), so the
  // commit journals them without reading the file again.
  std::unordered_map<PageNumber, PageRef> journal_images_;
  PageNumber appended_end_ = 0;  // page count including appended pages; 0 = none appended
  bool in_statement_ = false;
  PageNumber statement_appended_end_ = 0;
  // Before-images of the pages the statement changed; null: the page was not dirty before.
  std::map<PageNumber, std::shared_ptr<Page>> statement_before_;
  std::unordered_map<std::uint32_t, PageNumber> last_row_pages_;  // see LastRowPage
  // Before-images of finished statements, kept for the next ones to copy into.
  static constexpr std::size_t kSparePages = 32;
  std::vector<std::shared_ptr<Page>> spare_pages_;
  // Emptied entries of statement_before_, kept for the next statements' before-images.
  std::vector<std::map<PageNumber, std::shared_ptr<Page>>::node_type> spare_entries_;

  void RememberBefore(PageNumber number);
  // Empties statement_before_ into spare_entries_.
  void ForgetBeforeImages();

  PageRef ReadClean(PageNumber number);
  void Remember(PageRef page);
  // Whether some table's next row goes to page `number` (see NoteLastRowPage).
  bool IsLastRowPage(PageNumber number) const;
  // The file's length, counting a commit still being written.
  std::uint64_t StoredLength() const;
  // Writes `work` to the file and the journal; on failure puts the file back and keeps the
  // error in the work. Touches nothing but the file, the journal and the work: it runs beside
  // the caller when the commit is written in the background.
  void Write(CommitWork& work) const;
  void WritePages(std::span<const PageRef> pages) const;
  // Takes the end of a written commit; raises its failure after forgetting every page.
  void Settle(const CommitWork& work);
  // Waits for the commit being written in the background, if any, and settles it.
  void FinishWriting();
  // Forgets the dirty pages and what the open transaction and statement noted.
  void ForgetChanges();

  std::unique_ptr<CommitWorker> worker_;
  std::unique_ptr<CommitWork> pending_;  // handed to the worker, not yet settled
};

}  // namespace vellutab::accessdb
