#include "excel/native/xlsb_reader.h"

#include <cstring>
#include <span>

#include "excel/native/biff_reader.h"
#include "excel/native/byte_reader.h"
#include "excel/native/xlsx_parts.h"
#include "excel/native/xml_tokenizer.h"
#include "platform/error.h"
#include "platform/unicode.h"

namespace vellutab {
namespace {

// Record types read; see the table in xlsb_reader.h.
namespace brt {
constexpr std::uint32_t kRowHdr = 0x00;
constexpr std::uint32_t kCellBlank = 0x01;
constexpr std::uint32_t kCellRk = 0x02;
constexpr std::uint32_t kCellError = 0x03;
constexpr std::uint32_t kCellBool = 0x04;
constexpr std::uint32_t kCellReal = 0x05;
constexpr std::uint32_t kCellSt = 0x06;
constexpr std::uint32_t kCellIsst = 0x07;
constexpr std::uint32_t kFmlaString = 0x08;
constexpr std::uint32_t kFmlaNum = 0x09;
constexpr std::uint32_t kFmlaBool = 0x0A;
constexpr std::uint32_t kFmlaError = 0x0B;
constexpr std::uint32_t kShortBlank = 0x0C;
constexpr std::uint32_t kShortRk = 0x0D;
constexpr std::uint32_t kShortError = 0x0E;
constexpr std::uint32_t kShortBool = 0x0F;
constexpr std::uint32_t kShortReal = 0x10;
constexpr std::uint32_t kShortSt = 0x11;
constexpr std::uint32_t kShortIsst = 0x12;
constexpr std::uint32_t kSstItem = 0x13;
constexpr std::uint32_t kFmt = 0x2C;
constexpr std::uint32_t kXf = 0x2F;
constexpr std::uint32_t kCellRString = 0x3E;
constexpr std::uint32_t kBeginSheetData = 0x91;
constexpr std::uint32_t kEndSheetData = 0x92;
constexpr std::uint32_t kWbProp = 0x99;
constexpr std::uint32_t kBundleSh = 0x9C;
constexpr std::uint32_t kBeginCellXfs = 0x269;
constexpr std::uint32_t kEndCellXfs = 0x26A;
}  // namespace brt

// No record Excel writes comes near this; a larger one is taken for damage rather than buffered.
constexpr std::size_t kMaxRecordSize = std::size_t{16} << 20;

// The records of a part, read from its streamed bytes. Each payload is handed out whole, so the
// readers below see it through one bounds-checked ByteReader.
class RecordStream {
 public:
  explicit RecordStream(TXmlSource& source) : source_(source) {}

  // The next record; false at the end of the part. Raises Error when a record is cut short.
  bool Next(std::uint32_t& type, ByteReader& body) {
    std::uint8_t byte = 0;
    if (!Byte(byte)) return false;
    type = byte & 0x7Fu;
    if (byte & 0x80) {
      if (!Byte(byte)) throw Error("a record header is cut short");
      type |= static_cast<std::uint32_t>(byte & 0x7F) << 7;
    }
    std::size_t size = 0;
    for (int shift = 0; shift < 28; shift += 7) {
      if (!Byte(byte)) throw Error("a record header is cut short");
      size |= static_cast<std::size_t>(byte & 0x7F) << shift;
      if (!(byte & 0x80)) break;
    }
    if (size > kMaxRecordSize) throw Error("a record is larger than the reader accepts");
    if (!Fill(size)) throw Error("a record runs past the end of the part");
    body = ByteReader(std::span<const std::uint8_t>(buffer_.data() + at_, size));
    at_ += size;
    return true;
  }

 private:
  bool Byte(std::uint8_t& byte) {
    if (!Fill(1)) return false;
    byte = buffer_[at_++];
    return true;
  }

  // Makes `count` bytes available from at_ on; false when the part ends first.
  bool Fill(std::size_t count) {
    if (end_ - at_ >= count) return true;
    if (at_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + at_, end_ - at_);
      end_ -= at_;
      at_ = 0;
    }
    if (buffer_.size() < count) buffer_.resize(std::max(count, kChunk));
    while (end_ < count) {
      const std::size_t got =
          source_.Read(reinterpret_cast<char*>(buffer_.data() + end_), buffer_.size() - end_);
      if (got == 0) return false;
      end_ += got;
    }
    return true;
  }

  static constexpr std::size_t kChunk = 1 << 16;
  TXmlSource& source_;
  std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(kChunk);
  std::size_t at_ = 0;
  std::size_t end_ = 0;
};

// A text: a u32 count of UTF-16 code units, then the units; the count 0xFFFFFFFF is no text.
std::string WideText(ByteReader& body) {
  const std::uint32_t count = body.U32();
  if (count == 0xFFFFFFFF) return {};
  if (count > body.Remaining() / 2) throw Error("a text runs past the end of its record");
  std::string text = unicode::Utf16LeToUtf8(body.Bytes(std::size_t{count} * 2));
  if (text.size() > kMaxCellText) text.resize(kMaxCellText);
  return text;
}

// Runs `read` over every record of the part, to its end so that the package checks the whole
// part; any failure is reported as damage to the part.
template <typename Read>
void ReadRecords(TXmlSource& source, std::string_view part, Read read) {
  try {
    RecordStream records(source);
    std::uint32_t type = 0;
    ByteReader body;
    while (records.Next(type, body))
      read(type, body);
  } catch (const Error& e) {
    const std::string what = e.what();
    // The package's own messages already name the part.
    if (what.starts_with("The part ")) throw;
    RaiseDamagedPart(part, what);
  }
}

}  // namespace

void ReadBinaryStylesPart(TXmlSource& source, TNativeWorkbook& workbook) {
  bool in_cell_formats = false;
  ReadRecords(source, source.Name(), [&](std::uint32_t type, ByteReader& body) {
    if (type == brt::kFmt) {
      const std::uint16_t id = body.U16();
      workbook.NumberFormats().SetFormat(id, WideText(body));
    } else if (type == brt::kBeginCellXfs) {
      in_cell_formats = true;
    } else if (type == brt::kEndCellXfs) {
      in_cell_formats = false;
    } else if (type == brt::kXf && in_cell_formats) {
      body.U16();  // the parent style
      workbook.AddCellFormat(body.U16());
    }
  });
}

void ReadBinarySharedStringsPart(TXmlSource& source, TNativeWorkbook& workbook) {
  std::size_t total_bytes = 0;
  ReadRecords(source, source.Name(), [&](std::uint32_t type, ByteReader& body) {
    if (type != brt::kSstItem) return;
    body.U8();  // flags: formatting and phonetic runs follow the text
    std::string text = WideText(body);
    total_bytes += text.size();
    if (workbook.SharedStringCount() >= kMaxSharedStrings || total_bytes > kMaxSharedStringBytes) {
      throw Error("it holds more shared strings than the reader accepts");
    }
    workbook.AddSharedString(std::move(text));
  });
}

TXlsxWorkbookPart ReadBinaryWorkbookPart(TXmlSource& source) {
  TXlsxWorkbookPart book;
  ReadRecords(source, source.Name(), [&](std::uint32_t type, ByteReader& body) {
    if (type == brt::kWbProp) {
      book.Date1904 = (body.U32() & 1) != 0;
    } else if (type == brt::kBundleSh) {
      // Hidden sheets are read like visible ones.
      const std::uint32_t state = body.U32();
      body.U32();  // tab id
      TXlsxSheetEntry entry;
      entry.State = state == 0 ? "visible" : state == 1 ? "hidden" : "veryHidden";
      entry.RelationshipId = WideText(body);
      entry.Name = WideText(body);
      book.Sheets.push_back(std::move(entry));
    }
  });
  return book;
}

void ReadBinaryWorksheetPart(TXmlSource& source, TNativeWorkbook& workbook, TNativeSheet& sheet,
                             std::uint64_t& cell_budget) {
  TCellStore& cells = sheet.Cells();
  bool in_data = false;
  bool has_row = false;
  std::uint32_t row = 0;
  std::int64_t previous_column = -1;
  ReadRecords(source, source.Name(), [&](std::uint32_t type, ByteReader& body) {
    if (type == brt::kBeginSheetData) {
      in_data = true;
      return;
    }
    if (type == brt::kEndSheetData) in_data = false;
    if (!in_data) return;
    if (type == brt::kRowHdr) {
      row = body.U32();
      has_row = true;
      previous_column = -1;
      return;
    }
    const bool short_form = type >= brt::kShortBlank && type <= brt::kShortIsst;
    if (!short_form && !(type >= brt::kCellBlank && type <= brt::kFmlaError) &&
        type != brt::kCellRString) {
      return;
    }
    const std::uint32_t column =
        short_form ? static_cast<std::uint32_t>(previous_column + 1) : body.U32();
    const std::uint32_t format = body.U32() & 0xFFFFFF;
    previous_column = column;
    // Cells before any row, or outside the sheet's limits, are left out.
    if (!has_row || column > TCellStore::kMaxColumn || row > TCellStore::kMaxRow) return;
    if (cell_budget == 0) throw Error("it holds more cells than the reader accepts");
    --cell_budget;
    switch (type) {
      case brt::kCellBlank:
      case brt::kShortBlank:
        cells.SetBlank(column, row, format);
        break;
      case brt::kCellRk:
      case brt::kShortRk:
        cells.SetNumber(column, row, format, RkValue(body.U32()));
        break;
      case brt::kCellError:
      case brt::kShortError:
        cells.SetError(column, row, format, CellErrorFromBiff(body.U8()));
        break;
      case brt::kCellBool:
      case brt::kShortBool:
        cells.SetBoolean(column, row, format, body.U8() != 0);
        break;
      case brt::kCellReal:
      case brt::kShortReal:
        cells.SetNumber(column, row, format, body.F64());
        break;
      case brt::kCellSt:
      case brt::kShortSt:
        cells.SetString(column, row, format, workbook.AddSharedString(WideText(body)));
        break;
      case brt::kCellIsst:
      case brt::kShortIsst: {
        const std::uint32_t index = body.U32();
        // An index past the table names no string: the cell is left out.
        if (index < workbook.SharedStringCount()) cells.SetString(column, row, format, index);
        break;
      }
      case brt::kCellRString:
        body.U8();  // flags: formatting and phonetic runs follow the text
        cells.SetString(column, row, format, workbook.AddSharedString(WideText(body)));
        break;
      case brt::kFmlaString:
        cells.SetFormulaString(column, row, format, WideText(body));
        break;
      case brt::kFmlaNum:
        cells.SetFormulaNumber(column, row, format, body.F64());
        break;
      case brt::kFmlaBool:
        cells.SetFormulaBoolean(column, row, format, body.U8() != 0);
        break;
      case brt::kFmlaError:
        cells.SetFormulaError(column, row, format, CellErrorFromBiff(body.U8()));
        break;
      default:
        break;
    }
  });
}

}  // namespace vellutab
