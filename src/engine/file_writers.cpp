/*
 * Writes converted records to files, with delimited text as the concrete format. TFileWriter holds
 * the destination: the name, resolved by SetFileName, plus the field names and types taken from
 * the source structure. TFlatFileWriter owns the C stream. OpenFile refuses unsafe targets, keeps
 * an old copy as ".bak" and writes the encoding's byte-order mark, and WriteText encodes and
 * writes each piece of text. TTxtWriter builds each record in Line: NewRecord clears it, SetValue
 * appends one field, and Write sends it with "\r\n". BeforeWork must run first, because WriteText
 * raises while no stream is open.
 */
#include "engine/file_writers.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/unicode.h"
#include "valueparse/table_struct.h"
#include "valueparse/value_utils.h"

namespace vellutab {

void RefuseUnsafeTarget(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so the checks below see a link itself rather than its target. Any
  // lstat failure is taken as "no file yet" and lets the write go ahead.
  if (::lstat(path.c_str(), &st) != 0) return;  // a new file
  const auto refuse = [&path](const std::string& why) {
    throw Error("The output file \"" + path + "\" is not written: " + why + ".");
  };
  if (S_ISLNK(st.st_mode)) refuse("it is a symbolic link");
  if (!S_ISREG(st.st_mode)) refuse("it is not a regular file");
  // Runs only after the regular-file check, so a folder or device is refused before its contents
  // are examined.
  if (const std::string kind = files::ReadableFileKind(path); !kind.empty()) {
    refuse("it is " + kind + ", not a file this program writes");
  }
}

// --- TFileWriter ---------------------------------------------------------------------------------

std::string TFileWriter::TargetText() {
  return "To File: " + ResolvedFileName;
}

void TFileWriter::InitBySourceTableStruct(TTableStruct& table_struct) {
  // FieldTypes is cleared first, so types from an earlier structure cannot linger for names the
  // new one lacks.
  TableName = table_struct.TableName;
  field_names_ = table_struct.FieldNames();
  FieldTypes.clear();
  for (const std::string& name : field_names_)
    FieldTypes[name] = table_struct.FieldType(name);
}

void TFileWriter::SetFileName(const std::string& name) {
  FileName = name;
  // Only names holding '#' go through ExpandDateMacros. Any other name is used as given.
  ResolvedFileName = name.find('#') == std::string::npos ? name : ExpandDateMacros(name);
}

void TFileWriter::EnsureFolder() const {
  const std::string folder = paths::ExtractFilePath(ResolvedFileName);
  // A name with no folder part creates nothing.
  if (!folder.empty()) files::ForceDirectories(folder);
}

// --- TFlatFileWriter -----------------------------------------------------------------------------

TFlatFileWriter::~TFlatFileWriter() {
  // A writer that was not finished is only released here; its errors were AfterWork's to report.
  if (stream_ != nullptr) std::fclose(stream_);
}

void TFlatFileWriter::AfterWork() {
  CloseFile();
}

void TFlatFileWriter::CloseFile() {
  // Closing twice is harmless, so OpenFile, AfterWork and the destructor can all call it.
  if (stream_ == nullptr) return;
  const bool closed = std::fclose(stream_) == 0;
  // The pointer is cleared before the throw, so the destructor will not close the same stream
  // again after a failed close.
  stream_ = nullptr;
  if (!closed) throw Error("Cannot write file \"" + ResolvedFileName + "\"");
}

void TFlatFileWriter::OpenFile() {
  // Reopening releases any earlier stream first.
  CloseFile();
  // The check runs before the rename, so a refused target is left exactly as it was.
  RefuseUnsafeTarget(ResolvedFileName);
  EnsureFolder();
  if (files::FileExists(ResolvedFileName)) {
    const std::string backup = ResolvedFileName + ".bak";
    if (files::FileExists(backup)) files::DeleteFileQuietly(backup);
    std::error_code error;
    // A failed rename does not raise, and fopen with "wb" then empties the existing file.
    std::filesystem::rename(ResolvedFileName, backup, error);
  }
  stream_ = std::fopen(ResolvedFileName.c_str(), "wb");
  if (stream_ == nullptr) {
    throw Error("Cannot create file \"" + ResolvedFileName + "\". " + std::strerror(errno));
  }
  if (Encoding == "UTF-8 + BOM") {
    std::fwrite("\xEF\xBB\xBF", 1, 3, stream_);
  } else if (Encoding == "Unicode") {
    std::fwrite("\xFF\xFE", 1, 2, stream_);
  } else if (Encoding == "Unicode Big Endian") {
    std::fwrite("\xFE\xFF", 1, 2, stream_);
  }
}

void TFlatFileWriter::WriteText(const std::string& text) {
  if (stream_ == nullptr) throw Error("The file \"" + ResolvedFileName + "\" is not open");
  std::string bytes;
  // The tests run in order: exactly "ANSI", then any name containing "UTF-8" (this also covers
  // "UTF-8 + BOM"), then UTF-16, big-endian only for "Unicode Big Endian".
  if (Encoding == "ANSI") {
    bytes = codepage::ToAnsi(text);
  } else if (Encoding.find("UTF-8") != std::string::npos) {
    bytes = text;
  } else {
    bytes = unicode::Utf8ToUtf16(text, Encoding == "Unicode Big Endian");
  }
  // A short write raises, so a record is never counted as written when only part of it reached the
  // file.
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) {
    throw Error("Cannot write file \"" + ResolvedFileName + "\"");
  }
}

// --- TTxtWriter ----------------------------------------------------------------------------------

void TTxtWriter::BeforeWork() {
  OpenFile();
  if (!WriteHeader) return;
  std::string header;
  // Header names are wrapped in QuoteChar but not escaped by Quoted. The delimiter goes after
  // every name except the last, unless TrailingDelimiter is set.
  for (std::size_t i = 0; i < field_names_.size(); ++i) {
    header += QuoteChar + field_names_[i] + QuoteChar;
    if (i + 1 < field_names_.size() || TrailingDelimiter) header += Delimiter;
  }
  WriteText(header + "\r\n");
}

void TTxtWriter::NewRecord() {
  Line.clear();
}

bool TTxtWriter::IsLastField(int index) const {
  return static_cast<std::size_t>(index) + 1 >= field_names_.size();
}

std::string TTxtWriter::Quoted(const std::string& value) const {
  std::string out;
  out.reserve(value.size() + 2);
  for (const char c : value) {
    // Doubling happens only when the quote is '"': a"b becomes a""b. With any other QuoteChar, the
    // character is copied as is.
    if (c == '"' && QuoteChar == '"') {
      out += "\"\"";
    } else if (FlattenLineBreaks && c == '\r') {
      out += ' ';
    } else if (!(FlattenLineBreaks && c == '\n')) {
      out += c;
    }
  }
  return out;
}

void TTxtWriter::SetValue(int index, const std::string& value) {
  // An index past the field names gets an empty name, which has no type. Such a value is quoted
  // and counts as the last field.
  const auto name = static_cast<std::size_t>(index) < field_names_.size()
                        ? field_names_[static_cast<std::size_t>(index)]
                        : std::string();
  const auto type = FieldTypes.find(name);
  // Numeric fields go unquoted only when QuoteAll is off.
  if (!QuoteAll && type != FieldTypes.end() && IsNumericType(type->second)) {
    Line += value;
  } else {
    Line += QuoteChar + Quoted(value) + QuoteChar;
  }
  if (!IsLastField(index) || TrailingDelimiter) Line += Delimiter;
}

void TTxtWriter::Write() {
  WriteText(Line + "\r\n");
}

}  // namespace vellutab
