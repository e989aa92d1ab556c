#pragma once

// Index B-tree pages of Jet 4 / ACE (mdbtools HACKING "Index Pages"; Jackcess IndexData):
//
//   offset  size  meaning
//   0       1     0x03 node page, 0x04 leaf page
//   1       1     0x01
//   2       2     free space
//   4       4     TDEF page of the table
//   12      4     previous page on this level (0 none)
//   16      4     next page on this level (0 none)
//   20      4     node pages: the rightmost child ("tail"), which has no entry of its own
//   24      2     length of the prefix every entry after the first shares with the first
//   27      453   entry-end bitmap: bit b (LSB first) set = an entry ends just before 480 + b
//   480     ...   entries
//
// Leaf entry: key bytes, data page (3 bytes big-endian), row (1 byte).
// Node entry: key bytes, data page (3, BE), row (1), child page (4, BE); the key and row are the
// child's last entry.
//
// Key encoding per column, ascending (descending inverts the column's bytes):
//   flag byte 0x7F value present, 0x00 null (descending 0x80 / 0xFF); Yes/No has no flag byte and
//   stores 0x00 for true, 0xFF for false. Integer/Long/Currency/Large Number/Complex: big-endian
//   with the sign bit flipped. Byte: the byte. Single/Double/Date/Time: big-endian IEEE, sign bit
//   flipped for positives, all bits inverted for negatives. GUID/Binary: 8-byte groups, each
//   followed by 9 when more follow, else by the count of real bytes in the last group. Text/Memo:
//   collation weights ended by 0x00, not reversible (accessdb/collation/text_key.h). Decimal (ACE):
//   sign byte 0xFF then the magnitude; negatives inverted. Date/Time Extended: its 42 stored bytes,
//   grouped like Binary.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "accessdb/storage/index_end_marks.h"
#include "accessdb/storage/index_layout.h"
#include "accessdb/storage/index_page.h"
#include "accessdb/storage/page_cache.h"
#include "accessdb/storage/page_types.h"
#include "accessdb/storage/table_definition.h"
#include "accessdb/storage/value.h"

namespace vellutab::accessdb {

struct IndexEntry {
  std::vector<std::uint8_t> key;
  RowPointer row;
};

// Pull-style walk over an index's leaf entries in key order: the form a query layer drives
// (position, then next, next, ...). `table` and `index` are not owned and must outlive it.
class IndexCursor {
 public:
  IndexCursor(PageCache& cache, const TableDefinition& table, const RealIndexDefinition& index);

  // Positions before the first entry whose key bytes are not less than `start` (empty: before the
  // first entry), descending the tree from the root and halving the leaf's entries.
  void Seek(std::span<const std::uint8_t> start = {});

  // Moves to the next entry (Seek first); false at the end. Raises the damaged-file error on
  // malformed pages, loops in the leaf chain or an entry that sorts before its predecessor.
  bool Next();

  // The current entry; valid after Next returned true.
  const IndexEntry& Entry() const { return current_; }

 private:
  void LoadLeaf(PageRef page);
  // The next entry of the current leaf, or nothing at its end.
  std::optional<std::span<const std::uint8_t>> NextOnLeaf();

  PageCache& cache_;
  const TableDefinition& table_;
  const RealIndexDefinition& index_;
  std::vector<std::uint8_t> start_;
  PageRef page_;
  // The current leaf's entries: found in place by their end marks on a page without prefix
  // compression (entries_ empty, next_ a byte offset), otherwise read one by one through
  // entries_ (next_ counts them).
  IndexEndMarks marks_;
  std::optional<IndexEntryReader> entries_;
  std::size_t next_ = 0;
  std::unordered_set<PageNumber> visited_;
  IndexEntry current_;
  bool have_current_ = false;
};

// Calls `visit` for every leaf entry of the index in key order (walking down to the leftmost leaf,
// then along the leaf chain). Stops early when `visit` returns false. Raises the damaged-file
// error on malformed pages, loops in the chain or an entry that sorts before its predecessor.
void WalkIndex(PageCache& cache, const TableDefinition& table, const RealIndexDefinition& index,
               const std::function<bool(const IndexEntry&)>& visit);

// Like WalkIndex, but starts at the first entry whose key bytes are not less than `start` (a whole
// key or the encoding of its leading columns), descending the tree instead of scanning from the
// left: the seek for equality and range lookups.
void WalkIndexFrom(PageCache& cache, const TableDefinition& table, const RealIndexDefinition& index,
                   std::span<const std::uint8_t> start,
                   const std::function<bool(const IndexEntry&)>& visit);

// The key bytes of `values`, one per leading index column (fewer than the index has gives a prefix
// for WalkIndexFrom). Text and Memo keys use the column's sort order (see
// accessdb/collation/text_key.h). Raises Error for Jet 4 Decimal keys, which cannot be built yet.
std::vector<std::uint8_t> EncodeIndexKey(const TableDefinition& table,
                                         const RealIndexDefinition& index,
                                         const std::vector<Value>& values, bool ace);

// One decoded value per index column, in the index's column order. Text, Memo and Jet 4 Decimal
// keys are not reversible: they come back as kBinary holding the key bytes.
// Raises the damaged-file error when the key is shorter than its columns need.
std::vector<Value> DecodeIndexKey(const TableDefinition& table, const RealIndexDefinition& index,
                                  std::span<const std::uint8_t> key, bool ace);

}  // namespace vellutab::accessdb
