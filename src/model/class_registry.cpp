/*
 * Maps class names to creators and builds objects from them. Lookup is by exact, case-sensitive
 * name. The map is a function-local static, so registrations made from other static initializers
 * find it built.
 */
#include "model/class_registry.h"

#include <map>

#include "log/log.h"

namespace vellutab {
namespace {

std::map<std::string, ClassCreator>& Registry() {
  static std::map<std::string, ClassCreator> registry;
  return registry;
}

}  // namespace

void RegisterClass(const std::string& name, ClassCreator creator) {
  Registry()[name] = std::move(creator);
}

bool IsClassRegistered(const std::string& name) {
  return Registry().contains(name);
}

std::unique_ptr<TObject> CreateObjectByName(const std::string& name) {
  const auto it = Registry().find(name);
  if (it == Registry().end()) {
    const std::string message = "Can not find class type: " + name;
    GetLogger().Error(message);
    throw Error(message);
  }
  // AfterConstruction runs only after the creator returns, so the virtual call reaches the most
  // derived override.
  std::unique_ptr<TObject> object = it->second();
  object->AfterConstruction();
  return object;
}

}  // namespace vellutab
