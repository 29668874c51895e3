#pragma once
// The sales dashboard: a period from the core's presets or a custom range of days, and the core's
// figures for it (takings, tenders, refunds and voids, top items, sales by hour).

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "core_bridge/generated/api/metrics.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroDateRangePicker;
class KavroPageScaffold;
class NoticeBanner;
class KavroRoleText;

// A labelled share: the label, a side figure and the main figure over a bar filled by `share` from the
// start edge. Read out as one label.
class MetricsShareBar : public QWidget {
 public:
  enum class Shade { first, second };
  MetricsShareBar(const QString& label, const QString& main, const QString& side, double share, Shade shade,
                  QWidget* parent = nullptr);
  double share() const { return share_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double share_;
  Shade shade_;
  QWidget* track_;
};

// Sales by hour: one column per hour, always left to right, a label under every third hour.
class MetricsHourBars : public QWidget {
 public:
  MetricsHourBars(const QList<MetricsHourView>& hours, const std::function<QString(qint64)>& money,
                  QWidget* parent = nullptr);
  // Each column's label as shown (empty where the hour takes none), in the given order.
  QStringList shownLabels() const { return labels_; }
  QList<QWidget*> columns() const { return columns_; }
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<QWidget*> columns_;
  QStringList labels_;
};

class MetricsScreen : public QWidget {
 public:
  explicit MetricsScreen(QWidget* parent = nullptr);
  KavroDateRangePicker* picker() const { return picker_; }
  NoticeBanner* errorBanner() const { return error_; }
  KavroPageScaffold* scaffold() const { return scaffold_; }
  // What stands under the picker now: the spinner, the error state or the figures.
  QWidget* content() const { return content_; }
  void rebuild();

 private:
  QWidget* figures(const PosMetricsView& data, bool loading);
  void reload();
  void makePage();
  WidgetRef ref_;
  qint64 builtIn_ = 0;  // the language generation the page was made in
  KavroPageScaffold* scaffold_ = nullptr;
  KavroDateRangePicker* picker_ = nullptr;
  NoticeBanner* error_ = nullptr;
  QWidget* contentHost_ = nullptr;
  QPointer<QWidget> content_;
  std::optional<std::pair<std::optional<PosMetricsView>, bool>> shown_;
};

}  // namespace kavro
