/*
 * Implements the shared controller and view behaviour. A view parks the handlers of its registered
 * control events in a map, so controls can be filled without firing them. A controller walks its
 * sub-controllers to load, save and validate, and turns any exception into one logged, general
 * error. SetUIPackage must run before loading, because it makes the view and connects the view's
 * change callback. A change made by the user saves only this controller's own options before
 * listeners are told.
 */
#include "ui/logic/forms/data_convert_controller.h"

#include <exception>
#include <utility>

#include "log/log.h"
#include "platform/error.h"

namespace vellutab {

void TDataConvertView::RegisterEvent(TControl& control, const std::string& event_name) {
  events_.push_back({control.Name() + "." + event_name, &control, event_name});
}

void TDataConvertView::SwitchEventsOff() {
  for (const RegisteredEvent& registered : events_) {
    if (TNotifyEvent* event = registered.control->Event(registered.event_name)) {
      // The handler is moved aside and the event left empty. It is keyed by control and event
      // name, such as "cbbSheet.OnChange".
      saved_[registered.key] = std::move(*event);
      *event = nullptr;
    }
  }
  events_off_ = true;
}

void TDataConvertView::SwitchEventsOn() {
  for (const RegisteredEvent& registered : events_) {
    if (TNotifyEvent* event = registered.control->Event(registered.event_name)) {
      *event = saved_[registered.key];
    }
  }
  events_off_ = false;
}

void TDataConvertController::InitUIForSubControllers() {
  if (!sub_controllers_.empty()) {
    // The base class can bind no sub-controllers, so a controller that has them must override this
    // method.
    throw Error("Should inherited InitUIForSubControllers for " + std::string(ClassName()));
  }
}

void TDataConvertController::SetUIPackage(TUIPackage* package) {
  package_ = package;
  InitUI();
  // The callback is connected after InitUI, because InitUI is what makes the view.
  if (view_) view_->OnChange = [this] { ViewChanged(); };
  InitUIForSubControllers();
}

void TDataConvertController::SetView(std::unique_ptr<TDataConvertView> view) {
  view_ = std::move(view);
}

void TDataConvertController::LoadSessionOptions() {
  try {
    LoadOptions();
    // Loading fills this controller's page first and then each sub-controller's page. Saving runs
    // the other way round.
    for (TDataConvertController* sub : sub_controllers_)
      sub->LoadSessionOptions();
  } catch (const std::exception& error) {
    GetLogger().Error("Class: " + std::string(ClassName()) + ".LoadSessionOptions, " +
                      error.what());
    // The caller sees only this general message; the real reason goes to the log.
    throw Error("Can not load session");
  }
}

void TDataConvertController::SaveSessionOptions() {
  try {
    for (TDataConvertController* sub : sub_controllers_)
      sub->SaveSessionOptions();
    SaveOptions();
  } catch (const std::exception& error) {
    GetLogger().Error("Class: " + std::string(ClassName()) + ".SaveSessionOptions, " +
                      error.what());
    throw Error("Can not save session");
  }
}

bool TDataConvertController::Validate() {
  if (view_ && !view_->CheckView()) return false;
  if (!CheckInput()) return false;
  for (TDataConvertController* sub : sub_controllers_) {
    if (!sub->Validate()) return false;
  }
  return true;
}

void TDataConvertController::SaveAndNotify() {
  SaveSessionOptions();
  NotifyChange();
}

void TDataConvertController::NotifyChange() {
  if (OnChange) OnChange(*this);
}

void TDataConvertController::ViewChanged() {
  // Only this controller's own options are saved, not those of its sub-controllers, unlike
  // SaveAndNotify.
  SaveOptions();
  NotifyChange();
}

}  // namespace vellutab
