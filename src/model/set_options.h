#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/data_convert_model.h"
#include "model/dest_options.h"
#include "model/set_choice_options.h"
#include "model/source_options.h"

namespace vellutab {

class TConvertSessionObjectFactory;

// The source side of a session: one source (1 To 1) or a set of sources of one kind (N To 1). Its
// option objects are made through the factory that makes the session (both sides keep no
// reference to it).
class TSourceSetOptions : public TDataConvertModel {
 public:
  // After a run, with the names of the items that succeeded; returns what it could not do.
  virtual std::vector<std::string> AfterConvertAll(const std::vector<std::string>& succeeded_names);
  // Puts item `index` into SourceOptions.
  virtual void ConfigItem(int index);
  virtual int ItemCount() = 0;
  virtual std::string SourceDescription() = 0;

  std::string SourceKind;
  std::unique_ptr<TSourceOptions> SourceOptions;  // made by the session factory for SourceKind

 protected:
  TSourceSetOptions(std::string source_kind, TConvertSessionObjectFactory& factory);
};

class T1ItemSourceSetOptions : public TSourceSetOptions {
 public:
  T1ItemSourceSetOptions(std::string source_kind, TConvertSessionObjectFactory& factory);

  void SaveToFile(TMyIniFile& ini, std::string_view section) override;
  // Loads the source options, then reads the source's structure (the source is opened).
  void LoadFromFile(const TMyIniFile& ini, std::string_view section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  int ItemCount() override { return 1; }
  std::string SourceDescription() override;
  std::string_view ClassName() const override { return "T1ItemSourceSetOptions"; }
};

class TNItemSourceSetOptions : public TSourceSetOptions {
 public:
  TNItemSourceSetOptions(std::string source_kind, std::string set_type,
                         TConvertSessionObjectFactory& factory);

  void SaveToFile(TMyIniFile& ini, std::string_view section) override;
  // Loads the set choice (which lists its items); the source options only when the file holds
  // "MapColumns=" (always for N To N); then the structure of the first item that can be read (the
  // first item's error when none can).
  void LoadFromFile(const TMyIniFile& ini, std::string_view section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::vector<std::string> AfterConvertAll(
      const std::vector<std::string>& succeeded_names) override;
  void ConfigItem(int index) override;
  int ItemCount() override;
  std::string SourceDescription() override;
  std::string_view ClassName() const override { return "TNItemSourceSetOptions"; }

  std::string SetType;  // "SetTypeNTo1" or "SetTypeNToN"
  std::unique_ptr<TSourceSetChoiceOptions> SetChoice;

 private:
  void ReadFirstReadableStructure();
};

// The destination side of a session.
class TDestSetOptions : public TDataConvertModel {
 public:
  virtual void ConfigItem(int index);
  virtual std::string DestDescription() = 0;

  std::string DestKind;
  std::unique_ptr<TDestOptions> DestOptions;

 protected:
  TDestSetOptions() = default;
};

// One destination, shared by every item of an N To 1 session.
class T1ItemDestSetOptions : public TDestSetOptions {
 public:
  T1ItemDestSetOptions(std::string dest_kind, TConvertSessionObjectFactory& factory);

  void SaveToFile(TMyIniFile& ini, std::string_view section) override;
  void LoadFromFile(const TMyIniFile& ini, std::string_view section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string DestDescription() override;
  std::string_view ClassName() const override { return "T1ItemDestSetOptions"; }
};

// A set of destinations (N To N). It needs the folder-container options of its kind, which no
// destination kind of this program registers, so making one fails.
class TNItemDestSetOptions : public TDestSetOptions {
 public:
  explicit TNItemDestSetOptions(std::string dest_kind);

  void SaveToFile(TMyIniFile& ini, std::string_view section) override;
  void LoadFromFile(const TMyIniFile& ini, std::string_view section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string DestDescription() override;
  std::string_view ClassName() const override { return "TNItemDestSetOptions"; }

  std::unique_ptr<TDataConvertModel> FolderContain;
};

}  // namespace vellutab
