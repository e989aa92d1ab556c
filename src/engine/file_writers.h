#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "contracts/data_writer.h"
#include "contracts/field_type.h"

namespace vellutab {

// A data writer whose destination is a file: its name (date placeholders such as "#yyyy#"
// resolved), encoding, field names and field types.
class TFileWriter : public TDataWriter {
 public:
  std::vector<std::string> FieldNames() override { return field_names_; }
  // "To File: " + ResolvedFileName.
  std::string TargetText() override;
  // Takes the structure's table name, field names (in order) and field types.
  void InitBySourceTableStruct(TTableStruct& table_struct) override;

  void SetFieldNames(std::vector<std::string> names) { field_names_ = std::move(names); }
  // "ANSI", "UTF-8", "UTF-8 + BOM", "Unicode" or "Unicode Big Endian".
  void SetEncoding(const std::string& encoding) { Encoding = encoding; }
  void SetFileName(const std::string& name);
  // Creates every missing folder of the resolved file's path.
  void EnsureFolder() const;

  std::string TableName;
  std::map<std::string, TFieldType> FieldTypes;
  std::string Encoding;
  std::string FileName;
  std::string ResolvedFileName;

 protected:
  std::vector<std::string> field_names_;
};

// A file writer that streams text in its encoding, with the encoding's byte-order mark.
class TFlatFileWriter : public TFileWriter {
 public:
  ~TFlatFileWriter() override;

  // Closes the file.
  void AfterWork() override;

  // Keeps an existing file as ".bak" (replacing an older copy), creates the file and writes the
  // byte-order mark. Raises Error when the file cannot be created, and before anything is renamed
  // when RefuseUnsafeTarget does.
  void OpenFile();
  // Writes text in the encoding: "ANSI" in the ANSI code page, names holding "UTF-8" as UTF-8,
  // "Unicode Big Endian" as UTF-16BE, anything else as UTF-16LE.
  void WriteText(const std::string& text);

  std::string Line;

 private:
  void CloseFile();

  std::FILE* stream_ = nullptr;
};

// Raises Error naming `path` when an output file must not be written there: a symbolic link, a
// device, FIFO or folder, or a workbook or Access database (which a run reads); nothing for a
// regular file of any other kind or a missing one.
void RefuseUnsafeTarget(const std::string& path);

// Delimited text lines, values quoted.
class TTxtWriter : public TFlatFileWriter {
 public:
  // Opens the file and writes the header line when asked to.
  void BeforeWork() override;
  void NewRecord() override;
  void SetValue(int index, const std::string& value) override;
  void Write() override;
  std::string_view ClassName() const override { return "TTxtWriter"; }

  void SetDelimiter(const std::string& delimiter) { Delimiter = delimiter; }
  void SetQuoteChar(char quote) { QuoteChar = quote; }
  void SetWriteHeader(bool write_header) { WriteHeader = write_header; }

  std::string Delimiter;
  char QuoteChar = '"';
  bool WriteHeader = false;
  bool TrailingDelimiter = false;
  bool QuoteAll = true;
  bool FlattenLineBreaks = true;

 private:
  std::string Quoted(const std::string& value) const;
  bool IsLastField(int index) const;
};

}  // namespace vellutab
