#include "excel/native/row_text_prefetch.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "excel/native/value_text.h"

namespace vellutab {
namespace {

// Batches kept ready ahead of the one being read.
constexpr std::size_t kReadyBatches = 4;
// The owner reading this many batches of rows more itself than it was given means the thread
// cannot keep up with it.
constexpr std::uint64_t kBatchesBehind = 8;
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
  room_.notify_all();
  worker_.join();
}

void TRowTextPrefetch::Work() {
  std::string buffer;
  std::uint64_t row = first_row_;
  try {
    while (true) {
      // Rows the owner has read itself are not worth working out: the next batch starts a batch
      // ahead of where it read, so that it may be ready when the owner gets there.
      const std::uint64_t read_up_to = owner_read_up_to_.load(std::memory_order_relaxed);
      if (read_up_to > row) row = read_up_to - 1 + batch_rows_;
      if (row > last_row_) return;
      Batch batch;
      batch.first_row = static_cast<std::uint32_t>(row);
      const bool readable = Fill(batch, buffer);
      row += batch.rows;
      std::unique_lock lock(mutex_);
      room_.wait(lock, [this] { return stopping_ || ready_.size() < kReadyBatches; });
      if (stopping_) return;
      if (batch.rows > 0) ready_.push_back(std::move(batch));
      if (!readable) return;
    }
  } catch (const std::exception&) {
    // Out of memory: the owner reads the rows from here on itself.
  }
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

bool TRowTextPrefetch::TakeBatchFor(std::uint32_t row) {
  bool found = false;
  {
    const std::lock_guard lock(mutex_);
    while (!ready_.empty() && ready_.front().first_row + ready_.front().rows <= row)
      ready_.pop_front();
    if (!ready_.empty() && ready_.front().first_row <= row) {
      current_ = std::move(ready_.front());
      ready_.pop_front();
      found = true;
    }
  }
  room_.notify_all();
  return found;
}

std::optional<std::string_view> TRowTextPrefetch::Text(std::uint32_t row, std::uint32_t column) {
  if (column >= columns_ || row < first_row_ || row > last_row_) return std::nullopt;
  if (row != last_asked_) {
    // Each row is looked for once: when it is not ready, the owner reads all its cells itself.
    last_asked_ = row;
    // Rows before the current batch are gone; rows after it may be in a ready one.
    row_ready_ = row >= current_.first_row &&
                 (row < current_.first_row + current_.rows || TakeBatchFor(row));
    if (row_ready_) {
      ++rows_served_;
    } else {
      ++rows_missed_;
      owner_read_up_to_.store(std::uint64_t{row} + 1, std::memory_order_relaxed);
    }
  }
  if (!row_ready_) return std::nullopt;
  const std::size_t cell = std::size_t{row - current_.first_row} * columns_ + column;
  const std::uint32_t start = cell == 0 ? 0 : current_.ends[cell - 1];
  return std::string_view(current_.texts).substr(start, current_.ends[cell] - start);
}

bool TRowTextPrefetch::Behind() const {
  return rows_missed_ > rows_served_ + kBatchesBehind * std::uint64_t{batch_rows_};
}

}  // namespace vellutab
