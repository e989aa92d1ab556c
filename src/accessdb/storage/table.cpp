/*
 * Reads a table's rows. Table holds the definition, the name and the properties blob, and answers
 * point reads and column-name lookups. TableCursor walks the pages listed in the owned-pages map
 * and skips pages that are not this table's data pages. It yields each live slot in page-then-slot
 * order and decodes a column only when Get is called.
 */
#include "accessdb/storage/table.h"

#include "accessdb/storage/data_page.h"
#include "accessdb/storage/usage_map.h"
#include "accessdb/storage/value_decoder.h"
#include "platform/text.h"

namespace vellutab::accessdb {

Table::Table(PageCache& cache, TableDefinition definition, std::string name, std::string properties)
    : cache_(cache),
      definition_(std::move(definition)),
      name_(std::move(name)),
      properties_(std::move(properties)) {
  // Result types of calculated columns come from the properties blob, so they are set once here,
  // before any row can be decoded.
  SetCalculatedResultTypes(definition_, properties_);
}

std::vector<PropertyBlock> Table::Properties() const {
  return DecodeProperties(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(properties_.data()), properties_.size()));
}

std::vector<PageNumber> Table::OwnedPages() const {
  return ReadUsageMap(cache_, definition_.owned_pages);
}

bool Table::IsOwnDataPage(const Page& page) const {
  // The owned-pages map also lists pages given back after deletes; only data pages that still
  // name this table hold its rows.
  return page.Type() == static_cast<std::uint8_t>(PageType::kData) &&
         DataPageView(page).Owner() == definition_.page;
}

std::optional<std::vector<Value>> Table::ReadRow(RowPointer pointer) const {
  LocatedRow row = LocateRow(cache_, pointer);
  // A deleted slot and a slot that locates no bytes both read as no row.
  if (row.deleted || row.bytes.empty()) return std::nullopt;
  RowLayout layout(definition_, row.bytes, row.page->number);
  std::vector<Value> values;
  values.reserve(definition_.columns.size());
  for (const auto& column : definition_.columns) {
    // The page number passed is that of the page holding the bytes, which for an overflow row
    // differs from the pointer's page.
    values.push_back(DecodeValue(cache_, column, layout.Slice(column), row.page->number));
  }
  return values;
}

std::optional<std::size_t> Table::ColumnIndex(std::string_view name) const {
  for (std::size_t i = 0; i < definition_.columns.size(); ++i) {
    // The first column matching with ASCII case ignored wins.
    if (text::SameText(definition_.columns[i].name, name)) return i;
  }
  return std::nullopt;
}

TableCursor::TableCursor(const Table& table) : table_(table), pages_(table.OwnedPages()) {}

bool TableCursor::Next() {
  // Clearing the layout first leaves no current row once Next returns false, so Get must not be
  // called then.
  layout_.reset();
  while (page_index_ < pages_.size()) {
    if (!page_) {
      // Pages are fetched one at a time; page_ stays set between calls, so the next call resumes
      // at next_slot_ on the same page.
      page_ = table_.Pages().Get(pages_[page_index_]);
      next_slot_ = 0;
      if (!table_.IsOwnDataPage(*page_)) {
        page_.reset();
        ++page_index_;
        continue;
      }
    }
    DataPageView view(*page_);
    while (next_slot_ < view.SlotCount()) {
      std::uint16_t slot_number = next_slot_++;
      RowSlot slot = view.Slot(slot_number);
      if (slot.deleted) continue;
      RowPointer pointer{page_->number, static_cast<std::uint8_t>(slot_number)};
      // LoadRow refuses a slot whose located bytes are empty, and the loop then moves on to the
      // next slot.
      if (LoadRow(pointer)) return true;
    }
    page_.reset();
    ++page_index_;
  }
  return false;
}

bool TableCursor::LoadRow(RowPointer pointer) {
  LocatedRow row = LocateRow(table_.Pages(), pointer);
  if (row.bytes.empty()) return false;
  row_page_ = row.page;
  layout_.emplace(table_.Definition(), row.bytes, row.page->number);
  position_ = pointer;
  return true;
}

Value TableCursor::Get(std::size_t column_index) const {
  // Requires the last Next to have returned true; .at() throws std::out_of_range for an index past
  // the columns.
  const auto& column = table_.Definition().columns.at(column_index);
  return DecodeValue(table_.Pages(), column, layout_->Slice(column), row_page_->number);
}

std::vector<Value> TableCursor::Row() const {
  std::vector<Value> values;
  values.reserve(table_.Definition().columns.size());
  for (std::size_t i = 0; i < table_.Definition().columns.size(); ++i)
    values.push_back(Get(i));
  return values;
}

}  // namespace vellutab::accessdb
