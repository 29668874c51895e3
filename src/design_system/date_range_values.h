#pragma once
// The reporting-period picker's values: the window chosen, a preset, the calendar's texts and the
// picker's labels. A state holder builds them without reaching a widget.

#include <QList>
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

}  // namespace kavro
