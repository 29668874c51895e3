#pragma once
// The sales metrics screen's state: the chosen period and the figures of the newest load. Periods may
// be changed while a load runs; only the answer to the newest load counts, so a slow answer for an
// older period never replaces the figures of the one chosen last. While a load runs the previous
// figures stay; a failure keeps them and shows the error.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/metrics.h"
#include "core_bridge/latest_call.h"
#include "core_bridge/uitext.h"
#include "design_system/date_range_values.h"
#include "state/provider.h"

namespace kavro {

struct MetricsState {
  QString preset = QStringLiteral("today");  // a preset key, or "custom"
  QString customFrom;                        // day texts of a custom period
  QString customTo;
  std::optional<PosMetricsView> data;
  bool loading = false;
  std::optional<UiText> error;
  friend bool operator==(const MetricsState&, const MetricsState&) = default;
};

class MetricsNotifier : public Notifier<MetricsState> {
 public:
  MetricsState build(Ref&) override { return MetricsState{}; }
  // Loads the period; an absent argument keeps the current one. The days go to the core only with
  // "custom" (the end is the start when only one day was picked).
  QCoro::Task<> load(std::optional<QString> preset = std::nullopt, std::optional<QString> customFrom = std::nullopt,
                     std::optional<QString> customTo = std::nullopt);
  // The period chosen in the range picker; a preset clears the custom days.
  QCoro::Task<> apply(KavroDateWindow window);

 private:
  LatestCall latest_;
};
extern NotifierProvider<MetricsNotifier> metricsProvider;

// The core's calendar facts and words as the range picker takes them, and its presets.
KavroCalendarChrome calendarChrome(const DatePickerChromeView& chrome);
QList<KavroDatePreset> datePresets(const QList<MetricsPresetView>& presets);
// The picker's window for the state's period.
KavroDateWindow dateWindow(const MetricsState& state);

}  // namespace kavro
