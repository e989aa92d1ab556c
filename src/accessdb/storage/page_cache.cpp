#include "accessdb/storage/page_cache.h"

#include <array>

#include "accessdb/storage/damaged.h"
#include "accessdb/storage/rc4.h"

namespace vellutab::accessdb {

namespace {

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

PageNumber PageCache::PageCount() const {
  std::uint64_t count = file_.Size() / page_size_;
  return count > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<PageNumber>(count);
}

void PageCache::SetTransform(std::unique_ptr<PageTransform> transform) {
  transform_ = std::move(transform);
  pages_.clear();
  ages_.clear();
}

PageRef PageCache::Get(PageNumber number) {
  if (auto found = pages_.find(number); found != pages_.end()) {
    ages_.splice(ages_.begin(), ages_, found->second.age);
    return found->second.page;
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

  if (pages_.size() >= capacity_) {
    pages_.erase(ages_.back());
    ages_.pop_back();
  }
  ages_.push_front(number);
  PageRef shared = page;
  pages_.emplace(number, Slot{shared, ages_.begin()});
  return shared;
}

}  // namespace vellutab::accessdb
