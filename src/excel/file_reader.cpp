/*
 * Implements a data reader whose source is one file. InitFile checks that the file exists and is
 * not empty before it stores the name, and the other methods build log lines, a source label and
 * the bad-record file name from that stored name.
 */
#include "excel/file_reader.h"

#include <cstdio>

#include "log/log.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace vellutab {

void TFileReader::InitFile(const std::string& file_name) {
  // A missing file and a file whose size cannot be read both give an empty optional, so both raise
  // "Can not find file".
  const auto size = files::FileExists(file_name) ? files::FileSize(file_name) : std::nullopt;
  if (!size) throw Error("Can not find file: " + file_name);
  if (*size == 0) throw Error("The file is empty: " + file_name);
  // Stored only after both checks pass, so a call that throws leaves the previous name in place.
  file_name_ = file_name;
}

std::string FileSizeText(std::uint64_t size) {
  char text[64];
  if (size < 1024) {
    std::snprintf(text, sizeof text, "%llu Bytes",
                  static_cast<unsigned long long>(size));  // NOLINT
  } else if (size < 1048576) {
    // For example, 1536 bytes gives "1.500 KB"; from 1048576 bytes on, the size is shown in MB.
    std::snprintf(text, sizeof text, "%3.3f KB", static_cast<double>(size) / 1024.0);
  } else {
    std::snprintf(text, sizeof text, "%8.3f MB", static_cast<double>(size) / 1048576.0);
  }
  return text;
}

void TFileReader::LogFileInfo() {
  if (IsFileLogged(file_name_)) return;
  // Recorded before anything is logged, so a later call for the same name returns at once.
  AddLoggedFile(file_name_);
  GetLogger().Debug("File: " + file_name_);
  // If the size can no longer be read, the log shows "0 Bytes".
  GetLogger().Debug("Size: " + FileSizeText(files::FileSize(file_name_).value_or(0)));
}

std::string TFileReader::SourceText() {
  return "From File: " + file_name_;
}

std::string TFileReader::BadFileName() {
  const std::string extension = paths::ExtractFileExt(file_name_);
  const bool csv = extension == ".txt" || extension == ".xls" || extension == ".xlsx";
  // For example, "data.xlsx" gives "data_bad.csv" and "data.csv" gives "data_bad.txt".
  return paths::ChangeFileExt(file_name_, "") + "_bad" + (csv ? ".csv" : ".txt");
}

bool TFileReader::LogsFileHead() {
  return true;
}

bool TFileReader::CountsLines() {
  return true;
}

}  // namespace vellutab
