#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "model/class_registry.h"

namespace vellutab {

class TMyIniFile;

// Base of every option object: saves itself into a section of a session file, loads itself from
// it, compares itself with another object of its class and describes itself for the log.
class TDataConvertModel : public TObject {
 public:
  virtual void SaveToFile(TMyIniFile& ini, std::string_view section) = 0;
  virtual void LoadFromFile(const TMyIniFile& ini, std::string_view section) = 0;
  // True when `other` is of the same class and holds the same settings.
  virtual bool SameAs(const TDataConvertModel& other) const = 0;
  // Called by the session after LoadFromFile.
  virtual void Loaded();
  // "DataConvertModel class <class>".
  virtual std::string Description();
};

// Makes an option object and completes it with AfterConstruction.
template <typename T, typename... Args>
std::unique_ptr<T> NewModel(Args&&... args) {
  auto model = std::make_unique<T>(std::forward<Args>(args)...);
  model->AfterConstruction();
  return model;
}

// `other` as the class of `self`, or nullptr when it is of another class.
template <typename T>
const T* SameClass(const T& self, const TDataConvertModel& other) {
  const auto* same = dynamic_cast<const T*>(&other);
  return (same != nullptr && same->ClassName() == self.ClassName()) ? same : nullptr;
}

}  // namespace vellutab
