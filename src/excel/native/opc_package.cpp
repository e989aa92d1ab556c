/*
 * Opens a ZIP package, from bytes held in memory or from a file, through libzip and hands its
 * parts out as byte streams. Parts are found by name without regard to letter case; OpenPart wraps
 * the entry in a TPartSource that inflates or copies its data, counts it against the part size
 * limit and checks the recorded size and CRC at the end. ReadPart gathers a whole part under a
 * second limit. Relationships reads a part's "_rels" file and turns each internal target into a
 * package part name through ResolvePartName.
 */
#include "excel/native/opc_package.h"

#include <array>
#include <cstring>
#include <optional>

#include <zip.h>
#include <zlib.h>

#include "platform/error.h"

namespace vellutab {
namespace {

// 64 KiB: the compressed-input buffer of each TPartSource and the chunk ReadPart reads with.
constexpr std::size_t kInputChunk = 64u << 10;

[[noreturn]] void MissingFile(std::string_view name) {
  throw Error("Can not find file " + std::string(name) + " in ZIP");
}

[[noreturn]] void TooLarge(std::string_view name) {
  throw Error("The part " + std::string(name) + " inflates beyond the size limit");
}

// Streams one entry: raw deflate through zlib, stored data as it is, anything else through
// libzip's own decompression (which checks the CRC itself). Counts what it hands out against the
// part size limit; at the end, checks the size and CRC the archive records for the entry, so a
// part whose compressed data was cut or changed fails instead of handing out what it could.
class TPartSource : public TXmlSource {
 public:
  // Only deflated and stored entries are opened raw and have their size and CRC checked here; any
  // other method is left to libzip, which checks the CRC itself.
  TPartSource(zip_t* archive, std::uint64_t index, std::string name, std::uint64_t max_size)
      : name_(std::move(name)), max_size_(max_size) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0) MissingFile(name_);
    const bool has_method = (stat.valid & ZIP_STAT_COMP_METHOD) != 0;
    deflated_ = has_method && stat.comp_method == ZIP_CM_DEFLATE;
    const bool raw = deflated_ || (has_method && stat.comp_method == ZIP_CM_STORE);
    if (raw && (stat.valid & ZIP_STAT_CRC) != 0) expected_crc_ = stat.crc;
    if (raw && (stat.valid & ZIP_STAT_SIZE) != 0) expected_size_ = stat.size;
    file_ = zip_fopen_index(archive, index, raw ? ZIP_FL_COMPRESSED : 0);
    if (file_ == nullptr) throw Error("Can not read file " + name_ + " in ZIP");
    // A negative window size tells zlib to expect raw deflate data without a zlib header, the form
    // ZIP entries store.
    if (deflated_) {
      std::memset(&stream_, 0, sizeof stream_);
      if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) {
        // The destructor does not run when a constructor throws, so the entry is closed here.
        zip_fclose(file_);
        throw Error("Can not read file " + name_ + " in ZIP");
      }
    }
  }

  ~TPartSource() override {
    if (deflated_) inflateEnd(&stream_);
    zip_fclose(file_);
  }

  // The limit is checked after each chunk, so the chunk that crosses it is already in `buffer`
  // when the error is raised. The size and CRC checks run only when a read returns 0, so a caller
  // must read to the end to have them.
  std::size_t Read(char* buffer, std::size_t capacity) override {
    if (capacity == 0) return 0;
    std::size_t produced = deflated_ ? Inflate(buffer, capacity) : Plain(buffer, capacity);
    total_ += produced;
    if (total_ > max_size_) TooLarge(name_);
    if (expected_crc_ || expected_size_) {
      if (produced > 0) crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(buffer), produced);
      if (produced == 0) CheckWhole();
    }
    return produced;
  }

  std::string_view Name() const override { return name_; }

 private:
  std::size_t Plain(char* buffer, std::size_t capacity) {
    const zip_int64_t got = zip_fread(file_, buffer, capacity);
    if (got < 0) {
      ReadFailed();
    }
    return static_cast<std::size_t>(got);
  }

  // libzip refused to read on (it checks the CRC of what it decompresses itself).
  [[noreturn]] void ReadFailed() const {
    // A CRC failure that libzip reports gets the same message as one found by CheckWhole.
    if (zip_error_code_zip(zip_file_get_error(file_)) == ZIP_ER_CRC) CrcMismatch();
    RaiseDamagedPart(name_, std::string("it can not be read (") + zip_file_strerror(file_) + ")");
  }

  [[noreturn]] void CrcMismatch() const {
    RaiseDamagedPart(name_, "its CRC does not match the one the ZIP directory records");
  }

  // At the end of the data: what came out must be what the archive recorded.
  void CheckWhole() const {
    if (expected_size_ && total_ != *expected_size_) {
      RaiseDamagedPart(name_, "it holds " + std::to_string(total_) +
                                  " bytes where the ZIP "
                                  "directory records " +
                                  std::to_string(*expected_size_));
    }
    if (expected_crc_ && crc_ != *expected_crc_) CrcMismatch();
  }

  // Fills the buffer until it is full or the deflate stream ends, reading compressed input in
  // kInputChunk pieces as zlib uses it up. After the end, further calls return 0.
  std::size_t Inflate(char* buffer, std::size_t capacity) {
    if (finished_) return 0;
    stream_.next_out = reinterpret_cast<Bytef*>(buffer);
    stream_.avail_out = static_cast<uInt>(std::min<std::size_t>(capacity, 1u << 30));
    while (stream_.avail_out > 0) {
      if (stream_.avail_in == 0 && !input_done_) {
        const zip_int64_t got = zip_fread(file_, input_.data(), input_.size());
        if (got < 0) {
          ReadFailed();
        }
        if (got == 0) {
          input_done_ = true;
        } else {
          stream_.next_in = input_.data();
          stream_.avail_in = static_cast<uInt>(got);
        }
      }
      const uInt before = stream_.avail_out;
      const int status = inflate(&stream_, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        finished_ = true;
        break;
      }
      // Z_BUF_ERROR only means zlib could make no progress with what it has; the next pass feeds
      // it more input.
      if (status != Z_OK && status != Z_BUF_ERROR) {
        RaiseDamagedPart(name_, "its compressed data is damaged");
      }
      // No output from this pass and no input left means the stream stopped before its end marker.
      if (stream_.avail_out == before && input_done_) {
        RaiseDamagedPart(name_, "its compressed data ends early");
      }
    }
    return capacity - stream_.avail_out;
  }

  std::string name_;
  std::uint64_t max_size_;
  zip_file_t* file_ = nullptr;
  bool deflated_ = false;
  z_stream stream_{};
  std::array<Bytef, kInputChunk> input_{};
  bool input_done_ = false;
  bool finished_ = false;
  std::uint64_t total_ = 0;
  std::optional<std::uint32_t> expected_crc_;
  std::optional<std::uint64_t> expected_size_;
  // The CRC of no bytes, the starting value crc32_z accumulates from.
  uLong crc_ = crc32_z(0, Z_NULL, 0);
};

// The folder part of a name with its trailing slash: "xl/workbook.xml" gives "xl/", a name without
// a slash gives "".
std::string FolderOf(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

}  // namespace

// A target starting with '/' counts from the package root; any other target is joined to the base
// folder. "." and empty segments are dropped and ".." removes the segment before it, so
// "xl/worksheets/" with "../media/a.png" gives "xl/media/a.png". A ".." with nothing left to
// remove is ignored. The loop runs while start <= size so that the segment after the last slash is
// handled too.
std::string ResolvePartName(std::string_view base_folder, std::string_view target) {
  std::string joined;
  if (!target.empty() && target[0] == '/') {
    joined.assign(target.substr(1));
  } else {
    joined.assign(base_folder);
    joined.append(target);
  }
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= joined.size()) {
    std::size_t slash = joined.find('/', start);
    if (slash == std::string::npos) slash = joined.size();
    const std::string segment = joined.substr(start, slash - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = slash + 1;
  }
  std::string result;
  for (const std::string& segment : segments) {
    if (!result.empty()) result += '/';
    result += segment;
  }
  return result;
}

TOpcPackage::TOpcPackage(std::vector<std::uint8_t> bytes, std::uint64_t max_part_size)
    : bytes_(std::move(bytes)), max_part_size_(max_part_size) {
  zip_error_t error;
  zip_error_init(&error);
  // libzip reads the data where it lies and does not free it, so the object keeps the bytes in
  // bytes_ for as long as the archive is open.
  zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
  if (source != nullptr) {
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    // A source that zip_open_from_source did not accept still belongs to the caller and is freed
    // here.
    if (archive_ == nullptr) zip_source_free(source);
  }
  // The message is copied before zip_error_fini releases the error.
  const std::string reason = zip_error_strerror(&error);
  zip_error_fini(&error);
  if (archive_ == nullptr) throw Error("Can not open the ZIP package: " + reason);
}

TOpcPackage::TOpcPackage(const std::string& file_name, std::uint64_t max_part_size)
    : max_part_size_(max_part_size) {
  int error = 0;
  archive_ = zip_open(file_name.c_str(), ZIP_RDONLY, &error);
  if (archive_ == nullptr) {
    zip_error_t detail;
    zip_error_init_with_code(&detail, error);
    const std::string reason = zip_error_strerror(&detail);
    zip_error_fini(&detail);
    throw Error("Can not open the ZIP package: " + reason);
  }
}

TOpcPackage::~TOpcPackage() {
  // The archive is open read-only, so it is closed without writing anything.
  if (archive_ != nullptr) zip_discard(archive_);
}

// A negative index when no entry has the name.
std::int64_t TOpcPackage::Locate(std::string_view name) const {
  // Part names compare without regard to letter case.
  return zip_name_locate(archive_, std::string(name).c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
}

bool TOpcPackage::HasPart(std::string_view name) const {
  return Locate(name) >= 0;
}

std::unique_ptr<TXmlSource> TOpcPackage::OpenPart(std::string_view name) const {
  const std::int64_t index = Locate(name);
  if (index < 0) MissingFile(name);
  return std::make_unique<TPartSource>(archive_, static_cast<std::uint64_t>(index),
                                       std::string(name), max_part_size_);
}

std::string TOpcPackage::ReadPart(std::string_view name) const {
  const std::unique_ptr<TXmlSource> source = OpenPart(name);
  std::string content;
  std::array<char, kInputChunk> chunk;
  for (;;) {
    const std::size_t got = source->Read(chunk.data(), chunk.size());
    if (got == 0) break;
    // A second, separate limit on a part held whole in memory.
    if (content.size() + got > kMaxWholePartSize) TooLarge(name);
    content.append(chunk.data(), got);
  }
  return content;
}

// The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels". A part without such
// a file has none, and the result is empty.
std::vector<TOpcRelationship> TOpcPackage::Relationships(std::string_view part) const {
  const std::string folder = FolderOf(part);
  const std::string file = std::string(part.substr(folder.size()));
  const std::string rels_name = folder + "_rels/" + file + ".rels";
  std::vector<TOpcRelationship> result;
  if (!HasPart(rels_name)) return result;
  const std::unique_ptr<TXmlSource> source = OpenPart(rels_name);
  TXmlTokenizer xml(*source);
  for (TXmlEvent event = xml.Next(); event != TXmlEvent::End; event = xml.Next()) {
    if (event != TXmlEvent::StartElement || xml.LocalName() != "Relationship") continue;
    const auto mode = xml.Attribute("TargetMode");
    // External targets are not package parts and are left out.
    if (mode && *mode == "External") continue;
    const auto id = xml.Attribute("Id");
    const auto type = xml.Attribute("Type");
    const auto target = xml.Attribute("Target");
    // Entries missing an Id, a Type or a Target are skipped rather than raising an error.
    if (!id || !type || !target) continue;
    TOpcRelationship relationship;
    relationship.Id.assign(*id);
    const std::size_t slash = type->rfind('/');
    // The kind is the last path segment of the Type URI, or the whole Type when it has no slash.
    relationship.Kind.assign(slash == std::string_view::npos ? *type : type->substr(slash + 1));
    relationship.Target = ResolvePartName(folder, *target);
    result.push_back(std::move(relationship));
  }
  return result;
}

}  // namespace vellutab
