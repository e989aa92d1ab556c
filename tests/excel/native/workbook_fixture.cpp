/*
 * Builds byte images of workbook files for tests. The Put helpers append little-endian numbers and
 * flagged strings, and BiffWriter appends records of id, 16-bit body length and body to its
 * buffer, returning itself so calls chain. SimpleWorkbook lays out a globals part with one
 * BoundSheet per sheet, then each sheet's records between their own Bof and Eof. CompoundFile
 * wraps such a stream in a compound-file container of a chosen layout. WriteTempFile puts bytes on
 * disk, and TempFileRemover deletes that file when it goes out of scope.
 */
#include "workbook_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace vellutab::testing_fixture {

// Low byte first, keeping only the low 16 bits: 0x1234 gives 34 12.
void PutU16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low half first, so 0x11223344 gives 44 33 22 11.
void PutU32(Bytes& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

// memcpy takes the double's raw bits; the shifts then fix the byte order, low byte first.
void PutF64(Bytes& out, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(out, static_cast<std::uint32_t>(bits));
  PutU32(out, static_cast<std::uint32_t>(bits >> 32));
}

// Writes a flag byte (1 wide, 0 not), then each char as one byte, followed by a zero byte when
// wide. The length is not written here; callers put it first.
void PutString16(Bytes& out, std::string_view latin1, bool wide) {
  out.push_back(wide ? 1 : 0);
  for (const char c : latin1) {
    out.push_back(static_cast<std::uint8_t>(c));
    if (wide) out.push_back(0);
  }
}

BiffWriter& BiffWriter::Record(std::uint16_t id, const Bytes& body) {
  PutU16(data_, id);
  PutU16(data_, static_cast<std::uint32_t>(body.size()));
  data_.insert(data_.end(), body.begin(), body.end());
  return *this;
}

// The body is 16 bytes: version, type, then twelve zero bytes.
BiffWriter& BiffWriter::Bof(std::uint16_t type, std::uint16_t version) {
  Bytes body;
  PutU16(body, version);
  PutU16(body, type);
  PutU32(body, 0);
  PutU32(body, 0);
  PutU32(body, 0);
  return Record(0x0809, body);
}

// The first four bytes stay zero; the length byte keeps only the low 8 bits of the name size.
BiffWriter& BiffWriter::BoundSheet(std::string_view name, std::uint8_t type) {
  Bytes body;
  PutU32(body, 0);
  body.push_back(0);
  body.push_back(type);
  body.push_back(static_cast<std::uint8_t>(name.size()));
  PutString16(body, name);
  return Record(0x0085, body);
}

BiffWriter& BiffWriter::Format(std::uint16_t id, std::string_view text) {
  Bytes body;
  PutU16(body, id);
  PutU16(body, static_cast<std::uint32_t>(text.size()));
  PutString16(body, text);
  return Record(0x041E, body);
}

// Only the number format index at offset 2 is set; the rest is zero up to 20 bytes.
BiffWriter& BiffWriter::Xf(std::uint16_t number_format) {
  Bytes body;
  PutU16(body, 0);
  PutU16(body, number_format);
  body.resize(20, 0);
  return Record(0x00E0, body);
}

// Both leading counts are strings.size(). At most one string is split. For strings {"ab","hello"}
// with split_string 1 and split_chars 2, the main record holds "ab" and then count 5 with "he"
// wide, and the CONTINUE record holds a 0 flag then "llo".
BiffWriter& BiffWriter::Sst(const std::vector<std::string>& strings, std::size_t split_string,
                            std::size_t split_chars) {
  Bytes body;
  PutU32(body, static_cast<std::uint32_t>(strings.size()));
  PutU32(body, static_cast<std::uint32_t>(strings.size()));
  Bytes continued;
  bool split_done = false;
  for (std::size_t i = 0; i < strings.size(); ++i) {
    // After a split, every later string goes into the CONTINUE body.
    Bytes& out = split_done ? continued : body;
    const std::string& s = strings[i];
    PutU16(out, static_cast<std::uint32_t>(s.size()));
    // A split_chars of 0, or one not below the string's length, writes the string whole.
    if (i == split_string && split_chars > 0 && split_chars < s.size()) {
      // The first part wide, the rest in a CONTINUE record that switches to single bytes.
      PutString16(out, s.substr(0, split_chars), true);
      continued.push_back(0);
      for (const char c : s.substr(split_chars))
        continued.push_back(static_cast<std::uint8_t>(c));
      split_done = true;
    } else {
      PutString16(out, s, true);
    }
  }
  Record(0x00FC, body);
  // The CONTINUE record follows its main record directly and exists only when a split happened.
  if (split_done) Record(0x003C, continued);
  return *this;
}

BiffWriter& BiffWriter::LabelSst(std::uint16_t row, std::uint16_t col, std::uint32_t index,
                                 std::uint16_t xf) {
  Bytes body;
  PutU16(body, row);
  PutU16(body, col);
  PutU16(body, xf);
  // A 32-bit index into the string table written by Sst.
  PutU32(body, index);
  return Record(0x00FD, body);
}

BiffWriter& BiffWriter::Label(std::uint16_t row, std::uint16_t col, std::string_view text) {
  Bytes body;
  PutU16(body, row);
  PutU16(body, col);
  PutU16(body, 0);
  PutU16(body, static_cast<std::uint32_t>(text.size()));
  PutString16(body, text);
  return Record(0x0204, body);
}

BiffWriter& BiffWriter::Number(std::uint16_t row, std::uint16_t col, double value,
                               std::uint16_t xf) {
  Bytes body;
  PutU16(body, row);
  PutU16(body, col);
  PutU16(body, xf);
  PutF64(body, value);
  return Record(0x0203, body);
}

// The rk value is written as given; any encoding is the caller's.
BiffWriter& BiffWriter::Rk(std::uint16_t row, std::uint16_t col, std::uint32_t rk,
                           std::uint16_t xf) {
  Bytes body;
  PutU16(body, row);
  PutU16(body, col);
  PutU16(body, xf);
  PutU32(body, rk);
  return Record(0x027E, body);
}

// Each value is written as an xf then its rk, and the last column closes the body: first_col 2
// with three values gives 4.
BiffWriter& BiffWriter::MulRk(std::uint16_t row, std::uint16_t first_col,
                              const std::vector<std::uint32_t>& rks, std::uint16_t xf) {
  Bytes body;
  PutU16(body, row);
  PutU16(body, first_col);
  for (const std::uint32_t rk : rks) {
    PutU16(body, xf);
    PutU32(body, rk);
  }
  PutU16(body, static_cast<std::uint32_t>(first_col + rks.size() - 1));
  return Record(0x00BD, body);
}

BiffWriter& BiffWriter::Blank(std::uint16_t row, std::uint16_t col, std::uint16_t xf) {
  Bytes body;
  PutU16(body, row);
  PutU16(body, col);
  PutU16(body, xf);
  return Record(0x0201, body);
}

// The xf is zero; the value byte is followed by 1 for an error or 0 for a boolean.
BiffWriter& BiffWriter::BoolErr(std::uint16_t row, std::uint16_t col, std::uint8_t value,
                                bool error) {
  Bytes body;
  PutU16(body, row);
  PutU16(body, col);
  PutU16(body, 0);
  body.push_back(value);
  body.push_back(error ? 1 : 0);
  return Record(0x0205, body);
}

namespace {
Bytes FormulaHead(std::uint16_t row, std::uint16_t col) {
  Bytes body;
  PutU16(body, row);
  PutU16(body, col);
  PutU16(body, 0);
  return body;
}
// The flags, chn and token length are all zero, so the formula carries no expression to evaluate.
void FormulaTail(Bytes& body) {
  PutU16(body, 0);  // grbit
  PutU32(body, 0);  // chn
  PutU16(body, 0);  // no tokens
}
}  // namespace

BiffWriter& BiffWriter::FormulaNumber(std::uint16_t row, std::uint16_t col, double value) {
  Bytes body = FormulaHead(row, col);
  PutF64(body, value);
  FormulaTail(body);
  return Record(0x0006, body);
}

// Eight result bytes instead of a double: kind first, value third, and two 0xFF bytes last.
BiffWriter& BiffWriter::FormulaSpecial(std::uint16_t row, std::uint16_t col, std::uint8_t kind,
                                       std::uint8_t value) {
  Bytes body = FormulaHead(row, col);
  const Bytes result{kind, 0, value, 0, 0, 0, 0xFF, 0xFF};
  body.insert(body.end(), result.begin(), result.end());
  FormulaTail(body);
  return Record(0x0006, body);
}

BiffWriter& BiffWriter::String(std::string_view text) {
  Bytes body;
  PutU16(body, static_cast<std::uint32_t>(text.size()));
  PutString16(body, text);
  return Record(0x0207, body);
}

// Sector indexes count from the sector after the header. FAT sectors come first, then the DIFAT
// sectors, one directory sector, the mini-FAT sector in the mini layout, then the data sectors.
Bytes CompoundFile(const Bytes& stream, std::string_view stream_name, CfbLayout layout) {
  const bool v4 = layout == CfbLayout::kVersion4;
  const bool mini = layout == CfbLayout::kMiniStream;
  const std::size_t sector = v4 ? 4096 : 512;
  const std::size_t per_fat = sector / 4;
  constexpr std::uint32_t kEnd = 0xFFFFFFFE;
  constexpr std::uint32_t kFree = 0xFFFFFFFF;
  constexpr std::size_t kMini = 64;
  // Matches the cut-off of 4096 written into the header for the mini layout.
  if (mini && stream.size() >= 4096) throw std::runtime_error("too large for the mini stream");
  // In the mini layout the regular data sectors hold the mini stream (the stream padded to
  // 64-byte mini sectors).
  const std::size_t data_bytes = mini ? (stream.size() + kMini - 1) / kMini * kMini : stream.size();
  const std::size_t data_sectors = (data_bytes + sector - 1) / sector;
  const std::size_t extra = mini ? 1 : 0;  // the mini FAT sector
  // The DIFAT layout declares more FAT sectors than the header holds, so a DIFAT sector follows.
  std::size_t fat_sectors = layout == CfbLayout::kDifat ? 110 : 1;
  std::size_t difat_sectors = 0;
  // Finds the fewest FAT sectors whose entries cover every sector, the FAT's own included. With
  // 512-byte sectors there are 128 entries per FAT sector; a 1-sector stream needs 3 sectors, so
  // one FAT sector is enough.
  for (;;) {
    // Each DIFAT sector holds per_fat - 1 FAT numbers plus a link, hence the ceiling division. For
    // 110 FAT sectors at 512 bytes this gives (1 + 126) / 127 = 1.
    difat_sectors = fat_sectors > 109 ? (fat_sectors - 109 + per_fat - 2) / (per_fat - 1) : 0;
    if (fat_sectors * per_fat >= fat_sectors + difat_sectors + 1 + extra + data_sectors) break;
    ++fat_sectors;
  }
  const auto first_difat = static_cast<std::uint32_t>(fat_sectors);
  const auto dir_sector = static_cast<std::uint32_t>(fat_sectors + difat_sectors);
  const auto mini_fat_sector = static_cast<std::uint32_t>(dir_sector + 1);
  const auto first_data = static_cast<std::uint32_t>(dir_sector + 1 + extra);
  const std::size_t total = first_data + data_sectors;

  Bytes out(24, 0);
  const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (std::size_t i = 0; i < 8; ++i)
    out[i] = signature[i];
  PutU16(out, 0x3E);         // minor version
  PutU16(out, v4 ? 4 : 3);   // major version
  PutU16(out, 0xFFFE);       // byte order
  PutU16(out, v4 ? 12 : 9);  // sector shift
  PutU16(out, 6);            // mini sector shift
  out.resize(40, 0);
  PutU32(out, v4 ? 1 : 0);  // directory sectors (version 4 only)
  PutU32(out, static_cast<std::uint32_t>(fat_sectors));
  PutU32(out, dir_sector);
  PutU32(out, 0);
  PutU32(out, mini ? 4096 : 0);  // cut-off 0 keeps every stream in regular sectors
  PutU32(out, mini ? mini_fat_sector : kEnd);
  PutU32(out, mini ? 1 : 0);
  PutU32(out, difat_sectors > 0 ? first_difat : kEnd);
  PutU32(out, static_cast<std::uint32_t>(difat_sectors));
  // FAT sectors start at sector 0, so header slot i holds i; unused slots are free.
  for (std::size_t i = 0; i < 109; ++i) {
    PutU32(out, i < fat_sectors ? static_cast<std::uint32_t>(i) : kFree);
  }
  // Pads the header to a full sector, 4096 bytes in version 4.
  out.resize(sector, 0);
  // FAT.
  for (std::size_t i = 0; i < fat_sectors * per_fat; ++i) {
    std::uint32_t entry = kFree;
    if (i < fat_sectors) {
      // Entries for the FAT's own sectors get this marker.
      entry = 0xFFFFFFFD;
    } else if (i < dir_sector) {
      entry = 0xFFFFFFFC;  // DIFAT sector
    } else if (i == dir_sector || (mini && i == mini_fat_sector)) {
      entry = kEnd;
    } else if (i >= first_data && i < total) {
      // Data sectors chain one to the next, and the last ends the chain.
      entry = i + 1 < total ? static_cast<std::uint32_t>(i + 1) : kEnd;
    }
    PutU32(out, entry);
  }
  // DIFAT sectors: the FAT sector numbers past the first 109, then the next DIFAT sector.
  for (std::size_t d = 0; d < difat_sectors; ++d) {
    // Each DIFAT sector lists per_fat - 1 FAT sector numbers, with free entries past the last FAT
    // sector.
    for (std::size_t i = 0; i + 1 < per_fat; ++i) {
      const std::size_t fat = 109 + d * (per_fat - 1) + i;
      PutU32(out, fat < fat_sectors ? static_cast<std::uint32_t>(fat) : kFree);
    }
    PutU32(out, d + 1 < difat_sectors ? static_cast<std::uint32_t>(first_difat + d + 1) : kEnd);
  }
  // Directory: root and the stream.
  const std::size_t dir_start = out.size();
  // Each entry is 128 bytes: the name as 16-bit units, padded to 64 bytes, and its byte length
  // with the terminator, so "Root Entry" gives 22. Then come type, a 1 byte, free siblings, the
  // child, zeros up to offset 116, the start sector, the size and a zero high size.
  auto entry = [&](std::string_view name, std::uint8_t type, std::uint32_t child,
                   std::uint32_t start, std::uint32_t size) {
    Bytes e;
    for (const char c : name)
      PutU16(e, static_cast<std::uint8_t>(c));
    e.resize(64, 0);
    PutU16(e, name.empty() ? 0 : static_cast<std::uint32_t>(2 * name.size() + 2));
    e.push_back(type);
    e.push_back(1);
    PutU32(e, kFree);
    PutU32(e, kFree);
    PutU32(e, child);
    e.resize(116, 0);
    PutU32(e, start);
    PutU32(e, size);
    PutU32(e, 0);
    out.insert(out.end(), e.begin(), e.end());
  };
  // The root's child is entry 1, the stream. In the mini layout the root also owns the mini stream
  // in the data sectors.
  entry("Root Entry", 5, 1, mini ? first_data : kEnd,
        static_cast<std::uint32_t>(mini ? data_bytes : 0));
  // In the mini layout the stream starts at mini sector 0; otherwise it starts at the first data
  // sector.
  entry(stream_name, 2, kFree, mini ? 0 : first_data, static_cast<std::uint32_t>(stream.size()));
  out.resize(dir_start + sector, 0);
  if (mini) {
    // Mini sectors chain one to the next: 128 bytes gives the entries 1 and then the end marker.
    const std::size_t mini_sectors = data_bytes / kMini;
    for (std::size_t i = 0; i < per_fat; ++i) {
      PutU32(out, i < mini_sectors
                      ? (i + 1 < mini_sectors ? static_cast<std::uint32_t>(i + 1) : kEnd)
                      : kFree);
    }
  }
  out.insert(out.end(), stream.begin(), stream.end());
  // Pads the image to whole sectors, one for the header plus total.
  out.resize(sector * (total + 1), 0);
  return out;
}

// Returns the bare record stream, with the BoundSheet offsets left zero and no container around
// it.
Bytes SimpleWorkbook(const std::vector<std::pair<std::string, Bytes>>& sheets,
                     const Bytes& globals_extra) {
  BiffWriter w;
  w.Bof(0x0005);
  Bytes out = w.Data();
  out.insert(out.end(), globals_extra.begin(), globals_extra.end());
  BiffWriter names;
  for (const auto& [name, body] : sheets)
    names.BoundSheet(name);
  names.Eof();
  out.insert(out.end(), names.Data().begin(), names.Data().end());
  for (const auto& [name, body] : sheets) {
    BiffWriter sheet;
    sheet.Bof(0x0010);
    out.insert(out.end(), sheet.Data().begin(), sheet.Data().end());
    out.insert(out.end(), body.begin(), body.end());
    BiffWriter end;
    end.Eof();
    out.insert(out.end(), end.Data().begin(), end.Data().end());
  }
  return out;
}

// Returns the path without checking that the write succeeded.
std::string WriteTempFile(const std::string& name, const Bytes& bytes) {
  // Test cases run as parallel processes: the process id and a counter keep their files apart.
  static int counter = 0;
  const std::string unique =
      "vellutab_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + "_" + name;
  const std::string path = (std::filesystem::temp_directory_path() / unique).string();
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

TempFileRemover::~TempFileRemover() {
  std::error_code ignored;
  // Errors are ignored, so a missing file does not throw from the destructor.
  std::filesystem::remove(path, ignored);
}

}  // namespace vellutab::testing_fixture
