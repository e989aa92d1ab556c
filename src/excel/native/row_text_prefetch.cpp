#include "excel/native/row_text_prefetch.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "excel/native/value_text.h"

namespace vellutab {
namespace {

// Batches kept ready ahead of the one being read.
constexpr std::size_t kReadyBatches = 4;
// A batch ends after the row that takes its texts past this size, whatever its row count.
constexpr std::size_t kBatchBytes = std::size_t{1} << 20;

}  // namespace

TRowTextPrefetch::TRowTextPrefetch(const TNativeWorkbook& book, const TNativeSheet& sheet,
                                   std::uint32_t first_row, std::uint32_t last_row,
                                   std::uint32_t columns, std::uint32_t batch_rows)
    : book_(book),
      sheet_(sheet),
      formats_(book.NumberFormats().CopyOfTexts()),
      first_row_(first_row),
      last_row_(last_row),
      columns_(columns),
      batch_rows_(batch_rows == 0 ? 1 : batch_rows),
      worker_([this] { Work(); }) {}

TRowTextPrefetch::~TRowTextPrefetch() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void TRowTextPrefetch::Work() {
  std::string buffer;
  bool readable = true;
  for (std::uint64_t row = first_row_; readable && row <= last_row_;) {
    Batch batch;
    batch.first_row = static_cast<std::uint32_t>(row);
    readable = Fill(batch, buffer);
    row += batch.rows;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || ready_.size() < kReadyBatches; });
    if (stopping_) return;
    if (batch.rows > 0) ready_.push_back(std::move(batch));
    lock.unlock();
    changed_.notify_all();
  }
  {
    const std::lock_guard lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
}

bool TRowTextPrefetch::Fill(Batch& batch, std::string& buffer) {
  const std::uint64_t end =
      std::min<std::uint64_t>(std::uint64_t{batch.first_row} + batch_rows_, last_row_ + 1ull);
  batch.ends.reserve(static_cast<std::size_t>(end - batch.first_row) * columns_);
  for (std::uint64_t row = batch.first_row; row < end; ++row) {
    const std::size_t row_start = batch.ends.size();
    const std::size_t text_start = batch.texts.size();
    std::uint32_t next = 0;
    try {
      sheet_.Cells().ForEachInRow(
          static_cast<std::uint32_t>(row), columns_ - 1, [&](const TCell& cell) {
            for (; next < cell.Column; ++next)
              batch.ends.push_back(static_cast<std::uint32_t>(batch.texts.size()));
            batch.texts += CellValueText(book_, formats_, cell, buffer);
            batch.ends.push_back(static_cast<std::uint32_t>(batch.texts.size()));
            ++next;
          });
    } catch (const std::exception&) {
      // The owner reads this row itself and reports what is wrong with it.
      batch.ends.resize(row_start);
      batch.texts.resize(text_start);
      return false;
    }
    for (; next < columns_; ++next)
      batch.ends.push_back(static_cast<std::uint32_t>(batch.texts.size()));
    ++batch.rows;
    if (batch.texts.size() >= kBatchBytes) break;
  }
  return true;
}

bool TRowTextPrefetch::Advance() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !ready_.empty() || finished_; });
  if (ready_.empty()) return false;
  current_ = std::move(ready_.front());
  ready_.pop_front();
  has_current_ = true;
  lock.unlock();
  changed_.notify_all();
  return true;
}

std::optional<std::string_view> TRowTextPrefetch::Text(std::uint32_t row, std::uint32_t column) {
  if (column >= columns_ || row < first_row_ || row > last_row_) return std::nullopt;
  while (!has_current_ || row >= current_.first_row + current_.rows) {
    if (!Advance()) {
      has_current_ = false;
      return std::nullopt;
    }
  }
  if (row < current_.first_row) return std::nullopt;
  const std::size_t cell = std::size_t{row - current_.first_row} * columns_ + column;
  const std::uint32_t start = cell == 0 ? 0 : current_.ends[cell - 1];
  return std::string_view(current_.texts).substr(start, current_.ends[cell] - start);
}

}  // namespace vellutab
