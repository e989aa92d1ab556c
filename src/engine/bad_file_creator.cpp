/*
 * Writes rejected records only when there are some. Init copies the reader's file name, header
 * flag and column names into the text writer. WriteRecord opens the file on first use and copies
 * the reader's current raw values. Finish closes the file and deletes it when no record reached
 * it. Every file error is caught and logged at debug level, so the conversion carries on.
 */
#include "engine/bad_file_creator.h"

#include <algorithm>

#include "contracts/data_reader.h"
#include "log/log.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace vellutab {

TBadFileCreator::TBadFileCreator() {
  writer_.SetEncoding("UTF-8 + BOM");
  writer_.SetDelimiter(",");
  writer_.SetQuoteChar('"');
}

void TBadFileCreator::Init(TDataReader& reader) {
  reader_ = &reader;
  FileName = reader.BadFileName();
  writer_.SetWriteHeader(reader.HasHeader());
  ColumnCount = reader.FieldCount();
  std::vector<std::string> names;
  // A negative count would become a huge unsigned size; clamping it to 0 keeps reserve harmless.
  names.reserve(static_cast<std::size_t>(std::max(ColumnCount, 0)));
  for (int i = 0; i < ColumnCount; ++i)
    names.push_back(reader.FieldName(i));
  writer_.SetFieldNames(std::move(names));
}

void TBadFileCreator::CheckLocation() {
  // Probing must not empty the file: it still holds the previous run's rejected records, which
  // the writer keeps as ".bak".
  if (files::CanWriteFile(FileName)) return;
  const std::string folder = paths::DocumentsDir() + "/" + std::string(paths::kProductName);
  files::ForceDirectories(folder);
  // Only the file name part is kept, moved into the product folder under the documents folder.
  FileName = folder + "/" + paths::ExtractFileName(FileName);
}

void TBadFileCreator::OpenWhenNeeded() {
  if (Opened) return;
  try {
    // HasWritten is reset at each open, so only records written to this opened file count.
    HasWritten = false;
    CheckLocation();
    writer_.SetFileName(FileName);
    writer_.BeforeWork();
    // Opened stays false when opening fails, so each later WriteRecord tries to open the file
    // again.
    Opened = true;
  } catch (const std::exception& error) {
    GetLogger().Debug(std::string("Create bad file error: ") + error.what());
  }
}

void TBadFileCreator::WriteRecord() {
  OpenWhenNeeded();
  try {
    writer_.NewRecord();
    for (int i = 0; i < ColumnCount; ++i)
      writer_.SetValue(i, reader_->Value(i));
    writer_.Write();
    HasWritten = true;
  } catch (const std::exception& error) {
    GetLogger().Debug(std::string("Write bad file error: ") + error.what());
  }
}

void TBadFileCreator::Close() {
  if (!Opened) return;
  try {
    // Cleared before AfterWork, so a close that throws is not tried again by a later Close or
    // Finish.
    Opened = false;
    writer_.AfterWork();
  } catch (const std::exception& error) {
    GetLogger().Debug(std::string("Close bad file error: ") + error.what());
  }
}

void TBadFileCreator::Finish() {
  Close();
  // A record that failed partway through writing leaves HasWritten false, so its file is deleted
  // as well.
  if (!HasWritten && !FileName.empty()) files::DeleteFileQuietly(FileName);
}

}  // namespace vellutab
