#pragma once
// The reporting period as values, without the picker's widgets (design_system/date_range_picker.h): the
// window chosen, the presets offered, the calendar's words, and the fixed day text ("2024-03-05").

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace kavro {

struct KavroDateWindow {
  QString preset;  // a preset key, or "custom"
  std::optional<QString> from;  // days in the fixed day text, only for "custom"
  std::optional<QString> to;
  bool operator==(const KavroDateWindow&) const = default;
};

struct KavroDatePreset {
  QString key;
  QString label;
};

struct KavroCalendarChrome {
  QString today;  // the fixed day text
  int firstWeekday = 0;  // 0 Sunday … 6 Saturday
  QStringList weekdays;  // seven captions in display order, from firstWeekday
  QStringList monthTitles;  // twelve names for the month bar
  QStringList monthLabels;  // twelve names for day labels
};

struct KavroDateRangeLabels {
  QString title;
  QString fromCaption;
  QString toCaption;
  QString apply;
  QString custom;
  QString pickStart;
  QString pickEnd;
  QString rangePicked;
  QString previousMonth;
  QString nextMonth;
};

inline const QString kCustomPreset = QStringLiteral("custom");

// "YYYY-MM-DD" (ASCII digits only, spaces around it ignored) naming a real day; else nothing.
std::optional<QDate> kavroParseDay(const std::optional<QString>& text);
QString kavroFormatDay(QDate day);
// "March 5": the month label and the day without leading zeros.
QString kavroDayLabel(const KavroCalendarChrome& chrome, QDate day);
// One day's label when both are equal, else "from – to".
QString kavroRangeLabel(const KavroCalendarChrome& chrome, QDate from, QDate to);
// Empty slots before the first day of `month` in a grid whose rows begin on `firstWeekday`.
int kavroMonthLead(QDate month, int firstWeekday);

}  // namespace kavro
