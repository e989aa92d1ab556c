#pragma once

#include <string>
#include <vector>

#include "model/data_convert_model.h"

namespace vellutab {

class TSourceOptions;

// The set choice of an N To 1 source: knows the items (files) of the set.
class TSourceSetChoiceOptions : public TDataConvertModel {
 public:
  virtual std::string ItemName(const std::string& path);
  virtual std::string FullPath(const std::string& name);
  // The first item that is not empty; empty when there is none.
  virtual std::string FirstFile() = 0;
  virtual int ItemCount() = 0;
  // Puts item `index` into the source options.
  virtual void ConfigItem(TSourceOptions& source_options, int index) = 0;
  // Index of the item of that name, letter case ignored; -1 when absent.
  virtual int IndexOfItem(const std::string& name) = 0;
  virtual std::vector<std::string> ItemNames() = 0;
  virtual std::string ChoiceDescription() = 0;
  virtual std::string ItemTitle(const std::string& path);
  // Called once after a run with the names of the items that succeeded. Returns what it could
  // not do (each problem is logged too); a run with a problem has not done all it was asked.
  virtual std::vector<std::string> AfterConvertAll(const std::vector<std::string>& succeeded_names);
};

}  // namespace vellutab
