#pragma once

// The wizards' model-view-controller frame: a controller copies settings between an option object
// and the controls of a page, checks them and tells who listens when something changed; a view
// holds the controls of one controller and switches their events off while the controller fills
// them; a UI package finds those controls on the page they are bound to.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/logic/forms/page_form.h"

namespace vellutab {

class TDataConvertModel;

class TDataConvertView {
 public:
  virtual ~TDataConvertView() = default;

  // The view's own check of its controls; true in the base.
  virtual bool CheckView() { return true; }

  // Adds an event (such as "OnChange") of a control to those switched off and on together.
  void RegisterEvent(TControl& control, const std::string& event_name);
  // Keeps every registered handler aside and leaves the events without one.
  void SwitchEventsOff();
  // Gives every registered event back the handler kept aside.
  void SwitchEventsOn();
  bool EventsOff() const { return events_off_; }

  // Tells the controller that the user changed something.
  void NotifyChange() const {
    if (OnChange) OnChange();
  }

  std::function<void()> OnChange;

 private:
  struct RegisteredEvent {
    std::string key;  // component name + "." + event name
    TControl* control;
    std::string event_name;
  };
  std::vector<RegisteredEvent> events_;
  std::map<std::string, TNotifyEvent> saved_;
  bool events_off_ = false;
};

// Switches a view's events off for as long as the object lives, unless they already were.
class TEventsOff {
 public:
  explicit TEventsOff(TDataConvertView& view) : view_(view), was_off_(view.EventsOff()) {
    if (!was_off_) view_.SwitchEventsOff();
  }
  ~TEventsOff() {
    if (!was_off_) view_.SwitchEventsOn();
  }
  TEventsOff(const TEventsOff&) = delete;
  TEventsOff& operator=(const TEventsOff&) = delete;

 private:
  TDataConvertView& view_;
  bool was_off_;
};

class TUIPackage {
 public:
  virtual ~TUIPackage() = default;
  virtual std::string_view ClassName() const { return "TUIPackage"; }
  // Finds the package's controls on `form`; a missing one raises "Can not find ...".
  virtual void Bind(TPageForm& form) { form_ = &form; }
  TPageForm* Form() const { return form_; }

 private:
  TPageForm* form_ = nullptr;
};

// The controls of one area of a page.
class TPartUIPackage : public TUIPackage {
 public:
  std::string_view ClassName() const override { return "TPartUIPackage"; }
};

class TDataConvertController {
 public:
  TDataConvertController() = default;
  TDataConvertController(const TDataConvertController&) = delete;
  TDataConvertController& operator=(const TDataConvertController&) = delete;
  virtual ~TDataConvertController() = default;

  virtual std::string_view ClassName() const = 0;

  // Page values into the option object.
  virtual void SaveOptions() {}
  // Option values into the page.
  virtual void LoadOptions() {}
  // Takes the controls from the package and makes the view.
  virtual void InitUI() {}
  // Binds each sub-controller to its part of the package; a controller with sub-controllers
  // must do this itself.
  virtual void InitUIForSubControllers();
  // Checks the page; reports the first problem in a message box.
  virtual bool CheckInput() { return true; }
  virtual void SetOptions(TDataConvertModel* options) { options_ = options; }

  // Stores the package, makes the view and binds the sub-controllers.
  void SetUIPackage(TUIPackage* package);
  // Options into the page, this controller's first. Raises "Can not load session" (the reason
  // is logged).
  void LoadSessionOptions();
  // Page into the options, sub-controllers first. Raises "Can not save session".
  void SaveSessionOptions();
  // The view's check, CheckInput, then every sub-controller's; stops at the first failure.
  bool Validate();
  void SaveAndNotify();
  void NotifyChange();

  // Who is told of changes; empty when nobody listens.
  std::function<void(TDataConvertController& sender)> OnChange;

  TUIPackage* UIPackage() const { return package_; }
  TDataConvertModel* Options() const { return options_; }
  TDataConvertView* View() const { return view_.get(); }

 protected:
  void SetView(std::unique_ptr<TDataConvertView> view);
  void AddSubController(TDataConvertController& controller) {
    sub_controllers_.push_back(&controller);
  }
  const std::vector<TDataConvertController*>& SubControllers() const { return sub_controllers_; }

 private:
  void ViewChanged();

  TUIPackage* package_ = nullptr;
  TDataConvertModel* options_ = nullptr;
  std::unique_ptr<TDataConvertView> view_;
  std::vector<TDataConvertController*> sub_controllers_;  // owned by the subclass
};

// `object` as T, or "Cast Error: <base> to <target>, Real type: <actual>".
template <class T, class From>
T& CastTo(From* object, std::string_view base, std::string_view target) {
  auto* cast = dynamic_cast<T*>(object);
  if (cast == nullptr) {
    throw Error("Cast Error: " + std::string(base) + " to " + std::string(target) +
                ", Real type: " + (object != nullptr ? std::string(object->ClassName()) : "nil"));
  }
  return *cast;
}

}  // namespace vellutab
