/*
 * Rebuilds one index from scratch. CollectEntries turns every live row into a sorted key entry,
 * and RebuildIndex counts distinct keys and enforces uniqueness. PackLeaves, then repeated
 * PackNodes, plan the tree level by level until a level holds one page. Page numbers are then
 * assigned to every plan, reusing the index's old pages before allocating new ones. Only after
 * that are pages written, because node entries and sibling links name the page numbers of other
 * plans.
 */
#include "accessdb/storage/index_builder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "accessdb/storage/index_entry.h"
#include "accessdb/storage/index_page.h"
#include "accessdb/storage/index_reader.h"
#include "accessdb/storage/page_allocator.h"
#include "accessdb/storage/table.h"
#include "accessdb/storage/usage_map.h"
#include "platform/error.h"

namespace vellutab::accessdb {

namespace {

struct Entry {
  std::vector<std::uint8_t> key;
  RowPointer row;
  bool all_null = false;
  std::vector<Value> values;  // for messages
};

// Orders by encoded key bytes, then by page and row, so equal keys sit next to each other in a
// fixed order.
bool EntryLess(const Entry& a, const Entry& b) {
  if (int order = CompareEntryBytes(a.key, b.key); order != 0) return order < 0;
  if (a.row.page != b.row.page) return a.row.page < b.row.page;
  return a.row.row < b.row.row;
}

// One page to write: its entries (full bytes) and, for nodes, the tail child.
struct PagePlan {
  std::vector<std::vector<std::uint8_t>> entries;
  std::vector<std::size_t> children;  // indexes into the level below, entries first
  std::vector<std::uint8_t> last;     // the subtree's last leaf entry (key + row pointer)
  PageNumber number = 0;
};

// Greedy fill: an entry goes on the current leaf unless it would pass `area`. A page is never left
// empty, so an entry larger than `area` still gets a page of its own. With no entries, the result
// is one empty leaf, which becomes the root.
std::vector<PagePlan> PackLeaves(const std::vector<Entry>& entries, std::size_t area) {
  std::vector<PagePlan> pages(1);
  std::size_t used = 0;
  for (const Entry& entry : entries) {
    std::vector<std::uint8_t> bytes = LeafEntry(entry.key, entry.row);
    if (used + bytes.size() > area && !pages.back().entries.empty()) {
      pages.emplace_back();
      used = 0;
    }
    used += bytes.size();
    pages.back().last = bytes;
    pages.back().entries.push_back(std::move(bytes));
  }
  return pages;
}

// Each child costs its last entry plus 4 bytes for the page number appended later. Example: with
// area 100 and 30-byte entries, each child costs 34; after two children 68 is used, and 68+34=102
// starts a new node.
std::vector<PagePlan> PackNodes(const std::vector<PagePlan>& below, std::size_t area) {
  std::vector<PagePlan> pages(1);
  std::size_t used = 0;
  for (std::size_t child = 0; child < below.size(); ++child) {
    std::size_t size = below[child].last.size() + 4;
    if (used + size > area && !pages.back().children.empty()) {
      pages.emplace_back();
      used = 0;
    }
    used += size;
    pages.back().children.push_back(child);
    pages.back().last = below[child].last;
  }
  return pages;
}

void PutBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// RowKey skips rows whose key is all null on an index that ignores nulls. It throws on a null in a
// required column, which aborts the rebuild before any page is touched.
std::vector<Entry> CollectEntries(PageCache& cache, const TableDefinition& table,
                                  const std::string& table_name, std::size_t real_index, bool ace) {
  Table reader(cache, table, table_name);
  std::vector<Entry> entries;
  TableCursor cursor = reader.Scan();
  while (cursor.Next()) {
    std::vector<Value> row = cursor.Row();
    std::optional<RowIndexKey> key = RowKey(table, table_name, real_index, row, ace);
    if (!key) continue;
    entries.push_back(
        {std::move(key->key), cursor.Position(), key->all_null, std::move(key->values)});
  }
  std::sort(entries.begin(), entries.end(), EntryLess);
  return entries;
}

}  // namespace

void RebuildIndex(PageCache& cache, TableDefinition& table, const std::string& table_name,
                  std::size_t real_index, bool ace) {
  std::vector<Entry> entries = CollectEntries(cache, table, table_name, real_index, ace);
  RealIndexDefinition& index = table.real_indexes[real_index];

  // Sorted order puts equal keys side by side, so one pass counts distinct keys. In a unique index
  // a repeat passes only when the repeated key is all null.
  std::uint32_t distinct = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    bool same = i > 0 && CompareEntryBytes(entries[i].key, entries[i - 1].key) == 0;
    if (!same) ++distinct;
    if (same && index.IsUnique() && !entries[i].all_null) {
      throw DuplicateKeyError(table, table_name, real_index, entries[i].values);
    }
  }

  // Entry room is bounded both by kIndexEntryArea and by what the page size leaves after the
  // entries offset.
  const std::size_t area = std::min(kIndexEntryArea, cache.PageSize() - kIndexEntriesOffset);
  std::vector<std::vector<PagePlan>> levels;
  levels.push_back(PackLeaves(entries, area));
  // A single leaf stops the loop at once and is itself the root.
  while (levels.back().size() > 1)
    levels.push_back(PackNodes(levels.back(), area));

  // Page numbers: the root keeps its page; the rest reuse the index's pages, then new ones.
  std::vector<PageNumber> pool;
  if (!index.usage_map.IsNull()) {
    for (PageNumber page : ReadUsageMap(cache, index.usage_map)) {
      if (page != index.root_page) pool.push_back(page);
    }
  }
  std::size_t next_from_pool = 0;
  for (std::size_t level = 0; level < levels.size(); ++level) {
    for (PagePlan& plan : levels[level]) {
      // Only the top level's single plan takes the existing root page, and only when one exists
      // (non-zero). Otherwise the root comes from the pool or a fresh allocation, like every other
      // page.
      if (level + 1 == levels.size() && index.root_page != 0) {
        plan.number = index.root_page;
      } else if (next_from_pool < pool.size()) {
        plan.number = pool[next_from_pool++];
      } else {
        plan.number = AllocatePage(cache).number;
      }
    }
  }
  // Old pages the new tree does not need are freed.
  for (std::size_t i = next_from_pool; i < pool.size(); ++i)
    FreePage(cache, pool[i]);

  for (std::size_t level = 0; level < levels.size(); ++level) {
    auto& plans = levels[level];
    for (std::size_t i = 0; i < plans.size(); ++i) {
      PagePlan& plan = plans[i];
      PageNumber tail = 0;
      std::vector<std::vector<std::uint8_t>> node_entries;
      if (level > 0) {
        const auto& below = levels[level - 1];
        // A node with several children gets entries for all but the last, and the last child's
        // page goes in the tail. A node with one child keeps it as an entry and leaves tail 0.
        // Example: children 0,1,2 give entries for 0 and 1, and tail = page of child 2.
        std::size_t with_entries = plan.children.size() > 1 ? plan.children.size() - 1 : 1;
        for (std::size_t c = 0; c < with_entries; ++c) {
          const PagePlan& child = below[plan.children[c]];
          std::vector<std::uint8_t> bytes = child.last;
          PutBigEndian32(bytes, child.number);
          node_entries.push_back(std::move(bytes));
        }
        if (plan.children.size() > 1) tail = below[plan.children.back()].number;
      }
      // Leaves are chained across the whole level, nodes only within their parent.
      PageNumber prev = i > 0 ? plans[i - 1].number : 0;
      PageNumber next = i + 1 < plans.size() ? plans[i + 1].number : 0;
      // On middle node levels, links that would cross to a child of another parent are cut: the
      // first child of a parent gets prev 0, and the last gets next 0. Here `i` is compared with
      // the parents' child indexes into this level.
      if (level > 0 && level + 1 < levels.size()) {
        const auto& parents = levels[level + 1];
        for (const PagePlan& parent : parents) {
          auto it = std::find(parent.children.begin(), parent.children.end(), i);
          if (it == parent.children.end()) continue;
          if (it == parent.children.begin()) prev = 0;
          if (it + 1 == parent.children.end()) next = 0;
        }
      }
      WriteIndexPage(cache.Modify(plan.number),
                     level == 0 ? PageType::kIndexLeaf : PageType::kIndexNode, table.page,
                     {prev, next, tail}, level == 0 ? plan.entries : node_entries);
    }
  }

  // The top level holds exactly one plan.
  index.root_page = levels.back().front().number;
  index.unique_entry_count = distinct;
  // The map is cleared and refilled so that it lists exactly the pages just written, root
  // included.
  if (!index.usage_map.IsNull()) {
    ClearUsageMap(cache, index.usage_map);
    for (const auto& plans : levels) {
      for (const PagePlan& plan : plans)
        AddToUsageMap(cache, index.usage_map, plan.number);
    }
  }
}

}  // namespace vellutab::accessdb
