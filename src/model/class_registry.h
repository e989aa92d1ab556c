#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace vellutab {

// Root of the classes that are created by name.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // Runs once the object is complete, before anything else uses it: the place for set-up that
  // needs the operations of the most derived class.
  virtual void AfterConstruction() {}
  // Name of the most derived class.
  virtual std::string_view ClassName() const = 0;
};

using ClassCreator = std::function<std::unique_ptr<TObject>()>;

// Registers a creator under a class name ("ExcelSourceOptions" for TExcelSourceOptions); a later
// registration of the same name replaces the earlier one.
void RegisterClass(const std::string& name, ClassCreator creator);

template <typename T>
void RegisterClass(const std::string& name) {
  RegisterClass(name, [] { return std::unique_ptr<TObject>(std::make_unique<T>()); });
}

bool IsClassRegistered(const std::string& name);

// Creates the object registered under `name` and completes it with AfterConstruction. A missing
// name is logged and raises "Can not find class type: <name>".
std::unique_ptr<TObject> CreateObjectByName(const std::string& name);

// CreateObjectByName, checked to be a T. Another class raises
// "Cast Error: <base_name> to <class_name>, Real type: <actual class>".
template <typename T>
std::unique_ptr<T> CreateObjectAs(const std::string& name, std::string_view base_name,
                                  std::string_view class_name) {
  std::unique_ptr<TObject> object = CreateObjectByName(name);
  if (auto* typed = dynamic_cast<T*>(object.get())) {
    object.release();  // NOLINT(bugprone-unused-return-value): ownership moves to `typed`
    return std::unique_ptr<T>(typed);
  }
  throw Error("Cast Error: " + std::string(base_name) + " to " + std::string(class_name) +
              ", Real type: " + std::string(object->ClassName()));
}

}  // namespace vellutab
