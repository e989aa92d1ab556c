#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A small writer of BIFF8 records and compound files, enough to build test workbooks byte by byte.
namespace vellutab::testing_fixture {

using Bytes = std::vector<std::uint8_t>;

void PutU16(Bytes& out, std::uint32_t value);
void PutU32(Bytes& out, std::uint32_t value);
void PutF64(Bytes& out, double value);
// An 8-bit-compressed (Latin-1) or UTF-16 character array with its flags byte.
void PutString16(Bytes& out, std::string_view latin1, bool wide = false);

class BiffWriter {
 public:
  BiffWriter& Record(std::uint16_t id, const Bytes& body);
  BiffWriter& Bof(std::uint16_t type, std::uint16_t version = 0x0600);
  BiffWriter& Eof() { return Record(0x000A, {}); }
  BiffWriter& BoundSheet(std::string_view name, std::uint8_t type = 0);
  BiffWriter& DateMode1904() { return Record(0x0022, {1, 0}); }
  BiffWriter& Format(std::uint16_t id, std::string_view text);
  BiffWriter& Xf(std::uint16_t number_format);
  // SST with wide strings; string `split_string` is cut after `split_chars` characters and goes
  // on, compressed, in a CONTINUE record together with the strings after it.
  BiffWriter& Sst(const std::vector<std::string>& strings, std::size_t split_string = 0,
                  std::size_t split_chars = 0);
  BiffWriter& LabelSst(std::uint16_t row, std::uint16_t col, std::uint32_t index,
                       std::uint16_t xf = 0);
  BiffWriter& Label(std::uint16_t row, std::uint16_t col, std::string_view text);
  BiffWriter& Number(std::uint16_t row, std::uint16_t col, double value, std::uint16_t xf = 0);
  BiffWriter& Rk(std::uint16_t row, std::uint16_t col, std::uint32_t rk, std::uint16_t xf = 0);
  BiffWriter& MulRk(std::uint16_t row, std::uint16_t first_col,
                    const std::vector<std::uint32_t>& rks, std::uint16_t xf = 0);
  BiffWriter& Blank(std::uint16_t row, std::uint16_t col, std::uint16_t xf = 0);
  BiffWriter& BoolErr(std::uint16_t row, std::uint16_t col, std::uint8_t value, bool error);
  BiffWriter& FormulaNumber(std::uint16_t row, std::uint16_t col, double value);
  // A formula whose result bytes mark a string (kind 0), boolean (1), error (2) or empty text (3).
  BiffWriter& FormulaSpecial(std::uint16_t row, std::uint16_t col, std::uint8_t kind,
                             std::uint8_t value = 0);
  BiffWriter& String(std::string_view text);

  const Bytes& Data() const { return data_; }

 private:
  Bytes data_;
};

enum class CfbLayout {
  kVersion3,    // 512-byte sectors, the stream in regular sectors
  kVersion4,    // 4096-byte sectors
  kMiniStream,  // 512-byte sectors, the stream (under 4096 bytes) in the mini stream
  kDifat        // more FAT sectors than the header lists, so the DIFAT chain is used
};

// A compound file holding one stream under the root.
Bytes CompoundFile(const Bytes& stream, std::string_view stream_name = "Workbook",
                   CfbLayout layout = CfbLayout::kVersion3);

// A workbook stream with the globals and the given sheet bodies (records between BOF and EOF).
Bytes SimpleWorkbook(const std::vector<std::pair<std::string, Bytes>>& sheets,
                     const Bytes& globals_extra = {});

// Writes the bytes to a fresh file of a unique name (ending in `name`) in the temporary folder
// and returns its path.
std::string WriteTempFile(const std::string& name, const Bytes& bytes);

// Deletes the file when it goes out of scope.
struct TempFileRemover {
  std::string path;
  ~TempFileRemover();
};

}  // namespace vellutab::testing_fixture
