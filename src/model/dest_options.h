#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/data_convert_model.h"

namespace vellutab {

class TDataWriter;
class TDateFormatMatcher;

// Ordered name=value pairs, looked up by exact name.
using NameValueList = std::vector<std::pair<std::string, std::string>>;

// Base of the destination options: the field mapping (names, formats, NULLIF texts) and the data
// writer that stores the rows.
class TDestOptions : public TDataConvertModel {
 public:
  TDestOptions();
  ~TDestOptions() override;

  // Creates the writers.
  void AfterConstruction() override;
  // Same when the field names, formats and NULLIF texts are the same.
  bool SameAs(const TDataConvertModel& other) const override;

  virtual void CreateWriters() = 0;
  // Forgets the chosen writer; the classes that create writers free them.
  virtual void FreeWriters();
  // Chooses and initialises DataWriter.
  virtual void PrepareWriter() = 0;
  // When false, the executor does not run the converter for the item.
  virtual bool ShouldConvertData();
  virtual std::string DestDescription() = 0;
  virtual std::string DestName() = 0;
  virtual void SetDefaultFieldFormats() = 0;

  // Loaded, then PrepareWriter.
  void PrepareConvert();

  // Adds a field entry. Its format is kept when DateMatcher says the field takes one, or always
  // when `keep_every_format` (entries read from a session file); a non-empty NULLIF text is always
  // kept; `flag` records the name in FlaggedFields.
  void AddField(const std::string& name, const std::string& format, const std::string& null_if,
                bool flag, bool keep_every_format);
  void ClearFields();
  // The format or NULLIF text of a field; empty when it has none.
  std::string FieldFormat(const std::string& name) const;
  std::string FieldNullIf(const std::string& name) const;

  std::vector<std::string> DestFields;
  NameValueList FieldFormats;
  NameValueList FieldNullIfs;
  std::vector<std::string> FlaggedFields;
  TDataWriter* DataWriter = nullptr;  // chosen by PrepareWriter; owned by the class that made it
  std::unique_ptr<TDateFormatMatcher> DateMatcher;  // tells which fields take a date format
  bool SharedDest = false;
  bool IsFirstItem = false;
  bool IsLastItem = false;
};

}  // namespace vellutab
