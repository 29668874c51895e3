#pragma once
// The reporting-period picker: a button showing the current choice that opens a sheet with the
// caller's presets and a month calendar for a custom range of whole days. It keeps no choice of its
// own: the owner passes the current window and hears the new one. Every text comes from the caller;
// the picker writes only day numbers and the fixed day text ("2024-03-05").

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "design_system/date_range_values.h"

namespace kavro {

class KavroButton;

// "YYYY-MM-DD" (ASCII digits only, spaces around it ignored) naming a real day; else nothing.
std::optional<QDate> kavroParseDay(const std::optional<QString>& text);
QString kavroFormatDay(QDate day);
// "March 5": the month label and the day without leading zeros.
QString kavroDayLabel(const KavroCalendarChrome& chrome, QDate day);
// One day's label when both are equal, else "from – to".
QString kavroRangeLabel(const KavroCalendarChrome& chrome, QDate from, QDate to);
// Empty slots before the first day of `month` in a grid whose rows begin on `firstWeekday`.
int kavroMonthLead(QDate month, int firstWeekday);

class KavroDateRangePicker : public QWidget {
 public:
  KavroDateRangePicker(KavroCalendarChrome chrome, QList<KavroDatePreset> presets, KavroDateWindow window,
                       KavroDateRangeLabels labels, std::function<void(const KavroDateWindow&)> onChanged,
                       QWidget* parent = nullptr);

  void setWindow(KavroDateWindow window);
  const KavroDateWindow& window() const { return window_; }
  QString triggerText() const;
  KavroButton* trigger() const { return trigger_; }

 private:
  void open();

  KavroCalendarChrome chrome_;
  QList<KavroDatePreset> presets_;
  KavroDateWindow window_;
  KavroDateRangeLabels labels_;
  std::function<void(const KavroDateWindow&)> onChanged_;
  KavroButton* trigger_;
};

class DateMonthGrid;
class KavroChip;

// The sheet's content: the selection lives here while the sheet is open.
class DateRangeSheet : public QWidget {
 public:
  DateRangeSheet(KavroCalendarChrome chrome, QList<KavroDatePreset> presets, KavroDateWindow window,
                 KavroDateRangeLabels labels, QWidget* parent = nullptr);

  std::optional<QDate> start() const { return start_; }
  std::optional<QDate> end() const { return end_; }
  std::optional<QDate> preview() const { return preview_; }
  QDate month() const { return month_; }
  QDate today() const { return today_; }
  // The end side: the end, or the preview while no end is chosen.
  std::optional<QDate> endSide() const { return end_ ? end_ : preview_; }
  bool canStepForward() const;
  QString hint() const;

  void tap(QDate day);
  void showPreview(std::optional<QDate> day);
  void step(int months);
  // The custom window of the selection, or nothing without a start.
  std::optional<KavroDateWindow> applied() const;

  QList<KavroChip*> chips() const { return chips_; }
  KavroButton* applyButton() const { return apply_; }
  // Empty slots before day 1, and all slots of the month on show (whole weeks).
  int gridLead() const;
  int gridSlots() const;
  // The widget of a day of the month on show, or none.
  QWidget* cellFor(QDate day) const;
  QString monthTitle() const;
  QWidget* backArrow() const { return back_; }
  QWidget* forwardArrow() const { return forward_; }

 private:
  void refresh();

  KavroCalendarChrome chrome_;
  KavroDateWindow window_;
  KavroDateRangeLabels labels_;
  std::optional<QDate> start_;
  std::optional<QDate> end_;
  std::optional<QDate> preview_;
  QDate today_;
  QDate month_;
  QList<KavroChip*> chips_;
  QWidget* summary_;
  QWidget* monthBar_;
  QWidget* monthTitle_;
  QWidget* back_;
  QWidget* forward_;
  DateMonthGrid* grid_;
  QWidget* hint_;
  KavroButton* apply_;
};

}  // namespace kavro
