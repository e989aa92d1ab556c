#pragma once

// A window as the controllers see it: its name and its controls, found by component name.

#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "ui/logic/forms/controls.h"

namespace vellutab {

class TPageForm {
 public:
  explicit TPageForm(std::string name) : name_(std::move(name)) {}
  TPageForm(const TPageForm&) = delete;
  TPageForm& operator=(const TPageForm&) = delete;

  const std::string& Name() const { return name_; }

  template <class T>
  T& Add(const std::string& name) {
    controls_.push_back(std::make_unique<T>(name));
    return static_cast<T&>(*controls_.back());
  }

  // The control of that name and kind; nullptr when there is none.
  template <class T>
  T* FindOptional(const std::string& name) const {
    for (const auto& control : controls_) {
      if (control->Name() == name) return dynamic_cast<T*>(control.get());
    }
    return nullptr;
  }

  // Raises "Can not find '<name>' in '<form>'" when the form has no such control.
  template <class T>
  T& Find(const std::string& name) const {
    T* control = FindOptional<T>(name);
    if (control == nullptr) throw Error("Can not find '" + name + "' in '" + name_ + "'");
    return *control;
  }

  const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }

 private:
  std::string name_;
  std::vector<std::unique_ptr<TControl>> controls_;
};

}  // namespace vellutab
