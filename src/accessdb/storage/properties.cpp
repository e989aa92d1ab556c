/*
 * Reads and writes the property blob format described in properties.h. DecodeProperties walks the
 * blob chunk by chunk and fills a name pool from chunk 0x80, which later entries refer to by
 * index, so the pool has to be read before the block chunks that use it. EncodeProperties writes
 * the pool first for the same reason. PropertyValue and PropertyBytes convert a single value in
 * each direction. FindProperty and PropertyBlock::Find look names up ignoring ASCII case, and
 * SetCalculatedResultTypes uses them to apply each calculated column's ResultType.
 */
#include "accessdb/storage/properties.h"

#include <algorithm>
#include <cstring>

#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/byte_writer.h"
#include "accessdb/storage/text_codec.h"
#include "accessdb/storage/value_decoder.h"
#include "platform/error.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace vellutab::accessdb {

namespace {

// The signature is compared as four bytes, so the string's terminating NUL is part of it.
constexpr char kMagic[] = "MR2";  // followed by NUL: 4 bytes
constexpr std::size_t kMagicSize = 4;
constexpr std::size_t kChunkHeaderSize = 6;  // length (4) + type (2)
constexpr std::uint16_t kNamePoolChunk = 0x80;
constexpr std::size_t kEntryHeaderSize = 8;  // length 2, DDL 1, type 1, name 2, value length 2

// Pool and block names are decoded as plain UTF-16LE, not through DecodeStoredText as text values
// are.
std::string Utf16(std::span<const std::uint8_t> bytes) {
  return unicode::Utf16LeToUtf8(bytes);
}

// Yes/No and Text/Memo are handled here. Any other type goes to DecodeFixedSizeValue, and the new
// reader takes `where`'s page.
Value PropertyValue(ColumnType type, std::span<const std::uint8_t> bytes, const ByteReader& where) {
  ByteReader reader(bytes, where.Page());
  Value value;
  switch (type) {
    case ColumnType::kBoolean:
      // Unlike in rows, a property keeps its Yes/No value in a byte of its own.
      value.kind = ValueKind::kBoolean;
      // An empty Yes/No value reads as false rather than failing.
      value.integer = bytes.empty() ? 0 : (reader.U8(0) != 0 ? 1 : 0);
      return value;
    case ColumnType::kText:
    case ColumnType::kMemo:
      value.kind = ValueKind::kText;
      value.bytes = DecodeStoredText(bytes);
      return value;
    default:
      break;
  }
  // When DecodeFixedSizeValue returns no value, the bytes are kept unchanged as binary.
  if (auto fixed = DecodeFixedSizeValue(type, reader)) return *fixed;
  value.kind = ValueKind::kBinary;
  value.bytes.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return value;
}

}  // namespace

// This is a linear scan, so with duplicate names the first match wins.
const Property* PropertyBlock::Find(std::string_view property_name) const {
  for (const auto& property : properties) {
    if (text::SameText(property.name, property_name)) return &property;
  }
  return nullptr;
}

std::vector<PropertyBlock> DecodeProperties(std::span<const std::uint8_t> blob) {
  std::vector<PropertyBlock> blocks;
  // An empty blob yields no blocks instead of a missing-signature error.
  if (blob.empty()) return blocks;
  ByteReader reader(blob);
  if (std::memcmp(reader.Bytes(0, kMagicSize).data(), kMagic, kMagicSize) != 0) {
    reader.Fail("a property blob lacks its signature");
  }
  std::vector<std::string> names;
  std::size_t offset = kMagicSize;
  // Chunks follow one another, and each chunk length includes its own 6-byte header, so adding
  // chunk_length to offset lands on the next chunk. A length under 6 is refused because it would
  // not get past the header, and a zero length would never advance offset.
  while (offset < blob.size()) {
    std::uint32_t chunk_length = reader.U32(offset);
    std::uint16_t type = reader.U16(offset + 4);
    if (chunk_length < kChunkHeaderSize) reader.Fail("a property chunk is too short");
    // Offsets used below are relative to the start of the chunk.
    ByteReader chunk = reader.Sub(offset, chunk_length);
    if (type == kNamePoolChunk) {
      // Each pool name is a 2-byte byte count followed by that many UTF-16LE bytes, e.g. "Format"
      // takes 2 + 12 bytes. Names are appended in order, so an index counts across every pool
      // chunk read so far.
      for (std::size_t at = kChunkHeaderSize; at < chunk.Size();) {
        std::uint16_t length = chunk.U16(at);
        names.push_back(Utf16(chunk.Bytes(at + 2, length)));
        at += 2u + length;
      }
    } else if (type == 0x00 || type == 0x01) {
      PropertyBlock block;
      // The 4 bytes after the chunk header are the block's own length field, which is not used
      // here. The name length sits at chunk offset 10 and the name starts at 12.
      std::uint16_t name_length = chunk.U16(kChunkHeaderSize + 4);
      block.name = Utf16(chunk.Bytes(kChunkHeaderSize + 6, name_length));
      // Entries follow the block name up to the end of the chunk, and each entry length includes
      // its 8-byte header.
      for (std::size_t at = kChunkHeaderSize + 6 + name_length; at < chunk.Size();) {
        std::uint16_t entry_length = chunk.U16(at);
        // An entry shorter than its header would leave its value fields outside it, and a zero
        // length would never advance `at`.
        if (entry_length < kEntryHeaderSize) chunk.Fail("a property entry is too short");
        ByteReader entry = chunk.Sub(at, entry_length);
        Property property;
        property.ddl = entry.U8(2) != 0;
        std::uint8_t type_code = entry.U8(3);
        property.type = static_cast<ColumnType>(type_code);
        std::uint16_t name_index = entry.U16(4);
        // The pool must already have been read, so an index past its end is treated as damage.
        if (name_index >= names.size()) entry.Fail("a property names a missing pool entry");
        property.name = names[name_index];
        // The value length is at entry offset 6, and the value bytes start at offset 8.
        property.value = PropertyValue(property.type, entry.Bytes(8, entry.U16(6)), entry);
        block.properties.push_back(std::move(property));
        at += entry_length;
      }
      blocks.push_back(std::move(block));
    }
    offset += chunk_length;
  }
  return blocks;
}

namespace {

std::string Utf16Bytes(const std::string& utf8) {
  return unicode::Utf8ToUtf16(utf8, false);
}

// Only Yes/No, Text/Memo and Long can be written. A Long is four little-endian bytes, e.g. 300
// gives 2C 01 00 00.
std::string PropertyBytes(const Property& property) {
  switch (property.type) {
    case ColumnType::kBoolean:
      return std::string(1, property.value.integer != 0 ? '\x01' : '\0');
    case ColumnType::kText:
    case ColumnType::kMemo:
      return Utf16Bytes(property.value.bytes);
    case ColumnType::kLong: {
      std::string bytes(4, '\0');
      for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(property.value.integer >> (8 * i));
      return bytes;
    }
    default:
      throw Error("The property \"" + property.name + "\" has a type that cannot be written.");
  }
}

}  // namespace

std::vector<std::uint8_t> EncodeProperties(const std::vector<PropertyBlock>& blocks) {
  std::vector<std::string> names;
  // Names are interned ignoring case. The first spelling seen is the one stored, and later names
  // that differ only in case share its index.
  auto name_index = [&](const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (text::SameText(names[i], name)) return static_cast<std::uint16_t>(i);
    }
    names.push_back(name);
    return static_cast<std::uint16_t>(names.size() - 1);
  };
  // Every name is interned before the pool is written, because the pool chunk comes first. The
  // later name_index calls only find existing entries.
  for (const auto& block : blocks) {
    for (const auto& property : block.properties)
      name_index(property.name);
  }
  ByteBuilder out;
  out.Raw(std::string(kMagic, kMagicSize));
  // The chunk length is not known until the pool has been written, so a zero goes out here and
  // PutU32At patches it when the chunk ends.
  std::size_t chunk = out.Size();
  out.U32(0);
  out.U16(kNamePoolChunk);
  for (const auto& name : names) {
    std::string utf16 = Utf16Bytes(name);
    out.U16(static_cast<std::uint16_t>(utf16.size()));
    out.Raw(utf16);
  }
  out.PutU32At(chunk, static_cast<std::uint32_t>(out.Size() - chunk));
  for (const auto& block : blocks) {
    chunk = out.Size();
    out.U32(0);
    // An empty block name marks the object's own block (0x00), and any other name marks a column's
    // block (0x01).
    out.U16(block.name.empty() ? 0x00 : 0x01);
    std::string name = Utf16Bytes(block.name);
    // This field holds 6 plus the name's byte length, and DecodeProperties skips it.
    out.U32(static_cast<std::uint32_t>(6 + name.size()));
    out.U16(static_cast<std::uint16_t>(name.size()));
    out.Raw(name);
    for (const auto& property : block.properties) {
      std::string value = PropertyBytes(property);
      // The entry length counts the 8-byte header plus the value, e.g. a Yes/No entry is 9 bytes.
      out.U16(static_cast<std::uint16_t>(kEntryHeaderSize + value.size()));
      out.U8(property.ddl ? 1 : 0);
      out.U8(static_cast<std::uint8_t>(property.type));
      out.U16(name_index(property.name));
      out.U16(static_cast<std::uint16_t>(value.size()));
      out.Raw(value);
    }
    out.PutU32At(chunk, static_cast<std::uint32_t>(out.Size() - chunk));
  }
  return out.Take();
}

// The blob is decoded only when a calculated column exists, so a malformed blob is an error only
// for tables that need it.
void SetCalculatedResultTypes(TableDefinition& table, std::string_view properties_blob) {
  if (std::none_of(table.columns.begin(), table.columns.end(),
                   [](const ColumnDefinition& c) { return c.IsCalculated(); })) {
    return;
  }
  const std::vector<PropertyBlock> blocks = DecodeProperties(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(properties_blob.data()), properties_blob.size()));
  for (auto& column : table.columns) {
    if (!column.IsCalculated()) continue;
    const Property* result = FindProperty(blocks, column.name, "ResultType");
    // ResultType is applied only when it decoded as an integer naming a known column type;
    // otherwise the column keeps the type from its descriptor.
    if (result != nullptr && result->value.kind == ValueKind::kInteger &&
        IsKnownColumnType(static_cast<std::uint8_t>(result->value.integer))) {
      column.result_type = static_cast<ColumnType>(result->value.integer);
    }
  }
}

// Blocks with a matching name are searched in order, so when several share a name, a later one is
// consulted if the earlier ones lack the property.
const Property* FindProperty(const std::vector<PropertyBlock>& blocks, std::string_view block_name,
                             std::string_view property_name) {
  for (const auto& block : blocks) {
    if (!text::SameText(block.name, block_name)) continue;
    if (const Property* found = block.Find(property_name)) return found;
  }
  return nullptr;
}

}  // namespace vellutab::accessdb
