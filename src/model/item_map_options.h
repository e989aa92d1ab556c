#pragma once

#include "model/data_convert_model.h"

namespace vellutab {

class TSourceSetOptions;
class TDestSetOptions;

// Maps the items of the source set onto the destination set. Neither set is owned.
class TItemMapOptions : public TDataConvertModel {
 public:
  void SaveToFile(TMyIniFile& ini, std::string_view section) override;
  void LoadFromFile(const TMyIniFile& ini, std::string_view section) override;
  bool SameAs(const TDataConvertModel& other) const override;

  virtual void SetSourceSet(TSourceSetOptions* source_set) { SourceSet = source_set; }
  virtual void SetDestSet(TDestSetOptions* dest_set) { DestSet = dest_set; }
  virtual int ItemCount();
  virtual void ConfigItem(int index) = 0;
  virtual void AfterConvertOne(int index);

  TSourceSetOptions* SourceSet = nullptr;
  TDestSetOptions* DestSet = nullptr;
};

class T1To1ItemMapOptions : public TItemMapOptions {
 public:
  void ConfigItem(int index) override;
  std::string_view ClassName() const override { return "T1To1ItemMapOptions"; }
};

// Every item goes into one shared destination.
class TNTo1ItemMapOptions : public TItemMapOptions {
 public:
  // Configures the source item and tells the destination whether it is the first or last item.
  void ConfigItem(int index) override;
  std::string_view ClassName() const override { return "TNTo1ItemMapOptions"; }
};

// Item i of the source set goes into item i of the destination set.
class TNToNItemMapOptions : public TItemMapOptions {
 public:
  void ConfigItem(int index) override;
  std::string_view ClassName() const override { return "TNToNItemMapOptions"; }
};

}  // namespace vellutab
