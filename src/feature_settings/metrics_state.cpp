/*
 * Runs the loads behind the sales dashboard and converts between the core's views and the date
 * picker's values. A load first publishes the chosen period with the loading flag set, then asks
 * the core and merges the answer or the error into the state as it stands by then. Figures from
 * earlier loads are left in place until new ones arrive.
 */
#include "feature_settings/metrics_state.h"

#include "app_core/core_access.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

NotifierProvider<MetricsNotifier> metricsProvider(Lifetime::autoDispose);

QCoro::Task<> MetricsNotifier::load(std::optional<QString> preset, std::optional<QString> customFrom,
                                    std::optional<QString> customTo) {
  const AliveToken alive = this->alive();
  MetricsState next = state();
  // Absent and empty differ here: an absent argument keeps the current value, while an empty
  // string replaces it.
  next.preset = preset.value_or(next.preset);
  next.customFrom = customFrom.value_or(next.customFrom);
  next.customTo = customTo.value_or(next.customTo);
  next.loading = true;
  next.error.reset();
  setState(next);

  const bool custom = next.preset == kCustomPreset;
  std::optional<QString> from;
  std::optional<QString> to;
  if (custom) {
    from = next.customFrom;
    // A single picked day D with an empty end is sent as D to D.
    to = next.customTo.isEmpty() ? next.customFrom : next.customTo;
  }
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const QString asked = next.preset;
  try {
    const std::optional<PosMetricsView> figures =
        co_await latest_.run([&] { return core->posMetrics(asked, from, to); });
    // An overtaken load leaves the loading flag alone, since the newer load still needs it and
    // will clear it.
    if (!alive || !figures) co_return;
    MetricsState done = state();
    done.data = figures;
    done.loading = false;
    done.error.reset();
    setState(done);
  } catch (const KavroError& error) {
    if (!alive) co_return;
    MetricsState failed = state();
    failed.loading = false;
    failed.error = UiText::fromError(error);
    setState(failed);
  } catch (const std::exception&) {
    // Anything else ends the load too, or the spinner would never stop; the launcher logs it.
    if (alive) {
      MetricsState failed = state();
      failed.loading = false;
      failed.error = UiText::fromKey(QStringLiteral("err.generic"));
      setState(failed);
    }
    throw;
  }
}

QCoro::Task<> MetricsNotifier::apply(KavroDateWindow window) {
  // Missing days become empty strings, not absent arguments, so load overwrites the old custom
  // days instead of keeping them.
  co_await load(window.preset, window.from.value_or(QString()), window.to.value_or(QString()));
}

KavroCalendarChrome calendarChrome(const DatePickerChromeView& chrome) {
  return KavroCalendarChrome{chrome.today(), chrome.firstWeekday(), chrome.weekdayLabels(), chrome.monthNames(),
                             chrome.monthShortNames()};
}

QList<KavroDatePreset> datePresets(const QList<MetricsPresetView>& presets) {
  QList<KavroDatePreset> out;
  for (const MetricsPresetView& p : presets) out.append(KavroDatePreset{p.key(), p.label()});
  return out;
}

KavroDateWindow dateWindow(const MetricsState& state) {
  // Days are handed over only for a custom period.
  if (state.preset != kCustomPreset) return KavroDateWindow{state.preset, std::nullopt, std::nullopt};
  return KavroDateWindow{state.preset, state.customFrom, state.customTo};
}

}  // namespace kavro
