#pragma once

// Index keys of Text and Memo values in the two "General" sort orders of Jet 4 / ACE files.
// Layout as documented by Jackcess (GeneralLegacyIndexCodes, GeneralIndexCodes) and checked
// against the index pages of Access-made files; the weights come from the generated run tables
// (collation_tables.h). After the column's flag byte:
//
//   part                 bytes
//   inline weights       per code unit of the first 255, trailing spaces dropped: its weights
//                        (1 byte per letter in General Legacy, 2 in General); none for ignored
//                        and unprintable units; each surrogate unit weighs as an accented
//                        letter of its own (two bytes in the B0-B8 block, accent byte 3F)
//   end of weights       0x01
//   extra weights        only when a unit has accent weights: one or more bytes per weighted
//                        position, 0x02 where a position has none, trailing 0x02/0x00 dropped
//   flags, unprintables  only when there are flagged or unprintable units: 0x01 0x01, then the
//                        flags (three 2-bit codes per byte under 0x80, trailing code 3 dropped)
//                        and FF 02 80 FF 80 when flags exist, 0xFF when both exist, then 0x01
//                        and per unprintable unit: 0x80|hi, lo of (7 + 4 * its position among
//                        the extra weights), 0x06, its code bytes
//   end                  ascending 0x00; descending 0x00, every byte above inverted, then 0x00

#include <cstdint>
#include <string_view>
#include <vector>

namespace vellutab::accessdb {

enum class SortOrder : std::uint8_t {
  kGeneralLegacy,  // Jet 4, Access 2007 and 2019+ files; what new files get
  kGeneral,        // the Access 2010 and 2016 default
};

// The sort order a file uses for text keys, from the sort-order version byte of a column
// descriptor or of the database header (1 = General, anything else General Legacy). The LCID is
// not consulted: locale sort orders other than 1033 are not modelled and get the same keys.
SortOrder SortOrderFromVersion(std::uint8_t sort_version);

// The version byte that names `order` in a column descriptor or the database header.
std::uint8_t SortVersionOf(SortOrder order);

// Appends to `out` the key bytes of a non-null text value given as UTF-16 code units: everything
// after the flag byte, end bytes included, inverted when `descending`. Only the first 255 code
// units count and trailing spaces do not; values differing only in case get equal keys.
void AppendTextKey(std::vector<std::uint8_t>& out, std::u16string_view text, SortOrder order,
                   bool descending);

// The same for UTF-8 text (invalid bytes count as U+FFFD).
void AppendTextKeyUtf8(std::vector<std::uint8_t>& out, std::string_view utf8, SortOrder order,
                       bool descending);

}  // namespace vellutab::accessdb
