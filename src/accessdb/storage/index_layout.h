#pragma once

// Where things are on a Jet 4 index page (node or leaf), and the pointers that end its entries.

#include <cstddef>

namespace vellutab::accessdb {

inline constexpr std::size_t kIndexPrevPageOffset = 12;
inline constexpr std::size_t kIndexNextPageOffset = 16;
inline constexpr std::size_t kIndexTailPageOffset = 20;
inline constexpr std::size_t kIndexPrefixLengthOffset = 24;
inline constexpr std::size_t kIndexBitmapOffset = 27;
inline constexpr std::size_t kIndexEntriesOffset = 480;
inline constexpr std::size_t kLeafPointerSize = 4;  // page (3) + row (1)
inline constexpr std::size_t kNodePointerSize = 8;  // page (3) + row (1) + child (4)

}  // namespace vellutab::accessdb
