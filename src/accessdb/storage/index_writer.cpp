#include "accessdb/storage/index_writer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/byte_writer.h"
#include "accessdb/storage/damaged.h"
#include "accessdb/storage/index_end_marks.h"
#include "accessdb/storage/index_entry.h"
#include "accessdb/storage/index_reader.h"
#include "accessdb/storage/page_allocator.h"
#include "accessdb/storage/usage_map.h"

namespace vellutab::accessdb {

namespace {

constexpr int kMaxDepth = 32;
constexpr std::size_t kChildSize = 4;

// One page on the way from the root to a leaf, held in memory while it changes.
struct Step {
  PageNumber page = 0;
  bool leaf = false;
  std::vector<IndexEntryBytes> entries;
  IndexPageLinks links;
  std::size_t slot = 0;  // nodes: the entry followed; entries.size() = the tail child
  bool dirty = false;
};

// A node entry without its child pointer: the child's last leaf entry.
std::span<const std::uint8_t> NodeKey(const IndexEntryBytes& entry) {
  return std::span<const std::uint8_t>(entry).first(entry.size() - kChildSize);
}

PageNumber NodeChild(const IndexEntryBytes& entry, PageNumber page) {
  return ByteReader(entry, page).BigEndian(entry.size() - kChildSize, kChildSize);
}

IndexEntryBytes NodeEntry(std::span<const std::uint8_t> last, PageNumber child) {
  IndexEntryBytes bytes(last.begin(), last.end());
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<std::uint8_t>(child >> shift));
  return bytes;
}

std::size_t Size(const std::vector<IndexEntryBytes>& entries) {
  std::size_t size = 0;
  for (const auto& entry : entries)
    size += entry.size();
  return size;
}

// How many of a full page's entries go to the left page when it splits, the entries given by the
// offset just past each in their run of bytes: about half the bytes, or all but the last when
// `keep_left_full` (the new entry went last on the last leaf, as keys that only grow do), so that
// leaves filled in key order stay full instead of half empty.
std::size_t SplitPoint(std::span<const std::size_t> ends, bool keep_left_full) {
  if (keep_left_full && ends.size() > 1) return ends.size() - 1;
  const std::size_t half = ends.empty() ? 0 : ends.back() / 2;
  std::size_t cut = 0;
  while (cut + 1 < ends.size() && ends[cut] <= half)
    ++cut;
  return cut == 0 ? 1 : cut;
}

std::size_t SplitPoint(const std::vector<IndexEntryBytes>& entries, bool keep_left_full) {
  std::vector<std::size_t> ends;
  ends.reserve(entries.size());
  std::size_t end = 0;
  for (const auto& entry : entries)
    ends.push_back(end += entry.size());
  return SplitPoint(ends, keep_left_full);
}

// A new page for an index, recorded in the index's usage map when it has one.
PageNumber NewIndexPage(PageCache& cache, const RealIndexDefinition& index) {
  PageNumber page = AllocatePage(cache).number;
  if (!index.usage_map.IsNull()) AddToUsageMap(cache, index.usage_map, page);
  return page;
}

// Points the next (`next`) or previous link of index page `page` at `value`; nothing for no page.
void SetIndexLink(PageCache& cache, PageNumber page, bool next, PageNumber value) {
  if (page == 0) return;
  PutU32(cache.Modify(page).bytes, next ? kIndexNextPageOffset : kIndexPrevPageOffset, value);
}

// Puts `entry` into `page` (no prefix compression, room for it) at `start`, an entry start or the
// used end that `marks` (the page's) gives.
void InsertEntryBytes(Page& page, const IndexEndMarks& marks, std::size_t start,
                      std::span<const std::uint8_t> entry) {
  const std::size_t used_end = marks.UsedEnd();
  std::memmove(page.bytes.data() + start + entry.size(), page.bytes.data() + start,
               used_end - start);
  std::memcpy(page.bytes.data() + start, entry.data(), entry.size());
  marks.MarkInserted(page, start, entry.size());
  PutU16(page.bytes, 2, static_cast<std::uint16_t>(page.bytes.size() - (used_end + entry.size())));
}

class Tree {
 public:
  Tree(PageCache& cache, const TableDefinition& table, const RealIndexDefinition& index)
      : cache_(cache), table_(table), index_(index) {}

  // The path to the leaf where `target` (leaf entry bytes) belongs.
  std::vector<Step> Descend(std::span<const std::uint8_t> target) {
    std::vector<Step> path;
    PageNumber page = index_.root_page;
    for (int depth = 0;; ++depth) {
      if (depth >= kMaxDepth) ThrowDamaged("index node pages form a loop", page);
      Step step = Load(page);
      if (step.leaf) {
        path.push_back(std::move(step));
        return path;
      }
      std::size_t slot = 0;
      while (slot < step.entries.size()) {
        const auto& entry = step.entries[slot];
        if (entry.size() < kChildSize) ThrowDamaged("an index node entry is too short", page);
        if (CompareEntryBytes(NodeKey(entry), target) >= 0) break;
        ++slot;
      }
      PageNumber child = 0;
      if (slot < step.entries.size()) {
        child = NodeChild(step.entries[slot], page);
      } else if (step.links.tail != 0) {
        child = step.links.tail;
      } else if (!step.entries.empty()) {
        slot = step.entries.size() - 1;
        child = NodeChild(step.entries[slot], page);
      } else {
        ThrowDamaged("an index node page has no children", page);
      }
      step.slot = slot;
      path.push_back(std::move(step));
      page = child;
    }
  }

  // The first or last leaf entry of the leaf at `page`, when it has any.
  std::optional<IndexEntryBytes> EdgeEntry(PageNumber page, bool last) {
    if (page == 0) return std::nullopt;
    std::vector<IndexEntryBytes> entries = ReadIndexEntries(*IndexPage(page));
    if (entries.empty()) return std::nullopt;
    return last ? entries.back() : entries.front();
  }

  // Writes the changed pages of `path` from the leaf up: empty pages leave the tree, full ones
  // split, and parent entries follow their children's last entries. `appended`: the leaf's new
  // entry went after all others.
  void Store(std::vector<Step>& path, bool appended) {
    for (std::size_t level = path.size(); level-- > 0;) {
      Step& step = path[level];
      if (!step.dirty) break;
      if (level > 0 && step.entries.empty() && (step.leaf || step.links.tail == 0)) {
        Drop(path, level);
        continue;
      }
      if (!step.leaf && step.entries.empty()) SinkTail(step);
      if (Size(step.entries) > kIndexEntryArea) {
        const bool keep_left_full = appended && step.leaf && step.links.next == 0;
        if (level == 0) {
          SplitRoot(step, keep_left_full);
          return;
        }
        Split(path, level, keep_left_full);
      }
      Write(step);
      if (level > 0) FollowLastEntry(path, level);
    }
  }

 private:
  Step Load(PageNumber page) {
    PageRef ref = IndexPage(page);
    Step step;
    step.page = page;
    step.leaf = ref->Type() == static_cast<std::uint8_t>(PageType::kIndexLeaf);
    step.entries = ReadIndexEntries(*ref);
    step.links = ReadIndexLinks(*ref);
    return step;
  }

  PageRef IndexPage(PageNumber page) {
    PageRef ref = cache_.Get(page);
    std::uint8_t type = ref->Type();
    if (type != static_cast<std::uint8_t>(PageType::kIndexLeaf) &&
        type != static_cast<std::uint8_t>(PageType::kIndexNode)) {
      ThrowDamaged("an index pointer leads to a page that is not an index page", page);
    }
    return ref;
  }

  void Write(const Step& step) {
    WriteIndexPage(cache_.Modify(step.page),
                   step.leaf ? PageType::kIndexLeaf : PageType::kIndexNode, table_.page, step.links,
                   step.entries);
  }

  PageNumber NewPage() { return NewIndexPage(cache_, index_); }

  void FreeIndexPage(PageNumber page) {
    if (!index_.usage_map.IsNull()) RemoveFromUsageMap(cache_, index_.usage_map, page);
    FreePage(cache_, page);
  }

  // The last leaf entry under `page`.
  IndexEntryBytes LastUnder(PageNumber page) {
    for (int depth = 0; depth < kMaxDepth; ++depth) {
      Step step = Load(page);
      if (step.leaf) {
        if (step.entries.empty()) ThrowDamaged("an index leaf page is empty", page);
        return step.entries.back();
      }
      if (step.links.tail != 0) {
        page = step.links.tail;
      } else if (!step.entries.empty()) {
        page = NodeChild(step.entries.back(), page);
      } else {
        ThrowDamaged("an index node page has no children", page);
      }
    }
    ThrowDamaged("index node pages form a loop", page);
  }

  // The last leaf entry of the subtree a step heads, when it can change with the step: nodes
  // with a tail child take theirs from a subtree that is not on the path.
  std::optional<IndexEntryBytes> LastOf(const Step& step) {
    if (step.entries.empty()) return std::nullopt;
    if (step.leaf) return step.entries.back();
    if (step.links.tail != 0) return std::nullopt;
    auto key = NodeKey(step.entries.back());
    return IndexEntryBytes(key.begin(), key.end());
  }

  void FollowLastEntry(std::vector<Step>& path, std::size_t level) {
    Step& parent = path[level - 1];
    if (parent.slot >= parent.entries.size()) return;  // the tail child has no entry
    std::optional<IndexEntryBytes> last = LastOf(path[level]);
    if (!last) return;
    IndexEntryBytes entry = NodeEntry(*last, path[level].page);
    if (entry != parent.entries[parent.slot]) {
      parent.entries[parent.slot] = std::move(entry);
      parent.dirty = true;
    }
  }

  // A node whose only child is in the tail field stores it as an ordinary entry instead.
  void SinkTail(Step& step) {
    if (step.links.tail == 0) return;
    step.entries.push_back(NodeEntry(LastUnder(step.links.tail), step.links.tail));
    step.links.tail = 0;
  }

  // Takes the empty page at `level` out of its chain and its parent.
  void Drop(std::vector<Step>& path, std::size_t level) {
    Step& step = path[level];
    SetIndexLink(cache_, step.links.prev, true, step.links.next);
    SetIndexLink(cache_, step.links.next, false, step.links.prev);
    FreeIndexPage(step.page);
    Step& parent = path[level - 1];
    if (parent.slot < parent.entries.size()) {
      parent.entries.erase(parent.entries.begin() + static_cast<std::ptrdiff_t>(parent.slot));
    } else if (!parent.entries.empty()) {
      // The tail child went: the child of the last entry becomes the tail.
      parent.links.tail = NodeChild(parent.entries.back(), parent.page);
      parent.entries.pop_back();
    } else {
      parent.links.tail = 0;
    }
    parent.slot = parent.entries.size();  // no entry of the parent follows a child any more
    parent.dirty = true;
    if (level == 1 && parent.entries.empty() && parent.links.tail == 0) {
      parent.leaf = true;  // the root of an emptied tree is an empty leaf again
    }
  }

  // Moves the left part of the full page at `level` (SplitPoint) to a new page linked before it,
  // with its own entry in the parent.
  void Split(std::vector<Step>& path, std::size_t level, bool keep_left_full) {
    Step& step = path[level];
    const std::size_t cut = SplitPoint(step.entries, keep_left_full);
    std::vector<IndexEntryBytes> left(step.entries.begin(),
                                      step.entries.begin() + static_cast<std::ptrdiff_t>(cut));
    step.entries.erase(step.entries.begin(),
                       step.entries.begin() + static_cast<std::ptrdiff_t>(cut));

    Step fresh;
    fresh.page = NewPage();
    fresh.leaf = step.leaf;
    fresh.links.prev = step.links.prev;
    fresh.links.next = step.page;
    IndexEntryBytes parent_key;
    if (step.leaf) {
      parent_key = left.back();
    } else {
      // The left node's last child moves to its tail field.
      auto key = NodeKey(left.back());
      parent_key.assign(key.begin(), key.end());
      fresh.links.tail = NodeChild(left.back(), step.page);
      left.pop_back();
    }
    fresh.entries = std::move(left);
    SetIndexLink(cache_, step.links.prev, true, fresh.page);
    step.links.prev = fresh.page;
    Write(fresh);

    Step& parent = path[level - 1];
    parent.entries.insert(parent.entries.begin() + static_cast<std::ptrdiff_t>(parent.slot),
                          NodeEntry(parent_key, fresh.page));
    ++parent.slot;
    parent.dirty = true;
  }

  // The root keeps its page: its entries move to two new pages below it.
  void SplitRoot(Step& root, bool keep_left_full) {
    Step left, right;
    left.leaf = right.leaf = root.leaf;
    left.page = NewPage();
    right.page = NewPage();
    const std::size_t cut = SplitPoint(root.entries, keep_left_full);
    left.entries.assign(root.entries.begin(),
                        root.entries.begin() + static_cast<std::ptrdiff_t>(cut));
    right.entries.assign(root.entries.begin() + static_cast<std::ptrdiff_t>(cut),
                         root.entries.end());
    IndexEntryBytes left_last;
    if (root.leaf) {
      left_last = left.entries.back();
    } else {
      auto key = NodeKey(left.entries.back());
      left_last.assign(key.begin(), key.end());
      left.links.tail = NodeChild(left.entries.back(), root.page);
      left.entries.pop_back();
      right.links.tail = root.links.tail;
    }
    left.links.next = right.page;
    right.links.prev = left.page;
    Write(left);
    Write(right);
    root.leaf = false;
    root.entries = {NodeEntry(left_last, left.page)};
    root.links = {0, 0, right.page};
    Write(root);
  }

  PageCache& cache_;
  const TableDefinition& table_;
  const RealIndexDefinition& index_;
};

// The common insert, made on the page bytes without taking entries apart: every page on the way
// is stored without prefix compression, and the new entry does not become the last one of a
// subtree whose copy an ancestor's entry holds. A full leaf below the root splits here too when
// its parent has room for the new page's entry, into the pages the general path makes. Nothing
// when any of that fails (the general path then does the work); else whether the key is new.
// Raises DuplicateKeyError as InsertIndexEntry does.
class InPlaceInsert {
 public:
  InPlaceInsert(PageCache& cache, const TableDefinition& table, std::size_t real_index)
      : cache_(cache), table_(table), real_index_(real_index) {}

  std::optional<bool> Run(const IndexEntryBytes& entry, std::size_t key_size,
                          bool counts_as_duplicate, const std::string& table_name,
                          const std::vector<Value>& key_values) {
    const RealIndexDefinition& index = table_.real_indexes[real_index_];
    PageNumber page = index.root_page;
    bool rightmost = true;  // every step so far went to a tail child
    PageRef ref;
    for (int depth = 0;; ++depth) {
      if (depth >= kMaxDepth) return std::nullopt;
      ref = cache_.Get(page);
      if (!marks_.Read(*ref)) return std::nullopt;
      if (ref->Type() == static_cast<std::uint8_t>(PageType::kIndexLeaf)) break;
      if (ref->Type() != static_cast<std::uint8_t>(PageType::kIndexNode)) return std::nullopt;
      const std::size_t slot = marks_.LowerBound(*ref, entry, kChildSize);
      PageNumber tail = ReadIndexLinks(*ref).tail;
      parent_ = page;
      parent_slot_ = slot;
      if (slot < marks_.UsedEnd()) {
        rightmost = false;
        std::span<const std::uint8_t> bytes = EntryAt(*ref, slot);
        if (bytes.size() < kChildSize) return std::nullopt;
        page = ByteReader(bytes, ref->number).BigEndian(bytes.size() - kChildSize, kChildSize);
      } else if (tail != 0) {
        page = tail;
      } else {
        return std::nullopt;
      }
    }
    // Where the new entry goes: the start of the first entry not below it, or the used end.
    const std::size_t used_end = marks_.UsedEnd();
    const std::size_t start = marks_.LowerBound(*ref, entry, 0);
    const bool last = start == used_end;
    if (last && !rightmost) return std::nullopt;
    if (!last && CompareEntryBytes(EntryAt(*ref, start), entry) == 0) {
      ThrowDamaged("an index already holds the entry of a new row", ref->number);
    }
    auto same_key = [&](std::span<const std::uint8_t> other) {
      return other.size() == key_size + kLeafPointerSize &&
             std::equal(entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(key_size),
                        other.begin());
    };
    IndexPageLinks links = ReadIndexLinks(*ref);
    bool duplicate = false;
    if (start > kIndexEntriesOffset) {
      duplicate = same_key(EntryAt(*ref, marks_.StartOf(start - 1)));
    } else if (links.prev != 0) {
      duplicate = EdgeSameKey(links.prev, true, same_key);
    }
    if (!duplicate) {
      if (!last) {
        duplicate = same_key(EntryAt(*ref, start));
      } else if (links.next != 0) {
        duplicate = EdgeSameKey(links.next, false, same_key);
      }
    }
    if (duplicate && index.IsUnique() && counts_as_duplicate) {
      throw DuplicateKeyError(table_, table_name, real_index_, key_values);
    }
    if (used_end - kIndexEntriesOffset + entry.size() > kIndexEntryArea) {
      if (!SplitLeaf(*ref, entry, start, links)) return std::nullopt;
      return !duplicate;
    }
    InsertEntryBytes(cache_.Modify(ref->number), marks_, start, entry);
    return !duplicate;
  }

 private:
  // Splits the full `leaf` (marks read last) with `entry` going in at `start`: its left part
  // moves to a new page linked before it, and the parent gets that page's entry. False, changing
  // nothing, when the leaf is the root or its parent has no room or prefix compression.
  bool SplitLeaf(const Page& leaf, std::span<const std::uint8_t> entry, std::size_t start,
                 const IndexPageLinks& links) {
    if (parent_ == 0) return false;
    const PageRef parent = cache_.Get(parent_);
    IndexEndMarks parent_marks;
    if (!parent_marks.Read(*parent)) return false;
    // The leaf's entries with the new one, as one run of bytes, and where each ends in it.
    const std::size_t used_end = marks_.UsedEnd();
    std::vector<std::uint8_t> run;
    run.reserve(used_end - kIndexEntriesOffset + entry.size());
    std::vector<std::size_t> ends;
    const auto add = [&](std::span<const std::uint8_t> bytes) {
      run.insert(run.end(), bytes.begin(), bytes.end());
      ends.push_back(run.size());
    };
    for (std::size_t at = kIndexEntriesOffset; at < used_end; at = marks_.EndOf(at)) {
      if (at == start) add(entry);
      add(EntryAt(leaf, at));
    }
    if (start == used_end) add(entry);
    const std::size_t cut = SplitPoint(ends, start == used_end && links.next == 0);
    const std::size_t left_size = ends[cut - 1];
    const std::span<const std::uint8_t> bytes(run);
    const std::size_t last_start = cut > 1 ? ends[cut - 2] : 0;
    const std::span<const std::uint8_t> left_last =
        bytes.subspan(last_start, left_size - last_start);
    if (parent_marks.UsedEnd() - kIndexEntriesOffset + left_last.size() + kChildSize >
        kIndexEntryArea) {
      return false;
    }

    const PageNumber fresh = NewIndexPage(cache_, table_.real_indexes[real_index_]);
    SetIndexLink(cache_, links.prev, true, fresh);
    const std::span<const std::size_t> left_ends = std::span(ends).first(cut);
    WriteIndexPageRun(cache_.Modify(fresh), PageType::kIndexLeaf, table_.page,
                      {links.prev, leaf.number, 0}, bytes.first(left_size), left_ends);
    std::vector<std::size_t> right_ends(ends.begin() + static_cast<std::ptrdiff_t>(cut),
                                        ends.end());
    for (std::size_t& end : right_ends)
      end -= left_size;
    WriteIndexPageRun(cache_.Modify(leaf.number), PageType::kIndexLeaf, table_.page,
                      {fresh, links.next, links.tail}, bytes.subspan(left_size), right_ends);
    InsertEntryBytes(cache_.Modify(parent_), parent_marks, parent_slot_,
                     NodeEntry(left_last, fresh));
    return true;
  }

  // The entry of the page read last that starts at `start`.
  std::span<const std::uint8_t> EntryAt(const Page& page, std::size_t start) const {
    return std::span<const std::uint8_t>(page.bytes).subspan(start, marks_.EndOf(start) - start);
  }

  template <typename SameKey>
  bool EdgeSameKey(PageNumber page, bool last, const SameKey& same_key) {
    std::vector<IndexEntryBytes> entries = ReadIndexEntries(*cache_.Get(page));
    if (entries.empty()) return false;
    return same_key(last ? entries.back() : entries.front());
  }

  PageCache& cache_;
  const TableDefinition& table_;
  std::size_t real_index_;
  IndexEndMarks marks_;          // of the page read last
  PageNumber parent_ = 0;        // the node page above the leaf; 0: the leaf is the root
  std::size_t parent_slot_ = 0;  // where the leaf's entry starts on it, or its used end (tail)
};

bool SameKey(const std::optional<IndexEntryBytes>& other, const IndexEntryBytes& entry,
             std::size_t key_size) {
  return other && other->size() == key_size + kLeafPointerSize &&
         std::equal(entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(key_size),
                    other->begin());
}

}  // namespace

bool InsertIndexEntry(PageCache& cache, const TableDefinition& table, const std::string& table_name,
                      std::size_t real_index, const IndexEntryBytes& entry, std::size_t key_size,
                      bool counts_as_duplicate, const std::vector<Value>& key_values) {
  std::optional<bool> fresh =
      InPlaceInsert(cache, table, real_index)
          .Run(entry, key_size, counts_as_duplicate, table_name, key_values);
  if (fresh) return *fresh;
  const RealIndexDefinition& index = table.real_indexes[real_index];
  Tree tree(cache, table, index);
  std::vector<Step> path = tree.Descend(entry);
  Step& leaf = path.back();
  auto at =
      std::lower_bound(leaf.entries.begin(), leaf.entries.end(), entry,
                       [](const auto& a, const auto& b) { return CompareEntryBytes(a, b) < 0; });
  if (at != leaf.entries.end() && *at == entry) {
    ThrowDamaged("an index already holds the entry of a new row", leaf.page);
  }
  std::optional<IndexEntryBytes> before =
      at != leaf.entries.begin() ? std::optional(*(at - 1)) : tree.EdgeEntry(leaf.links.prev, true);
  std::optional<IndexEntryBytes> after =
      at != leaf.entries.end() ? std::optional(*at) : tree.EdgeEntry(leaf.links.next, false);
  bool duplicate = SameKey(before, entry, key_size) || SameKey(after, entry, key_size);
  if (duplicate && index.IsUnique() && counts_as_duplicate) {
    throw DuplicateKeyError(table, table_name, real_index, key_values);
  }
  const bool appended = at == leaf.entries.end();
  leaf.entries.insert(at, entry);
  leaf.dirty = true;
  tree.Store(path, appended);
  return !duplicate;
}

bool RemoveIndexEntry(PageCache& cache, const TableDefinition& table, std::size_t real_index,
                      const IndexEntryBytes& entry, std::size_t key_size) {
  Tree tree(cache, table, table.real_indexes[real_index]);
  std::vector<Step> path = tree.Descend(entry);
  Step& leaf = path.back();
  auto at = std::find(leaf.entries.begin(), leaf.entries.end(), entry);
  if (at == leaf.entries.end()) {
    ThrowDamaged("an index does not hold the entry of a row", leaf.page);
  }
  at = leaf.entries.erase(at);
  std::optional<IndexEntryBytes> before =
      at != leaf.entries.begin() ? std::optional(*(at - 1)) : tree.EdgeEntry(leaf.links.prev, true);
  std::optional<IndexEntryBytes> after =
      at != leaf.entries.end() ? std::optional(*at) : tree.EdgeEntry(leaf.links.next, false);
  bool last_of_key = !SameKey(before, entry, key_size) && !SameKey(after, entry, key_size);
  leaf.dirty = true;
  tree.Store(path, false);
  return last_of_key;
}

}  // namespace vellutab::accessdb
