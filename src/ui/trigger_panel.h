#pragma once

// The fields of one trigger by date and time, shared by the new-task wizard's "Trigger Details"
// page and the schedule tab of the task properties: start time and date, the days of a daily
// task, the weeks and weekdays of a weekly one, the days or the weekday and the months of a
// monthly one.

#include <QWidget>
#include <chrono>
#include <functional>

#include "automation/scheduled_task.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;

namespace vellutab::ui {

class TTriggerPanel : public QWidget {
 public:
  // The wizard picks one day of the month and one weekday; the properties tick several of each.
  enum class Choosing { One, Several };

  TTriggerPanel(Choosing choosing, QWidget* parent);

  // Called whenever a field changes, so the owner can update its buttons.
  void OnChange(std::function<void()> handler) { on_change_ = std::move(handler); }

  // Shows the fields of the kind (both monthly kinds share theirs); `now` fills the pickers.
  void ShowKind(TriggerKind kind);
  void SetNow(std::chrono::local_seconds now);
  // Shows the kind of `trigger` with its values.
  void Load(const TaskTrigger& trigger);
  // The trigger of the shown kind ("T&he" turns monthly into monthly on a weekday): once and daily
  // begin on the picked date, the others `today`; the fields of other kinds stay as in `base`.
  TaskTrigger Trigger(const TaskTrigger& base, std::chrono::year_month_day today) const;
  // A weekly trigger needs a weekday, a monthly one a month.
  bool Complete() const;

 private:
  QWidget* OncePage();
  QWidget* DailyPage();
  QWidget* WeeklyPage();
  QWidget* MonthlyPage();
  void Changed();

  Choosing choosing_;
  TriggerKind kind_ = TriggerKind::Once;
  std::function<void()> on_change_;
  QStackedWidget* pages_;
  QTimeEdit* start_time_;
  QDateEdit* start_date_;
  QLabel* start_date_label_;
  QRadioButton* every_day_ = nullptr;
  QRadioButton* every_n_days_ = nullptr;
  QSpinBox* days_ = nullptr;
  QSpinBox* weeks_ = nullptr;
  QCheckBox* weekdays_[7] = {};
  QRadioButton* on_day_ = nullptr;
  QRadioButton* on_weekday_ = nullptr;
  QSpinBox* day_ = nullptr;          // Choosing::One
  QListWidget* day_list_ = nullptr;  // Choosing::Several
  QComboBox* week_ = nullptr;
  QComboBox* weekday_ = nullptr;         // Choosing::One
  QListWidget* weekday_list_ = nullptr;  // Choosing::Several
  QCheckBox* months_[12] = {};
};

// "Sunday" ... "Saturday"; "January" ... "December".
QString WeekdayName(int index);
QString MonthName(int index);

}  // namespace vellutab::ui
