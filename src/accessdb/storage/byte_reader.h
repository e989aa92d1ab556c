#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "accessdb/storage/damaged.h"

namespace vellutab::accessdb {

// Bounds-checked reads of little- and big-endian fields from one buffer (a page, a row, a long
// value). Every offset and length that comes from the file goes through here; a read outside the
// buffer raises the damaged-file error naming the page the buffer came from.
class ByteReader {
 public:
  ByteReader(std::span<const std::uint8_t> data, std::uint32_t page = kNoPage)
      : data_(data), page_(page) {}

  std::size_t Size() const { return data_.size(); }
  std::uint32_t Page() const { return page_; }
  std::span<const std::uint8_t> Data() const { return data_; }

  std::uint8_t U8(std::size_t offset, SourcePlace where = SourcePlace::Current()) const {
    Check(offset, 1, where);
    return data_[offset];
  }
  std::uint16_t U16(std::size_t offset, SourcePlace where = SourcePlace::Current()) const {
    Check(offset, 2, where);
    return static_cast<std::uint16_t>(data_[offset] | (data_[offset + 1] << 8));
  }
  std::uint32_t U32(std::size_t offset, SourcePlace where = SourcePlace::Current()) const {
    Check(offset, 4, where);
    return LoadU32(offset);
  }
  std::int32_t I32(std::size_t offset, SourcePlace where = SourcePlace::Current()) const {
    return static_cast<std::int32_t>(U32(offset, where));
  }
  std::uint64_t U64(std::size_t offset, SourcePlace where = SourcePlace::Current()) const {
    Check(offset, 8, where);
    return LoadU32(offset) | (static_cast<std::uint64_t>(LoadU32(offset + 4)) << 32);
  }
  double F64(std::size_t offset, SourcePlace where = SourcePlace::Current()) const {
    return std::bit_cast<double>(U64(offset, where));
  }
  float F32(std::size_t offset, SourcePlace where = SourcePlace::Current()) const {
    return std::bit_cast<float>(U32(offset, where));
  }
  // Big-endian unsigned integer of 1..4 bytes (index entries store page numbers this way).
  std::uint32_t BigEndian(std::size_t offset, std::size_t size,
                          SourcePlace where = SourcePlace::Current()) const {
    Check(offset, size, where);
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
      value = (value << 8) | data_[offset + i];
    return value;
  }
  std::span<const std::uint8_t> Bytes(std::size_t offset, std::size_t size,
                                      SourcePlace where = SourcePlace::Current()) const {
    Check(offset, size, where);
    return data_.subspan(offset, size);
  }
  // A reader over a checked sub-range, reporting damage against the same page.
  ByteReader Sub(std::size_t offset, std::size_t size,
                 SourcePlace where = SourcePlace::Current()) const {
    return ByteReader(Bytes(offset, size, where), page_);
  }

  // Raises the damaged-file error for this buffer's page.
  [[noreturn]] void Fail(std::string_view what, SourcePlace where = SourcePlace::Current()) const {
    ThrowDamaged(what, page_, where);
  }

 private:
  void Check(std::size_t offset, std::size_t size, SourcePlace where) const {
    if (offset > data_.size() || size > data_.size() - offset) {
      ThrowDamaged("a field lies outside its structure", page_, where);
    }
  }
  std::uint32_t LoadU32(std::size_t offset) const {
    return static_cast<std::uint32_t>(data_[offset]) |
           (static_cast<std::uint32_t>(data_[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(data_[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(data_[offset + 3]) << 24);
  }

  std::span<const std::uint8_t> data_;
  std::uint32_t page_;
};

}  // namespace vellutab::accessdb
