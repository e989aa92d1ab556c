/*
 * Reads binary workbooks into a TNativeWorkbook. ReadBinaryWorkbook takes the "Workbook" or "Book"
 * stream from a compound file, or the bytes themselves when there is no compound-file signature,
 * and BiffStreamReader walks its records. In BIFF5/8 streams, the globals substream supplies the
 * BOUNDSHEET list, shared strings, number and cell formats and the date mode, and FILEPASS
 * decrypts the rest in place; each later worksheet substream is matched by order to the next
 * BOUNDSHEET entry and fills that sheet. Single-sheet BIFF2-4 files go through RunSingleSheet. An
 * Error raised while a record is handled is wrapped once with the record number, identifier and
 * offset.
 */
#include "excel/native/biff_reader.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <span>

#include "excel/native/biff_decrypt.h"
#include "excel/native/byte_reader.h"
#include "excel/native/compound_file.h"
#include "platform/error.h"
#include "platform/unicode.h"

namespace vellutab {
namespace {

namespace rec {
constexpr std::uint16_t kFormula = 0x0006;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kRkOld = 0x007E;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kMulBlank = 0x00BE;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kBlank = 0x0201;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kRString = 0x00D6;  // a label with formatting runs after its text
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kFormat = 0x041E;
// Older forms, single-sheet BIFF2-4 files.
constexpr std::uint16_t kBlank2 = 0x0001;
constexpr std::uint16_t kInteger2 = 0x0002;
constexpr std::uint16_t kNumber2 = 0x0003;
constexpr std::uint16_t kLabel2 = 0x0004;
constexpr std::uint16_t kBoolErr2 = 0x0005;
constexpr std::uint16_t kFormat2 = 0x001E;
constexpr std::uint16_t kXf3 = 0x0243;
constexpr std::uint16_t kXf4 = 0x0443;
}  // namespace rec

// BOF substream types, read from the second word of a BOF body.
constexpr std::uint16_t kGlobals = 0x0005;
constexpr std::uint16_t kModuleSheet = 0x0006;
constexpr std::uint16_t kWorksheet = 0x0010;
constexpr std::uint16_t kChart = 0x0020;
constexpr std::uint16_t kMacroSheet = 0x0040;
constexpr std::uint16_t kBiff4Workbook = 0x0100;
// A globals BOF body longer than this is rejected.
constexpr std::size_t kMaxBofBody = 256;
// In BIFF2-4 files, a record body longer than this ends reading without an error.
constexpr std::size_t kMaxOldRecord = 2080;
// BOUNDSHEET types that get no sheet in the workbook.
constexpr std::uint8_t kBoundSheetChart = 2;
constexpr std::uint8_t kBoundSheetModule = 6;

// A failure already carrying the record wrapper, passed on unchanged.
class RecordError : public Error {
 public:
  using Error::Error;
};

// The low byte must be 0x09 and the id below 0x1000, so 0x0009, 0x0209, 0x0409 and 0x0809 all
// pass; Run gives the high byte (0, 2 or 4) to RunSingleSheet as the kind.
bool IsBof(std::uint16_t id) {
  return (id & 0xFF) == 0x09 && id < 0x1000;
}

// Bytes as characters 0-255, the way BIFF5 and older texts are taken.
std::string Latin1(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const std::uint8_t b : bytes)
    unicode::AppendCodePoint(out, b);
  return out;
}

// Reads across a record and its CONTINUE records as one run of bytes; a character array that
// crosses into the next record starts there again with a flags byte.
class ContinuedReader {
 public:
  // parts_ is declared before reader_ and so is built first, which lets reader_ view parts_[0];
  // the parts must not be empty.
  explicit ContinuedReader(std::vector<std::span<const std::uint8_t>> parts)
      : parts_(std::move(parts)), reader_(parts_[0]) {}

  // Steps over finished and empty parts, so it is true only at the end of the last part.
  bool AtEnd() {
    NextPartIfDone();
    return reader_.AtEnd();
  }

  std::uint8_t U8() {
    NextPartIfDone();
    return reader_.U8();
  }
  std::uint16_t U16() {
    // Built from two U8 calls, low byte first, so a value split across a CONTINUE boundary is
    // still read whole.
    const std::uint16_t low = U8();
    return static_cast<std::uint16_t>(low | (U8() << 8));
  }
  std::uint32_t U32() {
    const std::uint32_t low = U16();
    return low | (static_cast<std::uint32_t>(U16()) << 16);
  }
  // Skips across parts and raises Error when the data runs out before count bytes have been
  // skipped.
  void Skip(std::size_t count) {
    while (count > 0) {
      NextPartIfDone();
      const std::size_t take = std::min(count, reader_.Remaining());
      if (take == 0) throw Error("Unexpected end of data");
      reader_.Skip(take);
      count -= take;
    }
  }

  std::string Chars(std::size_t count, bool high_byte) {
    std::string out;
    unicode::Utf16Decoder decoder;
    while (count > 0) {
      // reader_.AtEnd is used here rather than NextPartIfDone because a new part begins with a
      // flags byte that must be consumed; bit 0 of that byte sets 16-bit or 8-bit characters for
      // the rest.
      if (reader_.AtEnd()) {
        if (part_ + 1 >= parts_.size()) throw Error("Unexpected end of data");
        reader_ = ByteReader(parts_[++part_]);
        high_byte = (reader_.U8() & 1) != 0;
      }
      const std::size_t unit = high_byte ? 2 : 1;
      // Only whole units count: 5 bytes left in 16-bit mode give 2 characters; a single leftover
      // byte gives 0 and raises Error.
      const std::size_t here = std::min(count, reader_.Remaining() / unit);
      if (here == 0) throw Error("Unexpected end of data");
      for (std::size_t i = 0; i < here; ++i) {
        if (high_byte) {
          decoder.Append(out, reader_.U16());
        } else {
          // Finish ends any 16-bit sequence in progress before an 8-bit character is appended.
          decoder.Finish(out);
          unicode::AppendCodePoint(out, reader_.U8());
        }
      }
      count -= here;
    }
    decoder.Finish(out);
    return out;
  }

 private:
  void NextPartIfDone() {
    while (reader_.AtEnd() && part_ + 1 < parts_.size())
      reader_ = ByteReader(parts_[++part_]);
  }

  std::vector<std::span<const std::uint8_t>> parts_;
  std::size_t part_ = 0;
  ByteReader reader_;
};

struct BoundSheet {
  std::string name;
  std::uint8_t type = 0;
  // Stays null for chart and module entries, which still take their place in the list.
  TNativeSheet* sheet = nullptr;
};

// A formula cell whose text result comes in the STRING record that follows it.
struct PendingString {
  TNativeSheet* sheet;
  std::uint32_t column;
  std::uint32_t row;
  std::uint32_t format;
};

class BiffStreamReader {
 public:
  BiffStreamReader(std::vector<std::uint8_t> stream, TNativeWorkbook& workbook)
      : stream_(std::move(stream)), workbook_(workbook) {}

  void Run() {
    const ByteReader head(stream_);
    if (stream_.size() < 4 || !IsBof(head.U16At(0))) {
      throw Error("The file is not an Excel workbook");
    }
    const std::uint16_t first = head.U16At(0);
    // Only 0x0809 starts a BIFF5/8 stream; any other BOF id is a single-sheet file.
    if (first != 0x0809) {
      RunSingleSheet(first >> 8);
      return;
    }
    // Offset 4 is the first word of the BOF body; 0x0600 there means BIFF8, and anything else is
    // read as BIFF5.
    version_ = stream_.size() >= 6 && head.U16At(4) == 0x0600 ? 8 : 5;
    RunWorkbook();
  }

 private:
  struct Record {
    std::uint16_t id;
    std::size_t offset;
    std::span<const std::uint8_t> body;
  };

  // The record at `pos_`, or nothing at the end of the stream. Raises Error for an identifier of
  // 0x8000 or more and for a length past the end of the stream.
  std::optional<Record> Next() {
    // The subtraction cannot underflow because pos_ never moves past the end of the stream.
    if (stream_.size() - pos_ < 4) return std::nullopt;
    const ByteReader reader(stream_);
    Record record{reader.U16At(pos_), pos_, {}};
    // Counts every record read, including this one, for the Fail message.
    ++sequence_;
    // Next is called outside the try blocks of RunWorkbook and RunSingleSheet, so this Error
    // reaches the caller without the record prefix.
    if (record.id >= 0x8000) throw Error("Bad record in file");
    const std::size_t length = reader.U16At(pos_ + 2);
    if (stream_.size() - pos_ - 4 < length) {
      Fail(record, "Record length past the end of the stream");
    }
    record.body = std::span<const std::uint8_t>(stream_).subspan(pos_ + 4, length);
    pos_ += 4 + length;
    return record;
  }

  [[noreturn]] void Fail(const Record& record, const std::string& message) const {
    char prefix[96];
    // Record 12 with id 0x00FD at offset 1024 gives "Error on reading record # 12, 00FD Offs:
    // 00000400\r" followed by the message.
    std::snprintf(prefix, sizeof prefix, "Error on reading record # %d, %.4X Offs: %.8X\r",
                  sequence_, static_cast<unsigned>(record.id),
                  static_cast<unsigned>(record.offset));
    throw RecordError(prefix + message);
  }

  // The bodies of the CONTINUE records that follow, consumed.
  std::vector<std::span<const std::uint8_t>> WithContinues(const Record& record) {
    std::vector<std::span<const std::uint8_t>> parts{record.body};
    const ByteReader reader(stream_);
    // The next id is checked before Next consumes the record, so the first record that is not a
    // CONTINUE stays unread.
    while (stream_.size() - pos_ >= 4 && reader.U16At(pos_) == rec::kContinue) {
      const auto continued = Next();
      if (!continued) break;
      parts.push_back(continued->body);
    }
    return parts;
  }

  void RunWorkbook() {
    while (const auto record = Next()) {
      try {
        // Handle returns false once the last expected sheet has ended.
        if (!Handle(*record)) break;
      } catch (const RecordError&) {
        throw;
      } catch (const Error& e) {
        Fail(*record, e.what());
      }
    }
  }

  // Handles one record of a BIFF5/BIFF8 stream; false when reading is complete.
  bool Handle(const Record& record) {
    ByteReader body(record.body);
    // Every BOF form is handled before the switch.
    if (IsBof(record.id)) return Bof(record, body);
    switch (record.id) {
      case rec::kEof:
        return Eof();
      case rec::kBoundSheet:
        BoundSheetRecord(body);
        break;
      case rec::kDateMode:
        // A value of 1 selects the 1904 date system; otherwise the workbook keeps its default.
        if (body.U16() == 1) workbook_.SetDateSystem(TDateSystem::d1904);
        break;
      case rec::kFilePass:
        if (version_ != 8) throw Error("EUnknown type of encryption");
        // pos_ is already past FILEPASS, so every later record is decrypted in stream_ before Next
        // reads it.
        DecryptBiffStream(record.body, stream_, pos_);
        break;
      case rec::kSst:
        SharedStrings(record);
        break;
      case rec::kFormat: {
        const int id = body.U16();
        workbook_.NumberFormats().SetFormat(
            id, version_ == 8 ? UnicodeString(body, true) : Latin1(body.Bytes(body.U8())));
        break;
      }
      case rec::kXf:
        // The first two bytes are skipped and the next word is added as a cell format; cell
        // formats are added in record order.
        body.Skip(2);
        workbook_.AddCellFormat(body.U16());
        break;
      default:
        // Cell records are kept only while a worksheet matched to a BOUNDSHEET entry is open;
        // records of globals, charts and unmatched sheets are dropped.
        if (sheet_ != nullptr) CellRecord(record, body);
        break;
    }
    return true;
  }

  bool Bof(const Record& record, ByteReader& body) {
    body.Skip(2);
    const std::uint16_t type = body.U16();
    // A BOF inside a non-globals substream opens an embedded chart: the current sheet is saved and
    // sheet_ set to null so the chart's records are ignored until its EOF restores it.
    if (!substreams_.empty() && substreams_.back() != kGlobals) {
      // A chart embedded in a worksheet: a nested substream that is not a sheet of its own.
      substreams_.push_back(type);
      saved_sheets_.push_back(sheet_);
      sheet_ = nullptr;
      return true;
    }
    switch (type) {
      case kGlobals:
        if (record.body.size() > kMaxBofBody) throw Error("Invalid BOF size");
        break;
      case kWorksheet:
      case kChart:
        sheet_ = nullptr;
        // Worksheets and chart sheets each take the next BOUNDSHEET entry in order. With entries
        // Data, Chart1 and Totals, the third such BOF gets Totals; a chart gets no sheet. Beyond
        // the list, sheet_ stays null.
        if (next_sheet_ < bound_sheets_.size()) {
          if (type == kWorksheet) sheet_ = bound_sheets_[next_sheet_].sheet;
          ++next_sheet_;
        }
        break;
      case kModuleSheet:
      case kMacroSheet:
        throw Error("Invalid sheet type in file");
      case kBiff4Workbook:
        throw Error("BIFF4 Workbook unhandled");
      default:
        break;
    }
    // At the top level, null is saved, so sheet_ becomes null again after the substream's EOF.
    saved_sheets_.push_back(nullptr);
    substreams_.push_back(type);
    return true;
  }

  bool Eof() {
    // An EOF with no open substream is ignored.
    if (substreams_.empty()) return true;
    const std::uint16_t type = substreams_.back();
    substreams_.pop_back();
    sheet_ = saved_sheets_.back();
    saved_sheets_.pop_back();
    // A formula string still pending when its substream ends is dropped.
    pending_string_.reset();
    const bool sheet_ended = substreams_.empty() && type != kGlobals;
    // Reading stops when a top-level sheet substream ends and every BOUNDSHEET entry has been
    // used; with two entries, the second sheet's EOF stops it. Without entries, reading runs to
    // the end of the stream.
    return !(sheet_ended && !bound_sheets_.empty() && next_sheet_ >= bound_sheets_.size());
  }

  void BoundSheetRecord(ByteReader& body) {
    // The 4-byte stream position of the sheet is skipped.
    body.Skip(4);
    body.U8();  // visibility: hidden sheets are read like visible ones
    BoundSheet entry;
    entry.type = body.U8();
    // An 8-bit character count; BIFF8 then has a flags byte whose bit 0 selects 16-bit characters.
    const std::size_t length = body.U8();
    if (version_ == 8) {
      const bool high = (body.U8() & 1) != 0;
      entry.name = Chars(body, length, high);
    } else {
      entry.name = Latin1(body.Bytes(length));
    }
    // Chart and module entries stay in the list with no sheet, so the later BOFs keep their
    // positions.
    if (entry.type != kBoundSheetChart && entry.type != kBoundSheetModule) {
      entry.sheet = &workbook_.AddSheet(entry.name);
    }
    bound_sheets_.push_back(std::move(entry));
  }

  static std::string Chars(ByteReader& body, std::size_t count, bool high_byte) {
    std::string out;
    if (!high_byte) return Latin1(body.Bytes(count));
    unicode::Utf16Decoder decoder;
    for (std::size_t i = 0; i < count; ++i)
      decoder.Append(out, body.U16());
    decoder.Finish(out);
    return out;
  }

  // XLUnicodeString: 16-bit (or 8-bit) count, flags, characters.
  static std::string UnicodeString(ByteReader& body, bool wide_count) {
    // The count comes before the flags byte; bit 0 of the flags selects 16-bit characters.
    const std::size_t count = wide_count ? body.U16() : body.U8();
    const bool high = (body.U8() & 1) != 0;
    return Chars(body, count, high);
  }

  void SharedStrings(const Record& record) {
    // The table runs on through the CONTINUE records, so it is read through ContinuedReader.
    ContinuedReader reader(WithContinues(record));
    reader.U32();  // total references
    const std::uint32_t unique = reader.U32();
    // A damaged count cannot make us reserve more than the record bytes could hold.
    const std::size_t bytes = pos_ - record.offset;
    workbook_.ReserveSharedStrings(std::min<std::size_t>(unique, bytes / 3));
    // Stops at the end of the data, even if the stated count is larger.
    for (std::uint32_t i = 0; i < unique && !reader.AtEnd(); ++i) {
      const std::size_t count = reader.U16();
      const std::uint8_t flags = reader.U8();
      // Flag 0x08 adds a count of 4-byte formatting runs and flag 0x04 a size of extra data; both
      // come before the characters and are skipped after them.
      const std::size_t runs = (flags & 0x08) ? reader.U16() : 0;
      const std::size_t extension = (flags & 0x04) ? reader.U32() : 0;
      std::string text = reader.Chars(count, (flags & 0x01) != 0);
      reader.Skip(runs * 4);
      reader.Skip(extension);
      // Strings are added in table order, so the index in LABELSST refers to this order.
      workbook_.AddSharedString(std::move(text));
    }
  }

  void CellRecord(const Record& record, ByteReader& body) {
    switch (record.id) {
      case rec::kBlank: {
        const std::uint16_t row = body.U16(), col = body.U16();
        sheet_->Cells().SetBlank(col, row, body.U16());
        break;
      }
      case rec::kMulBlank: {
        const std::uint16_t row = body.U16(), first = body.U16();
        // The body holds row, first column and last column (6 bytes) plus 2 bytes per cell, so a
        // 10-byte body gives 2 cells.
        const std::size_t count = (record.body.size() - 6) / 2;
        for (std::size_t i = 0; i < count; ++i) {
          sheet_->Cells().SetBlank(static_cast<std::uint32_t>(first + i), row, body.U16());
        }
        break;
      }
      case rec::kNumber: {
        const std::uint16_t row = body.U16(), col = body.U16(), xf = body.U16();
        sheet_->Cells().SetNumber(col, row, xf, body.F64());
        break;
      }
      case rec::kRk:
      case rec::kRkOld: {
        const std::uint16_t row = body.U16(), col = body.U16(), xf = body.U16();
        sheet_->Cells().SetNumber(col, row, xf, RkValue(body.U32()));
        break;
      }
      case rec::kMulRk: {
        const std::uint16_t row = body.U16(), first = body.U16();
        // The same 6 fixed bytes plus 6 bytes (format and RK value) per cell: an 18-byte body
        // gives 2 cells.
        const std::size_t count = (record.body.size() - 6) / 6;
        for (std::size_t i = 0; i < count; ++i) {
          const std::uint16_t xf = body.U16();
          sheet_->Cells().SetNumber(static_cast<std::uint32_t>(first + i), row, xf,
                                    RkValue(body.U32()));
        }
        break;
      }
      case rec::kLabelSst: {
        const std::uint16_t row = body.U16(), col = body.U16(), xf = body.U16();
        const std::uint32_t index = body.U32();
        // An index past the table names no string: the cell is left out.
        if (index < workbook_.SharedStringCount()) sheet_->Cells().SetString(col, row, xf, index);
        break;
      }
      case rec::kLabel:
      case rec::kRString: {
        const std::uint16_t row = body.U16(), col = body.U16(), xf = body.U16();
        // BIFF8 uses a 16-bit count with flags, older versions a 16-bit count and Latin1 bytes;
        // the formatting runs of RSTRING after the text are not read.
        std::string text =
            version_ == 8 ? UnicodeString(body, true) : Latin1(body.Bytes(body.U16()));
        sheet_->Cells().SetString(col, row, xf, workbook_.AddSharedString(std::move(text)));
        break;
      }
      case rec::kBoolErr: {
        const std::uint16_t row = body.U16(), col = body.U16(), xf = body.U16();
        const std::uint8_t value = body.U8();
        // A nonzero second byte makes the first an error code; otherwise the first is a boolean,
        // true only when it is 1.
        if (body.U8() != 0) {
          sheet_->Cells().SetError(col, row, xf, CellErrorFromBiff(value));
        } else {
          sheet_->Cells().SetBoolean(col, row, xf, value == 1);
        }
        break;
      }
      case rec::kFormula:
        Formula(body);
        break;
      case rec::kString:
        FormulaString(record);
        break;
      default:
        break;  // formatting, drawings, names and the like do not change values
    }
  }

  void Formula(ByteReader& body) {
    const std::uint16_t row = body.U16(), col = body.U16(), xf = body.U16();
    const auto value = body.Bytes(8);
    // A string still waiting from an earlier formula is dropped when a new formula starts.
    pending_string_.reset();
    // Unless the last two result bytes are both 0xFF, the 8 bytes are the double result.
    if (value[6] != 0xFF || value[7] != 0xFF) {
      double number = 0;
      std::memcpy(&number, value.data(), sizeof number);
      sheet_->Cells().SetFormulaNumber(col, row, xf, number);
      return;
    }
    // Byte 0 gives the result kind: 0 means the text follows in a STRING record, 1 a boolean and 2
    // an error (both held in byte 2), and any other value is stored as an empty string.
    switch (value[0]) {
      case 0:
        pending_string_ = PendingString{sheet_, col, row, xf};
        break;
      case 1:
        sheet_->Cells().SetFormulaBoolean(col, row, xf, value[2] == 1);
        break;
      case 2:
        sheet_->Cells().SetFormulaError(col, row, xf, CellErrorFromBiff(value[2]));
        break;
      default:
        sheet_->Cells().SetFormulaString(col, row, xf, "");
        break;
    }
  }

  void FormulaString(const Record& record) {
    // The CONTINUE records are consumed even when no formula waits, so they are never handled as
    // records of their own.
    ContinuedReader reader(WithContinues(record));
    if (!pending_string_) return;
    const PendingString target = *pending_string_;
    pending_string_.reset();
    const std::size_t count = reader.U16();
    // Before BIFF8 there is no flags byte, and characters are 8-bit.
    const bool high = version_ == 8 ? (reader.U8() & 1) != 0 : false;
    const std::string text = reader.Chars(count, high);
    target.sheet->Cells().SetFormulaString(target.column, target.row, target.format, text);
  }

  // Single-sheet BIFF2-4 files: one sheet "Sheet1", cell records until EOF.
  void RunSingleSheet(int kind) {
    // The whole file goes into one sheet named "Sheet1".
    TNativeSheet& sheet = workbook_.AddSheet("Sheet1");
    int format_count = 0;
    // BIFF2 cells name their number format directly: cell format k is number format k.
    if (kind == 0) {
      for (int k = 0; k < 64; ++k)
        workbook_.AddCellFormat(k);
    }
    bool first = true;
    while (const auto record = Next()) {
      if (record->body.size() > kMaxOldRecord) break;
      try {
        ByteReader body(record->body);
        // The first record is the BOF: its version word is skipped and its type word checked.
        if (first) {
          first = false;
          body.Skip(2);
          if (kind == 4 && body.U16() == kBiff4Workbook) throw Error("BIFF4 Workbook unhandled");
          continue;
        }
        if (record->id == rec::kEof) break;
        OldRecord(*record, body, sheet, format_count);
      } catch (const RecordError&) {
        throw;
      } catch (const Error& e) {
        Fail(*record, e.what());
      }
    }
  }

  void OldRecord(const Record& record, ByteReader& body, TNativeSheet& sheet, int& format_count) {
    TCellStore& cells = sheet.Cells();
    switch (record.id) {
      case rec::kFormat2:
        // Number formats are numbered in the order of their records, starting at 0.
        workbook_.NumberFormats().SetFormat(format_count++, Latin1(body.Bytes(body.U8())));
        return;
      case rec::kFormat:
        body.Skip(2);
        workbook_.NumberFormats().SetFormat(format_count++, Latin1(body.Bytes(body.U8())));
        return;
      case rec::kXf3:
      case rec::kXf4:
        // The first byte is skipped and the next byte is added as the cell format.
        body.Skip(1);
        workbook_.AddCellFormat(body.U8());
        return;
      case rec::kBlank2:
      case rec::kInteger2:
      case rec::kNumber2:
      case rec::kLabel2:
      case rec::kBoolErr2: {
        const std::uint16_t row = body.U16(), col = body.U16();
        const auto attributes = body.Bytes(3);
        // BIFF2 cells name their number format directly; cell formats there map one to one.
        const std::uint32_t format = attributes[1] & 0x3F;
        if (record.id == rec::kBlank2) {
          cells.SetBlank(col, row, format);
        } else if (record.id == rec::kInteger2) {
          // The value is an unsigned 16-bit integer.
          cells.SetNumber(col, row, format, body.U16());
        } else if (record.id == rec::kNumber2) {
          cells.SetNumber(col, row, format, body.F64());
        } else if (record.id == rec::kLabel2) {
          cells.SetString(col, row, format,
                          workbook_.AddSharedString(Latin1(body.Bytes(body.U8()))));
        } else {
          const std::uint8_t value = body.U8();
          if (body.U8() != 0) {
            cells.SetError(col, row, format, CellErrorFromBiff(value));
          } else {
            cells.SetBoolean(col, row, format, value == 1);
          }
        }
        return;
      }
      case rec::kLabel: {
        const std::uint16_t row = body.U16(), col = body.U16(), xf = body.U16();
        // In these files the text always has a 16-bit count and Latin1 bytes, whatever version_
        // holds.
        cells.SetString(col, row, xf, workbook_.AddSharedString(Latin1(body.Bytes(body.U16()))));
        return;
      }
      case rec::kBlank:
      case rec::kMulBlank:
      case rec::kNumber:
      case rec::kRk:
      case rec::kMulRk:
      case rec::kBoolErr: {
        // These records share their layout with the newer forms, so CellRecord is reused with
        // sheet_ pointed at the single sheet for the call.
        TNativeSheet* saved = sheet_;
        sheet_ = &sheet;
        CellRecord(record, body);
        sheet_ = saved;
        return;
      }
      default:
        return;  // ROW, FONT, PALETTE, COLINFO and formulas carry no values we read
    }
  }

  std::vector<std::uint8_t> stream_;
  TNativeWorkbook& workbook_;
  int version_ = 8;
  std::size_t pos_ = 0;
  int sequence_ = 0;
  std::vector<BoundSheet> bound_sheets_;
  std::size_t next_sheet_ = 0;
  std::vector<std::uint16_t> substreams_;
  std::vector<TNativeSheet*> saved_sheets_;
  TNativeSheet* sheet_ = nullptr;
  std::optional<PendingString> pending_string_;
};

}  // namespace

double RkValue(std::uint32_t rk) {
  double value = 0;
  // Bit 1 set: the upper 30 bits are a signed integer, and the arithmetic shift keeps the sign.
  // 0x0000000F gives 3, then bit 0 divides it by 100, giving 0.03.
  if (rk & 2) {
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    // Otherwise the upper 30 bits are the top of a double with its low 32 bits zero: 0x3FF00000
    // gives 1.0.
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 1) ? value / 100 : value;
}

void ReadBiffStream(std::vector<std::uint8_t> stream, TNativeWorkbook& workbook) {
  BiffStreamReader(std::move(stream), workbook).Run();
}

void ReadBinaryWorkbook(std::vector<std::uint8_t> bytes, TNativeWorkbook& workbook) {
  // Bytes without a compound-file signature are read as a bare BIFF stream.
  if (!TCompoundFile::HasSignature(bytes)) {
    ReadBiffStream(std::move(bytes), workbook);
    return;
  }
  std::optional<std::vector<std::uint8_t>> stream;
  bool encrypted_package = false;
  {
    const TCompoundFile file(bytes);
    // "Workbook" is tried first and "Book" second.
    stream = file.ReadRootStream("Workbook");
    if (!stream) stream = file.ReadRootStream("Book");
    // A password-protected .xlsx or .xlsb is a compound file holding the encrypted package.
    if (!stream) encrypted_package = file.ReadRootStream("EncryptionInfo").has_value();
  }
  if (encrypted_package) {
    throw Error("The workbook is encrypted with a password; save it without one to load it");
  }
  if (!stream) throw Error("The file is not an Excel workbook");
  // The container's memory is freed before the extracted stream is parsed.
  bytes.clear();
  bytes.shrink_to_fit();
  ReadBiffStream(std::move(*stream), workbook);
}

}  // namespace vellutab
