#pragma once

#include <string>

#include "contracts/data_reader.h"

namespace vellutab {

// A data reader whose source is one file: file checks, the bad-record file name and logging of
// the file once per process.
class TFileReader : public TDataReader {
 public:
  // Raises "Can not find file: <name>" or "The file is empty: <name>".
  void InitFile(const std::string& file_name);
  // Logs the file's name and size, once per file name in the process.
  void LogFileInfo();

  // "From File: " + file name.
  std::string SourceText() override;
  // The file name without its extension + "_bad" + ".csv" for ".txt", ".xls" and ".xlsx" (exact
  // comparison), ".txt" for every other extension.
  std::string BadFileName() override;
  virtual bool LogsFileHead();
  virtual bool CountsLines();

  const std::string& FileName() const { return file_name_; }

 protected:
  std::string file_name_;
};

// The size of a file as the log shows it: bytes, "%3.3f KB" or "%8.3f MB".
std::string FileSizeText(std::uint64_t size);

}  // namespace vellutab
