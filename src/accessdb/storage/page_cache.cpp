#include "accessdb/storage/page_cache.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "accessdb/storage/damaged.h"
#include "accessdb/storage/page_types.h"
#include "accessdb/storage/rc4.h"
#include "platform/error.h"

namespace vellutab::accessdb {

namespace {

// "2 GB", "4 MB" or "5000 bytes": a size limit as people read it.
std::string SizeText(std::uint64_t bytes) {
  constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;
  constexpr std::uint64_t kGigabyte = std::uint64_t{1} << 30;
  if (bytes % kGigabyte == 0) return std::to_string(bytes / kGigabyte) + " GB";
  if (bytes % kMegabyte == 0) return std::to_string(bytes / kMegabyte) + " MB";
  return std::to_string(bytes) + " bytes";
}

std::array<std::uint8_t, 4> PageKey(std::uint32_t database_key, PageNumber number) {
  std::uint32_t key = database_key ^ number;
  return {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
          static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 24)};
}

}  // namespace

void Jet4PageEncoding::Decode(PageNumber number, std::span<std::uint8_t> bytes) const {
  if (number == 0) return;  // the header page is only masked, never encoded
  auto key = PageKey(database_key_, number);
  Rc4Apply(key, bytes);
}

void Jet4PageEncoding::Encode(PageNumber number, std::span<std::uint8_t> bytes) const {
  Decode(number, bytes);  // RC4 is its own inverse
}

PageCache::PageCache(RandomAccessFile& file, std::size_t page_size, std::size_t capacity)
    : file_(file), page_size_(page_size), capacity_(capacity == 0 ? 1 : capacity) {}

PageCache::~PageCache() {
  if (pending_) worker_->Wait();
}

std::uint64_t PageCache::StoredLength() const {
  // The file itself is the worker's while it writes.
  return pending_ ? pending_->length : file_.Size();
}

void PageCache::CheckWholePages() const {
  const std::uint64_t length = StoredLength();
  if (appended_end_ == 0 && length % page_size_ != 0) {
    ThrowDamaged("the file ends inside a page", static_cast<PageNumber>(length / page_size_));
  }
}

PageNumber PageCache::PageCount() const {
  if (appended_end_ != 0) return appended_end_;
  std::uint64_t count = StoredLength() / page_size_;
  return count > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<PageNumber>(count);
}

void PageCache::SetTransform(std::unique_ptr<PageTransform> transform) {
  FinishWriting();
  transform_ = std::move(transform);
  pages_.clear();
  ages_.clear();
}

PageRef PageCache::Get(PageNumber number) {
  if (auto found = dirty_.find(number); found != dirty_.end()) return found->second;
  return ReadClean(number);
}

PageRef PageCache::ReadClean(PageNumber number) {
  if (auto found = pages_.find(number); found != pages_.end()) {
    ages_.splice(ages_.begin(), ages_, found->second.age);
    return found->second.page;
  }
  if (pending_) {
    // A page of the commit being written may have left the cache before reaching the file.
    const auto& pages = pending_->pages;
    const auto found = std::lower_bound(
        pages.begin(), pages.end(), number,
        [](const PageRef& page, PageNumber wanted) { return page->number < wanted; });
    if (found != pages.end() && (*found)->number == number) {
      Remember(*found);
      return *found;
    }
  }
  auto page = std::make_shared<Page>();
  page->number = number;
  page->bytes.resize(page_size_);
  std::uint64_t offset = static_cast<std::uint64_t>(number) * page_size_;
  std::size_t done = 0;
  // A short read is not the end of the file unless the file says so; retry until it does.
  while (done < page_size_) {
    std::size_t got =
        file_.ReadAt(offset + done, std::span<std::uint8_t>(page->bytes).subspan(done));
    if (got == 0) break;
    done += got;
  }
  if (done != page_size_) ThrowDamaged("a page number points beyond the end of the file", number);
  if (transform_) transform_->Decode(number, page->bytes);
  Remember(page);
  return page;
}

void PageCache::Remember(PageRef page) {
  PageNumber number = page->number;
  if (auto found = pages_.find(number); found != pages_.end()) {
    ages_.erase(found->second.age);
    pages_.erase(found);
  }
  if (pages_.size() >= capacity_) {
    pages_.erase(ages_.back());
    ages_.pop_back();
  }
  ages_.push_front(number);
  pages_.emplace(number, Slot{std::move(page), ages_.begin()});
}

void PageCache::BeginStatement() {
  in_statement_ = true;
  statement_appended_end_ = appended_end_;
  ForgetBeforeImages();
}

void PageCache::EndStatement() {
  in_statement_ = false;
  // The before-images nobody else holds make the next statement's, without new memory.
  for (auto& [number, before] : statement_before_) {
    if (before && before.use_count() == 1 && spare_pages_.size() < kSparePages) {
      spare_pages_.push_back(std::move(before));
    }
  }
  ForgetBeforeImages();
}

void PageCache::ForgetBeforeImages() {
  while (!statement_before_.empty()) {
    auto entry = statement_before_.extract(statement_before_.begin());
    entry.mapped().reset();
    if (spare_entries_.size() < kSparePages) spare_entries_.push_back(std::move(entry));
  }
}

std::optional<PageNumber> PageCache::LastRowPage(std::uint32_t owner) const {
  const auto found = last_row_pages_.find(owner);
  if (found == last_row_pages_.end() || found->second >= PageCount()) return std::nullopt;
  return found->second;
}

bool PageCache::IsLastRowPage(PageNumber number) const {
  return std::any_of(last_row_pages_.begin(), last_row_pages_.end(),
                     [number](const auto& entry) { return entry.second == number; });
}

void PageCache::RollbackStatement() {
  last_row_pages_.clear();
  for (auto& [number, before] : statement_before_) {
    if (before) {
      dirty_[number] = std::move(before);
    } else {
      dirty_.erase(number);
    }
  }
  appended_end_ = statement_appended_end_;
  EndStatement();
}

void PageCache::RememberBefore(PageNumber number) {
  if (!in_statement_ || statement_before_.contains(number)) return;
  auto found = dirty_.find(number);
  std::shared_ptr<Page> before;
  if (found != dirty_.end()) {
    if (spare_pages_.empty()) {
      before = std::make_shared<Page>(*found->second);
    } else {
      before = std::move(spare_pages_.back());
      spare_pages_.pop_back();
      *before = *found->second;
    }
  }
  if (spare_entries_.empty()) {
    statement_before_.emplace(number, std::move(before));
    return;
  }
  auto entry = std::move(spare_entries_.back());
  spare_entries_.pop_back();
  entry.key() = number;
  entry.mapped() = std::move(before);
  statement_before_.insert(std::move(entry));
}

Page& PageCache::Modify(PageNumber number) {
  RememberBefore(number);
  if (auto found = dirty_.find(number); found != dirty_.end()) return *found->second;
  // A copy, so that readers holding the clean page keep a consistent view of it.
  PageRef clean = ReadClean(number);
  auto copy = std::make_shared<Page>(*clean);
  journal_images_.insert_or_assign(number, std::move(clean));
  return *dirty_.emplace(number, std::move(copy)).first->second;
}

void PageCache::LimitSize(std::uint64_t max_bytes, std::string file_name) {
  max_bytes_ = max_bytes;
  file_name_ = std::move(file_name);
}

Page& PageCache::Append() {
  PageNumber number = PageCount();
  if (number == 0xFFFFFFFFu) throw Error("The database file cannot grow any further.");
  // Refused before the page exists: the statement that wanted it is undone, and what the
  // transaction holds so far can still be committed into a file Access opens.
  if ((std::uint64_t{number} + 1) * page_size_ > max_bytes_) {
    size_limit_reached_ = true;
    const std::string named = file_name_.empty() ? "" : "\"" + file_name_ + "\" ";
    throw Error("The database file " + named + "would exceed the " + SizeText(max_bytes_) +
                " size limit of Access files.");
  }
  RememberBefore(number);
  auto page = std::make_shared<Page>();
  page->number = number;
  page->bytes.assign(page_size_, 0);
  appended_end_ = number + 1;
  return *dirty_.emplace(number, std::move(page)).first->second;
}

void PageCache::Rollback() {
  FinishWriting();
  ForgetChanges();
}

void PageCache::ForgetChanges() {
  last_row_pages_.clear();
  dirty_.clear();
  journal_images_.clear();
  appended_end_ = 0;
  EndStatement();
}

void PageCache::WriteInBackground(std::unique_ptr<CommitWorker> worker) {
  FinishWriting();
  worker_ = std::move(worker);
}

void PageCache::Commit(JournalLocation& journal, Durability durability) {
  FinishWriting();
  if (dirty_.empty()) {
    if (durability == Durability::kNow) journal.SettleRetirement();
    return;
  }
  auto work = std::make_unique<CommitWork>();
  work->journal = &journal;
  // Written in the background, the commit's journal is retired durably there too: nobody waits
  // for it, and the commit is whole on disk once the worker is done.
  const bool background = worker_ && durability == Durability::kWithNextCommit;
  work->durable = durability == Durability::kNow || background;
  work->original_length = file_.Size();
  work->length =
      appended_end_ != 0 ? std::uint64_t{appended_end_} * page_size_ : work->original_length;
  const auto original_pages = static_cast<PageNumber>(work->original_length / page_size_);
  work->pages.reserve(dirty_.size());
  for (const auto& entry : dirty_)
    work->pages.push_back(entry.second);
  std::sort(work->pages.begin(), work->pages.end(),
            [](const PageRef& a, const PageRef& b) { return a->number < b->number; });
  for (const PageRef& page : work->pages) {
    // Pages past the old end are undone by truncation.
    if (page->number >= original_pages) continue;
    const auto image = journal_images_.find(page->number);
    if (image == journal_images_.end()) {
      throw Error("Page " + std::to_string(page->number) + " changed without its old content.");
    }
    work->saved.push_back(image->second);
  }

  // The pages are clean from here on: later changes go to copies of them. The data pages the
  // transaction appended are not kept, except where each table's next row goes: a load only
  // adds rows after them, and kept they would push out the index pages every row reads.
  for (const PageRef& page : work->pages) {
    if (page->number >= original_pages &&
        page->Type() == static_cast<std::uint8_t>(PageType::kData) &&
        !IsLastRowPage(page->number)) {
      continue;
    }
    Remember(page);
  }
  dirty_.clear();
  journal_images_.clear();
  appended_end_ = 0;

  if (background) {
    pending_ = std::move(work);
    worker_->Start([this, written = pending_.get()] { Write(*written); });
    return;
  }
  Write(*work);
  Settle(*work);
}

void PageCache::FinishWriting() {
  if (!pending_) return;
  worker_->Wait();
  const std::unique_ptr<CommitWork> work = std::move(pending_);
  Settle(*work);
}

void PageCache::Settle(const CommitWork& work) {
  last_exposure_ms_ = work.exposure_ms;
  if (!work.failure) return;
  // The cache may hold pages of the failed commit and of changes made on top of it.
  pages_.clear();
  ages_.clear();
  ForgetChanges();
  std::rethrow_exception(work.failure);
}

void PageCache::Write(CommitWork& work) const {
  JournalLocation& journal = *work.journal;
  std::unique_ptr<RandomAccessFile> journal_file;
  try {
    std::vector<SavedPage> saved;
    saved.reserve(work.saved.size());
    std::vector<std::vector<std::uint8_t>> encoded;  // stored bytes of page-encoded files
    if (transform_) encoded.reserve(work.saved.size());
    for (const PageRef& page : work.saved) {
      std::span<const std::uint8_t> stored = page->Bytes();
      if (transform_) {
        std::vector<std::uint8_t>& bytes = encoded.emplace_back(stored.begin(), stored.end());
        transform_->Encode(page->number, bytes);
        stored = bytes;
      }
      saved.push_back({page->number, stored});
    }
    try {
      journal_file = journal.Create();
      WriteJournal(*journal_file, static_cast<std::uint32_t>(page_size_), work.original_length,
                   saved);
      journal.MakeDurable();
    } catch (...) {
      // The file is untouched; a half-written journal would be discarded by its checksum anyway.
      journal_file.reset();
      try {
        journal.Remove();
      } catch (const Error&) {  // NOLINT(bugprone-empty-catch): the checksum discards it
      }
      throw;
    }

    try {
      const auto exposed = std::chrono::steady_clock::now();
      WritePages(work.pages);
      file_.Flush();
      journal.Retire(work.durable);
      work.exposure_ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - exposed)
              .count();
    } catch (...) {
      // Put the old pages back now; when that fails too, the journal stays for the next opener.
      try {
        if (ApplyJournal(*journal_file, file_)) journal.Remove();
      } catch (const Error&) {  // NOLINT(bugprone-empty-catch): the next opener rolls it back
      }
      throw;
    }
  } catch (...) {
    work.failure = std::current_exception();
  }
}

void PageCache::WritePages(std::span<const PageRef> pages) const {
  // Pages with consecutive numbers go to the file in one write, up to a bounded run.
  constexpr std::size_t kMaxRunPages = 256;
  std::vector<std::span<const std::uint8_t>> run;
  run.reserve(std::min(pages.size(), kMaxRunPages));
  // The run's pages as a page-encoded file stores them.
  std::vector<std::uint8_t> encoded(transform_ ? run.capacity() * page_size_ : 0);
  PageNumber run_start = 0;
  const auto write_run = [&] {
    if (run.empty()) return;
    file_.WriteGathered(static_cast<std::uint64_t>(run_start) * page_size_, run);
    run.clear();
  };
  for (const PageRef& page : pages) {
    const PageNumber number = page->number;
    if (run.size() == kMaxRunPages || (!run.empty() && number != run_start + run.size())) {
      write_run();
    }
    if (run.empty()) run_start = number;
    std::span<const std::uint8_t> bytes = page->bytes;
    if (transform_) {
      const auto copy = std::span(encoded).subspan(run.size() * page_size_, page_size_);
      std::copy(bytes.begin(), bytes.end(), copy.begin());
      transform_->Encode(number, copy);
      bytes = copy;
    }
    run.push_back(bytes);
  }
  write_run();
}

}  // namespace vellutab::accessdb
