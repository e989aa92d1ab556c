/*
 * Builds a BIFF8 workbook stream in memory from the sheets, wraps it in a version 3 compound file
 * and writes the whole file at once. SheetStream turns each sheet's cells into records and gathers
 * their texts into one table shared by all sheets. WorkbookStream then writes the globals (fonts,
 * formats, cell formats, sheet entries, shared strings) ahead of the sheet streams, and patches
 * each sheet entry with its sheet's offset. CompoundFile lays the stream out in 512-byte sectors
 * behind a header, the FAT and one directory sector.
 */
#include "xls_writer.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>

#include "platform/error.h"
#include "platform/unicode.h"

namespace vellutab::workbook {

namespace {

using Bytes = std::string;  // raw bytes

// Of the records written here, only the shared string table can outgrow this, and it is split into
// CONTINUE records.
constexpr std::size_t kMaxRecordBody = 8224;
constexpr std::size_t kMaxRows = 65536;
constexpr std::size_t kMaxColumns = 256;
// The id of the one custom number format; the FORMAT record and the date XF must both use it.
constexpr std::uint16_t kDateFormatId = 164;
// Cell formats: 0-14 are the style formats Excel expects first, 15 the default cell format.
constexpr std::uint16_t kGeneralXf = 15;
// XF records are written in order, so the date XF lands at 16, right after the default one at 15;
// reordering the XF records means changing these constants.
constexpr std::uint16_t kDateXf = 16;

// Each Put helper appends bytes low byte first: PutU16 of 0x0600 adds 00, then 06.
void PutU8(Bytes& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
}
void PutU16(Bytes& out, unsigned value) {
  PutU8(out, value);
  PutU8(out, value >> 8);
}
void PutU32(Bytes& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}
// The double's bits are copied unchanged and written low word first, giving its IEEE 754 bytes in
// little-endian order.
void PutF64(Bytes& out, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(out, static_cast<std::uint32_t>(bits));
  PutU32(out, static_cast<std::uint32_t>(bits >> 32));
}
// Overwrites four bytes already in the buffer, for fields known only later; at + 3 must lie inside
// it.
void SetU32(Bytes& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The body size goes in a 16-bit field, so callers must keep bodies within kMaxRecordBody.
void Record(Bytes& stream, unsigned id, const Bytes& body) {
  PutU16(stream, id);
  PutU16(stream, static_cast<unsigned>(body.size()));
  stream += body;
}

// A string with a 16-bit (or 8-bit) character count and the flags byte, always as UTF-16.
Bytes WideString(const std::string& utf8, bool short_count) {
  // count is in UTF-16 units, so a character needing a surrogate pair counts twice.
  const std::string units = unicode::Utf8ToUtf16(utf8, false);
  const std::size_t count = units.size() / 2;
  // Over 255 units with a one-byte count, or 65535 with a two-byte one, raises an Error instead of
  // cutting the text.
  if (count > (short_count ? 0xFFu : 0xFFFFu)) throw Error("Text too long for a workbook: " + utf8);
  Bytes out;
  short_count ? PutU8(out, static_cast<unsigned>(count))
              : PutU16(out, static_cast<unsigned>(count));
  PutU8(out, 1);
  return out + units;
}

Bytes Bof(unsigned type) {
  Bytes body;
  PutU16(body, 0x0600);
  PutU16(body, type);
  PutU16(body, 0x0DBB);  // build
  PutU16(body, 0x07CC);  // year
  PutU32(body, 0);
  PutU32(body, 0x06);  // lowest version that saved it: BIFF8
  return body;
}

Bytes Font() {
  Bytes body;
  PutU16(body, 200);  // 10 points
  PutU16(body, 0);
  PutU16(body, 0x7FFF);  // the window text colour
  PutU16(body, 400);     // normal weight
  PutU16(body, 0);
  PutU8(body, 0);
  PutU8(body, 0);
  PutU8(body, 0);
  PutU8(body, 0);
  return body + WideString("Arial", true);
}

Bytes Xf(unsigned number_format, bool style) {
  Bytes body;
  PutU16(body, 0);
  PutU16(body, number_format);
  PutU16(body, style ? 0xFFF5 : 0x0001);  // locked; a style has no parent
  PutU8(body, 0x20);                      // bottom aligned
  PutU8(body, 0);
  PutU8(body, 0);
  // Only a cell XF with a format other than 0 sets this flag; XF 15 and the style XFs leave it
  // clear.
  PutU8(body, !style && number_format != 0 ? 0x04 : 0);  // its own number format
  PutU32(body, 0);
  PutU32(body, 0);
  PutU16(body, 0x20C0);  // default pattern colours
  return body;
}

// The SST record and its CONTINUE records. A string cut at a record end goes on after a new
// flags byte; its count and flags are never cut.
void SharedStrings(Bytes& stream, const std::vector<std::string>& strings) {
  // records[0] is the SST body and any later ones are CONTINUE bodies; both counts are the number
  // of distinct strings.
  std::vector<Bytes> records(1);
  PutU32(records[0], static_cast<std::uint32_t>(strings.size()));
  PutU32(records[0], static_cast<std::uint32_t>(strings.size()));
  for (const auto& text : strings) {
    const Bytes whole = WideString(text, false);
    // A string starts in the current record only if its count, flags byte and one character fit:
    // with 8220 bytes used, 8220 + 5 exceeds 8224 and a new record begins.
    if (records.back().size() + 3 + 2 > kMaxRecordBody) records.emplace_back();
    records.back() += whole.substr(0, 3);
    for (std::size_t at = 3; at < whole.size();) {
      // Rounded down to even so no UTF-16 unit is split: with 8221 bytes used the room is 2, one
      // character.
      std::size_t room = (kMaxRecordBody - records.back().size()) / 2 * 2;
      if (room == 0) {
        records.emplace_back();
        PutU8(records.back(), 1);
        // The new CONTINUE record starts with a flags byte of 1, leaving 8222 bytes for
        // characters.
        room = (kMaxRecordBody - 1) / 2 * 2;
      }
      const std::size_t take = std::min(room, whole.size() - at);
      records.back() += whole.substr(at, take);
      at += take;
    }
  }
  for (std::size_t i = 0; i < records.size(); ++i)
    Record(stream, i == 0 ? 0x00FC : 0x003C, records[i]);
}

Bytes SheetStream(const Sheet& sheet, bool first,
                  std::map<std::string, std::uint32_t>& string_index,
                  std::vector<std::string>& strings) {
  if (sheet.rows.size() > kMaxRows) throw Error("Too many rows for an .xls sheet: " + sheet.name);
  std::size_t columns = 0;
  // The widest row sets the column count, as rows may differ in length.
  for (const auto& row : sheet.rows)
    columns = std::max(columns, row.size());
  if (columns > kMaxColumns) throw Error("Too many columns for an .xls sheet: " + sheet.name);
  Bytes out;
  Record(out, 0x0809, Bof(0x0010));
  Bytes dimensions;
  PutU32(dimensions, 0);
  // A sheet of 13 rows and 6 columns gets 13 and 6 as its ends.
  PutU32(dimensions, static_cast<std::uint32_t>(sheet.rows.size()));
  PutU16(dimensions, 0);
  PutU16(dimensions, static_cast<unsigned>(columns));
  PutU16(dimensions, 0);
  Record(out, 0x0200, dimensions);
  for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
    for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
      const Cell& cell = sheet.rows[r][c];
      // Empty cells get no record at all.
      if (std::holds_alternative<std::monostate>(cell)) continue;
      Bytes body;
      PutU16(body, static_cast<unsigned>(r));
      PutU16(body, static_cast<unsigned>(c));
      if (const auto* text = std::get_if<std::string>(&cell)) {
        // The index is shared across sheets, so each text is stored once: eight "Yes" cells need
        // one entry.
        auto [it, added] = string_index.emplace(*text, strings.size());
        if (added) strings.push_back(*text);
        PutU16(body, kGeneralXf);
        PutU32(body, it->second);
        Record(out, 0x00FD, body);
      } else if (std::holds_alternative<XmlCell>(cell)) {
        throw Error("The .xls writer takes texts, numbers and dates only.");
      } else {
        // What is left is a date, written as its serial with the date XF, or a number with the
        // General XF.
        const auto* date = std::get_if<DateCell>(&cell);
        PutU16(body, date != nullptr ? kDateXf : kGeneralXf);
        PutF64(body, date != nullptr ? date->serial : std::get<double>(cell));
        Record(out, 0x0203, body);
      }
    }
  }
  Bytes window;
  PutU16(window, first ? 0x06B6 : 0x00B6);  // grid, headers, zeros shown; the first selected
  PutU16(window, 0);
  PutU16(window, 0);
  PutU32(window, 64);  // header colour: the default
  // Zero bytes pad the body to 18 for the fields after the header colour.
  window.resize(18, '\0');
  Record(out, 0x023E, window);
  Record(out, 0x000A, {});
  return out;
}

Bytes WorkbookStream(const std::vector<Sheet>& sheets) {
  std::map<std::string, std::uint32_t> string_index;
  std::vector<std::string> strings;
  std::vector<Bytes> sheet_streams;
  sheet_streams.reserve(sheets.size());
  // Sheets are built first because that fills the shared strings the globals hold; only the first
  // sheet sees sheet_streams empty and is marked selected.
  for (const auto& sheet : sheets)
    sheet_streams.push_back(SheetStream(sheet, sheet_streams.empty(), string_index, strings));

  Bytes out;
  Record(out, 0x0809, Bof(0x0005));
  Bytes code_page;
  PutU16(code_page, 1200);
  Record(out, 0x0042, code_page);
  Bytes window;
  for (unsigned value : {0u, 0u, 0x3000u, 0x1E00u, 0x0038u, 0u, 0u, 1u, 0x0258u})
    PutU16(window, value);  // position, size, scroll bars and tabs shown, first sheet active
  Record(out, 0x003D, window);
  for (int i = 0; i < 4; ++i)  // fonts 0-3; Excel numbers the next one 5
    Record(out, 0x0031, Font());
  Bytes format;
  PutU16(format, kDateFormatId);
  Record(out, 0x041E, format + WideString("yyyy-mm-dd", false));
  for (unsigned i = 0; i < kGeneralXf; ++i)
    Record(out, 0x00E0, Xf(0, true));
  Record(out, 0x00E0, Xf(0, false));
  Record(out, 0x00E0, Xf(kDateFormatId, false));
  Bytes style;
  PutU16(style, 0x8000);  // built-in style "Normal" on format 0
  PutU8(style, 0);
  PutU8(style, 0xFF);
  Record(out, 0x0293, style);
  std::vector<std::size_t> offset_fields;
  for (const auto& sheet : sheets) {
    Bytes body;
    PutU32(body, 0);  // set below, once the globals' size is known
    PutU8(body, 0);   // visible
    PutU8(body, 0);   // worksheet
    const Bytes name = WideString(sheet.name, true);
    // The offset is the body's first field, 4 bytes past the record's id and size, which is where
    // SetU32 writes it later.
    offset_fields.push_back(out.size() + 4);
    Record(out, 0x0085, body + name);
  }
  // With no sheets there are no BOUNDSHEET records and the table holds only its two zero counts.
  SharedStrings(out, strings);
  Record(out, 0x000A, {});
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    // Each sheet starts where the stream ends before it: if the globals take 1200 bytes, the first
    // sheet is at 1200, the second at 1200 plus the first's length.
    SetU32(out, offset_fields[s], static_cast<std::uint32_t>(out.size()));
    out += sheet_streams[s];
  }
  return out;
}

// The stream in a version 3 compound file: header, FAT sectors, the directory sector, the
// stream's sectors in one chain.
Bytes CompoundFile(Bytes stream) {
  constexpr std::size_t kSector = 512;
  constexpr std::size_t kPerFat = kSector / 4;
  constexpr std::uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFat = 0xFFFFFFFD;
  // Streams under the cut-off would belong in the mini stream; padding keeps them out of it.
  if (stream.size() < 4096) stream.resize(4096, '\0');
  // Rounded up: 4096 bytes give 8 sectors.
  const std::size_t data_sectors = (stream.size() + kSector - 1) / kSector;
  std::size_t fat_sectors = 1;
  // The FAT's 128 entries per sector must cover the FAT sectors, the directory and the data: for 8
  // data sectors one FAT sector will do, as 128 ≥ 1 + 1 + 8.
  while (fat_sectors * kPerFat < fat_sectors + 1 + data_sectors)
    ++fat_sectors;
  // No DIFAT is written, so the header's 109 slots bound the file at 109 × 128 sectors, about 7
  // MB.
  if (fat_sectors > 109) throw Error("Workbook too large for an .xls file.");
  const std::size_t dir_sector = fat_sectors;
  const std::size_t first_data = dir_sector + 1;

  Bytes out = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  out.resize(24, '\0');  // and a zero class id
  PutU16(out, 0x003E);
  PutU16(out, 3);
  PutU16(out, 0xFFFE);
  PutU16(out, 9);
  PutU16(out, 6);
  out.resize(40, '\0');
  PutU32(out, 0);  // directory sectors: not counted in version 3
  PutU32(out, static_cast<std::uint32_t>(fat_sectors));
  PutU32(out, static_cast<std::uint32_t>(dir_sector));
  PutU32(out, 0);
  PutU32(out, 4096);
  PutU32(out, kEnd);
  PutU32(out, 0);
  PutU32(out, kEnd);
  PutU32(out, 0);
  // 76 + 109 × 4 = 512 bytes, the whole header sector.
  for (std::size_t i = 0; i < 109; ++i)
    PutU32(out, i < fat_sectors ? static_cast<std::uint32_t>(i) : kFree);

  for (std::size_t i = 0; i < fat_sectors * kPerFat; ++i) {
    std::uint32_t entry = kFree;
    // FAT sectors are marked as such, the directory is a chain of one, each data sector points to
    // the next and the last ends the chain; everything else stays free.
    if (i < fat_sectors) {
      entry = kFat;
    } else if (i == dir_sector) {
      entry = kEnd;
    } else if (i >= first_data && i < first_data + data_sectors) {
      entry = i + 1 < first_data + data_sectors ? static_cast<std::uint32_t>(i + 1) : kEnd;
    }
    PutU32(out, entry);
  }

  auto entry = [&out](const std::string& name, unsigned type, std::uint32_t child,
                      std::uint32_t start, std::uint32_t size) {
    Bytes e = unicode::Utf8ToUtf16(name, false);
    e.resize(64, '\0');
    // name.size() counts UTF-8 bytes, equal to characters for these ASCII names: "Workbook" gives
    // 18, with the terminator.
    PutU16(e, name.empty() ? 0 : static_cast<unsigned>(2 * name.size() + 2));
    PutU8(e, type);
    PutU8(e, 1);  // black
    PutU32(e, kFree);
    PutU32(e, kFree);
    PutU32(e, child);
    e.resize(116, '\0');  // class id, state bits, times
    PutU32(e, start);
    PutU32(e, size);
    PutU32(e, 0);
    out += e;
  };
  // The root has no stream and points to entry 1, "Workbook"; two empty entries fill the sector,
  // four of 128 bytes.
  entry("Root Entry", 5, 1, kEnd, 0);
  entry("Workbook", 2, kFree, static_cast<std::uint32_t>(first_data),
        static_cast<std::uint32_t>(stream.size()));
  entry("", 0, kFree, 0, 0);
  entry("", 0, kFree, 0, 0);
  out += stream;
  // Pads to whole sectors: the header plus every FAT, directory and data sector.
  out.resize(kSector * (1 + first_data + data_sectors), '\0');
  return out;
}

}  // namespace

void WriteXls(const std::string& path, const std::vector<Sheet>& sheets) {
  // The file is built in memory first, so a format error raises before the file is touched.
  const Bytes file = CompoundFile(WorkbookStream(sheets));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  out.close();
  // One check after close catches a failed open, write or close.
  if (!out) throw Error("Cannot write the workbook \"" + path + "\".");
}

}  // namespace vellutab::workbook
