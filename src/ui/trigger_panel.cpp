/*
 * Edits one time-based trigger (once, daily, weekly or monthly) through a stack of pages, one per
 * kind, below a shared start time and a start date shown only for once and daily triggers. Load()
 * fills every page from a trigger and then shows its kind; Trigger() reads the controls back onto
 * a base trigger, and Complete() tells whether the required days and months are picked. In
 * `Choosing::One` mode a monthly trigger picks one day and one weekday with a spin box and a
 * combo; otherwise it picks several with check lists. Every control change goes through Changed()
 * to the optional `on_change_` callback. Day, weekday and month sets are bit masks where bit i is
 * entry i of the matching list.
 */
#include "ui/trigger_panel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace vellutab::ui {
namespace {

using namespace std::chrono;

// Values are indexes into `pages_`, matching the order in which the constructor adds the pages.
enum Page { kOncePage, kDailyPage, kWeeklyPage, kMonthlyPage };

const char* const kWeekdayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
const char* const kWeekNames[] = {"First", "Second", "Third", "Forth", "Last"};

template <class T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Example: 0b1000 gives 3. A mask with no bits set also gives 0, the first entry.
int LowestBit(std::uint32_t bits) {
  for (int i = 0; i < 32; ++i) {
    if (((bits >> i) & 1U) != 0) return i;
  }
  return 0;
}

// Row i sets bit i, so a list must have at most 32 rows; the 31 days and 7 weekdays fit.
std::uint32_t CheckedBits(QListWidget* list) {
  std::uint32_t bits = 0;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->checkState() == Qt::Checked) bits |= 1U << i;
  }
  return bits;
}

// Rows beyond the mask's set bits are unchecked, so the list shows exactly the mask.
void CheckBits(QListWidget* list, std::uint32_t bits) {
  for (int i = 0; i < list->count(); ++i)
    list->item(i)->setCheckState(((bits >> i) & 1U) != 0 ? Qt::Checked : Qt::Unchecked);
}

QListWidget* CheckList(QWidget* parent, const char* name, const QStringList& items) {
  auto* list = Named(new QListWidget(parent), name);
  for (const QString& text : items) {
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  list->setMaximumHeight(list->fontMetrics().height() * 6);
  return list;
}

// Seconds since midnight become milliseconds; for example 49500 seconds gives 13:45.
QTime TimeOfDay(seconds start) {
  return QTime::fromMSecsSinceStartOfDay(static_cast<int>(start.count() * 1000));
}

}  // namespace

// Index 0 is Sunday, the same order as bit 0 of a weekday mask; the index must be 0 to 6.
QString WeekdayName(int index) {
  return QString::fromLatin1(kWeekdayNames[index]);
}

// Index 0 is January, matching bit 0 of a month mask; the index must be 0 to 11.
QString MonthName(int index) {
  return QString::fromLatin1(kMonthNames[index]);
}

TTriggerPanel::TTriggerPanel(Choosing choosing, QWidget* parent)
    : QWidget(parent), choosing_(choosing) {
  setObjectName(QStringLiteral("TTriggerPanel"));
  auto* heading =
      new QLabel(QStringLiteral("Select the time and day you want this task to start."), this);
  heading->setObjectName(QStringLiteral("lblTriggerHeading"));
  start_time_ = Named(new QTimeEdit(this), "dtpStartTime");
  start_time_->setDisplayFormat(QStringLiteral("HH:mm"));
  start_date_ = Named(new QDateEdit(this), "dtpStartDate");
  start_date_->setCalendarPopup(true);
  pages_ = Named(new QStackedWidget(this), "pgcTriggerKind");
  pages_->addWidget(OncePage());
  pages_->addWidget(DailyPage());
  pages_->addWidget(WeeklyPage());
  pages_->addWidget(MonthlyPage());

  auto* time_row = new QFormLayout;
  time_row->addRow(QStringLiteral("Start &time:"), start_time_);
  auto* date_row = new QFormLayout;
  date_row->addRow(QStringLiteral("Start &date:"), start_date_);
  // The form layout made this label itself; it is kept so ShowKind can hide it together with the
  // date field.
  start_date_label_ = qobject_cast<QLabel*>(date_row->labelForField(start_date_));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(heading);
  layout->addLayout(time_row);
  layout->addWidget(pages_);
  layout->addLayout(date_row);
  layout->addStretch(1);
  // Connected after the pages are built; until a callback is set Changed() does nothing.
  connect(start_time_, &QTimeEdit::timeChanged, this, [this] { Changed(); });
  connect(start_date_, &QDateEdit::dateChanged, this, [this] { Changed(); });
  // Needs `pages_` and `start_date_label_`, so it must come last; it also picks the once page as
  // the starting page.
  ShowKind(TriggerKind::Once);
}

QWidget* TTriggerPanel::OncePage() {
  return new QWidget(this);
}

QWidget* TTriggerPanel::DailyPage() {
  auto* page = new QWidget(this);
  // Both radio buttons share the page as parent, so Qt makes them mutually exclusive.
  every_day_ = Named(new QRadioButton(QStringLiteral("Every d&ay"), page), "rbEveryDay");
  every_n_days_ = Named(new QRadioButton(QStringLiteral("&Every"), page), "rbEveryNDays");
  days_ = Named(new QSpinBox(page), "seDays");
  days_->setRange(1, 255);
  every_day_->setChecked(true);
  // The day count starts disabled because "Every day" starts checked.
  days_->setEnabled(false);
  // `toggled` fires on both checking and unchecking, so the spin box follows the choice either
  // way.
  connect(every_n_days_, &QRadioButton::toggled, this, [this](bool on) {
    days_->setEnabled(on);
    Changed();
  });
  auto* every = new QHBoxLayout;
  every->addWidget(every_n_days_);
  every->addWidget(days_);
  every->addWidget(new QLabel(QStringLiteral("days"), page));
  every->addStretch(1);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(QStringLiteral("Perform this task:"), page));
  layout->addWidget(every_day_);
  layout->addLayout(every);
  layout->addStretch(1);
  return page;
}

QWidget* TTriggerPanel::WeeklyPage() {
  auto* page = new QWidget(this);
  weeks_ = Named(new QSpinBox(page), "seWeeks");
  weeks_->setRange(1, 52);
  auto* every = new QHBoxLayout;
  every->addWidget(new QLabel(QStringLiteral("Every"), page));
  every->addWidget(weeks_);
  every->addWidget(new QLabel(QStringLiteral("weeks"), page));
  every->addStretch(1);
  auto* days = new QGridLayout;
  for (int i = 0; i < 7; ++i) {
    weekdays_[i] = new QCheckBox(WeekdayName(i), page);
    weekdays_[i]->setObjectName(QStringLiteral("chk") + WeekdayName(i));
    connect(weekdays_[i], &QCheckBox::toggled, this, [this] { Changed(); });
    // Four to a row: Sunday to Wednesday, then Thursday to Saturday.
    days->addWidget(weekdays_[i], i / 4, i % 4);
  }
  connect(weeks_, &QSpinBox::valueChanged, this, [this] { Changed(); });
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(every);
  layout->addWidget(new QLabel(QStringLiteral("Select the week day below:"), page));
  layout->addLayout(days);
  layout->addStretch(1);
  return page;
}

QWidget* TTriggerPanel::MonthlyPage() {
  auto* page = new QWidget(this);
  on_day_ = Named(new QRadioButton(QStringLiteral("&Day"), page), "rbDay");
  on_weekday_ = Named(new QRadioButton(QStringLiteral("T&he"), page), "rbThe");
  on_day_->setChecked(true);
  week_ = Named(new QComboBox(page), "cbbWeek");
  for (const char* week : kWeekNames)
    week_->addItem(QString::fromLatin1(week));
  QWidget* day_field = nullptr;
  QWidget* weekday_field = nullptr;
  QStringList weekday_names;
  for (int i = 0; i < 7; ++i)
    weekday_names << WeekdayName(i);
  // `day_`/`weekday_` exist only in One mode and `day_list_`/`weekday_list_` only otherwise; every
  // later use checks `choosing_` first.
  if (choosing_ == Choosing::One) {
    day_ = Named(new QSpinBox(page), "seDay");
    day_->setRange(1, 31);
    weekday_ = Named(new QComboBox(page), "cbbWeekday");
    weekday_->addItems(weekday_names);
    day_field = day_;
    weekday_field = weekday_;
  } else {
    QStringList numbers;
    for (int i = 1; i <= 31; ++i)
      numbers << QString::number(i);
    day_list_ = CheckList(page, "clbDays", numbers);
    weekday_list_ = CheckList(page, "clbWeekdays", weekday_names);
    connect(day_list_, &QListWidget::itemChanged, this, [this] { Changed(); });
    connect(weekday_list_, &QListWidget::itemChanged, this, [this] { Changed(); });
    day_field = day_list_;
    weekday_field = weekday_list_;
  }
  const auto enable = [this, day_field, weekday_field] {
    day_field->setEnabled(on_day_->isChecked());
    week_->setEnabled(on_weekday_->isChecked());
    weekday_field->setEnabled(on_weekday_->isChecked());
    Changed();
  };
  // The two radio buttons are exclusive, so `on_day_` toggles on every switch and one connection
  // covers both.
  connect(on_day_, &QRadioButton::toggled, this, enable);
  // Run once so the fields start enabled to match the default "Day" choice.
  enable();
  auto* months = new QGridLayout;
  for (int i = 0; i < 12; ++i) {
    months_[i] = new QCheckBox(MonthName(i), page);
    months_[i]->setObjectName(QStringLiteral("chk") + MonthName(i));
    connect(months_[i], &QCheckBox::toggled, this, [this] { Changed(); });
    months->addWidget(months_[i], i / 4, i % 4);
  }
  auto* which = new QGridLayout;
  which->addWidget(on_day_, 0, 0, Qt::AlignTop);
  which->addWidget(day_field, 0, 1, 1, 2);
  which->addWidget(on_weekday_, 1, 0, Qt::AlignTop);
  which->addWidget(week_, 1, 1, Qt::AlignTop);
  which->addWidget(weekday_field, 1, 2);
  which->setColumnStretch(3, 1);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(which);
  layout->addWidget(new QLabel(QStringLiteral("of the month(s):"), page));
  layout->addLayout(months);
  layout->addStretch(1);
  return page;
}

void TTriggerPanel::Changed() {
  if (on_change_) on_change_();
}

void TTriggerPanel::ShowKind(TriggerKind kind) {
  kind_ = kind;
  switch (kind) {
    case TriggerKind::Daily:
      pages_->setCurrentIndex(kDailyPage);
      break;
    case TriggerKind::Weekly:
      pages_->setCurrentIndex(kWeeklyPage);
      break;
    case TriggerKind::MonthlyOnDates:
    case TriggerKind::MonthlyOnWeekday:
      pages_->setCurrentIndex(kMonthlyPage);
      break;
    // Once, and any kind without a page of its own, uses the empty page.
    default:
      pages_->setCurrentIndex(kOncePage);
      break;
  }
  // Weekly and monthly triggers take today as their begin date in Trigger(), so only once and
  // daily triggers show a date to pick.
  const bool dated = kind == TriggerKind::Once || kind == TriggerKind::Daily;
  start_date_->setVisible(dated);
  start_date_label_->setVisible(dated);
  Changed();
}

// Splits local time into its date and time of day; for example midnight plus 13:05:00 shows 13:05
// on that date.
void TTriggerPanel::SetNow(local_seconds now) {
  const year_month_day date(floor<days>(now));
  start_date_->setDate(QDate(static_cast<int>(date.year()),
                             static_cast<int>(unsigned(date.month())),
                             static_cast<int>(unsigned(date.day()))));
  start_time_->setTime(TimeOfDay(now - floor<days>(now)));
}

// Every page is filled, not only the one for the trigger's kind, so switching kinds later shows
// values taken from the same trigger.
void TTriggerPanel::Load(const TaskTrigger& trigger) {
  start_time_->setTime(TimeOfDay(trigger.StartTime));
  const year_month_day& date = trigger.BeginDate;
  start_date_->setDate(QDate(static_cast<int>(date.year()),
                             static_cast<int>(unsigned(date.month())),
                             static_cast<int>(unsigned(date.day()))));
  (trigger.Kind == TriggerKind::Daily && trigger.Interval > 1 ? every_n_days_ : every_day_)
      ->setChecked(true);
  days_->setValue(trigger.Interval);
  weeks_->setValue(trigger.Interval);
  for (int i = 0; i < 7; ++i)
    weekdays_[i]->setChecked(((trigger.Weekdays >> i) & 1U) != 0);
  (trigger.Kind == TriggerKind::MonthlyOnWeekday ? on_weekday_ : on_day_)->setChecked(true);
  // The week number is clamped to the list before becoming a zero-based index; for example 0
  // becomes 1 and selects "First".
  week_->setCurrentIndex(std::clamp(trigger.WhichWeek, 1, kLastWeek) - 1);
  if (choosing_ == Choosing::One) {
    // One mode shows only the lowest set day; for example a mask with bits 4 and 9 shows day 5.
    day_->setValue(LowestBit(trigger.Days) + 1);
    weekday_->setCurrentIndex(LowestBit(trigger.Weekdays) % 7);
  } else {
    CheckBits(day_list_, trigger.Days);
    CheckBits(weekday_list_, trigger.Weekdays);
  }
  for (int i = 0; i < 12; ++i)
    months_[i]->setChecked(((trigger.Months >> i) & 1U) != 0);
  // Called last so the page, date visibility and `kind_` match the loaded trigger.
  ShowKind(trigger.Kind);
}

TaskTrigger TTriggerPanel::Trigger(const TaskTrigger& base, year_month_day today) const {
  // Starting from `base` keeps the fields that this kind does not edit.
  TaskTrigger trigger = base;
  trigger.Kind = kind_;
  // The monthly page holds both monthly kinds; the checked radio button decides which is returned.
  if (kind_ == TriggerKind::MonthlyOnDates || kind_ == TriggerKind::MonthlyOnWeekday)
    trigger.Kind =
        on_weekday_->isChecked() ? TriggerKind::MonthlyOnWeekday : TriggerKind::MonthlyOnDates;
  // Milliseconds are truncated to whole seconds.
  trigger.StartTime = seconds(start_time_->time().msecsSinceStartOfDay() / 1000);
  const QDate picked = start_date_->date();
  const year_month_day picked_date{year(picked.year()),
                                   month(static_cast<unsigned>(picked.month())),
                                   day(static_cast<unsigned>(picked.day()))};
  std::uint32_t weekdays = 0;
  for (int i = 0; i < 7; ++i) {
    if (weekdays_[i]->isChecked()) weekdays |= 1U << i;
  }
  std::uint32_t months = 0;
  for (int i = 0; i < 12; ++i) {
    if (months_[i]->isChecked()) months |= 1U << i;
  }
  switch (trigger.Kind) {
    case TriggerKind::Once:
      trigger.BeginDate = picked_date;
      break;
    case TriggerKind::Daily:
      trigger.BeginDate = picked_date;
      trigger.Interval = every_day_->isChecked() ? 1 : days_->value();
      break;
    case TriggerKind::Weekly:
      trigger.BeginDate = today;
      trigger.Interval = weeks_->value();
      trigger.Weekdays = weekdays;
      break;
    case TriggerKind::MonthlyOnDates:
      trigger.BeginDate = today;
      trigger.Days =
          choosing_ == Choosing::One ? 1U << (day_->value() - 1) : CheckedBits(day_list_);
      trigger.Months = months;
      break;
    case TriggerKind::MonthlyOnWeekday:
      trigger.BeginDate = today;
      trigger.WhichWeek = week_->currentIndex() + 1;
      // In One mode the combo index is the bit number, so Sunday at index 0 gives bit 0.
      trigger.Weekdays =
          choosing_ == Choosing::One ? 1U << weekday_->currentIndex() : CheckedBits(weekday_list_);
      trigger.Months = months;
      break;
    // Kinds without a page keep the base's dates and intervals, with only start time and kind
    // replaced.
    default:
      break;
  }
  return trigger;
}

bool TTriggerPanel::Complete() const {
  const auto any = [](QCheckBox* const* boxes, int count) {
    for (int i = 0; i < count; ++i) {
      if (boxes[i]->isChecked()) return true;
    }
    return false;
  };
  // Daily and once triggers are always complete, since their spin box and date always hold a
  // value.
  switch (kind_) {
    case TriggerKind::Weekly:
      return any(weekdays_, 7);
    case TriggerKind::MonthlyOnDates:
    case TriggerKind::MonthlyOnWeekday:
      if (!any(months_, 12)) return false;
      // In One mode the spin box and combo always hold a value, so a month is all that is needed.
      if (choosing_ == Choosing::One) return true;
      // Only the list that the radio buttons select must have a checked entry.
      return CheckedBits(on_weekday_->isChecked() ? weekday_list_ : day_list_) != 0;
    default:
      return true;
  }
}

}  // namespace vellutab::ui
