#pragma once

#include <string>

#include "engine/file_writers.h"

namespace vellutab {

class TDataReader;

// Writes the rejected records of an item, with every raw source value, to a comma-separated file
// in UTF-8 with a byte-order mark next to the source. The file is opened at the first rejected
// record and deleted at the end of an item that rejected nothing. Problems with the file never stop
// the conversion; they are logged at debug level.
class TBadFileCreator {
 public:
  TBadFileCreator();

  // Takes the file name, header flag and column names of the item's reader (not owned).
  void Init(TDataReader& reader);
  void StartCreate() { HasWritten = false; }
  // Writes the reader's current record.
  void WriteRecord();
  // Closes the file; deletes it when nothing was written.
  void Finish();

  std::string FileName;
  bool HasWritten = false;
  bool Opened = false;
  int ColumnCount = 0;

 private:
  void OpenWhenNeeded();
  void Close();
  // When the file's folder cannot be written, the "Vellutab" folder of the documents folder
  // takes the file instead.
  void CheckLocation();

  TDataReader* reader_ = nullptr;
  TTxtWriter writer_;
};

}  // namespace vellutab
