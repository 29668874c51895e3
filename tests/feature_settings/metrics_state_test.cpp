// The metrics state: whose answers for an older period never replace the newest, and the core's
// calendar handed to the range picker.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "app_core/core_access.h"
#include "core_bridge/generated/api/error.h"
#include "feature_settings/metrics_state.h"
#include "test_support/fake_core.h"
#include "test_support/fake_kavro_bridge.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

// A core whose metrics answer when the test says.
class GatedCore : public test::FakeKavroBridge {
 public:
  // Looking up a preset creates its completer on first use, so the test may answer a period before
  // or after the notifier asks for it. Both sides reach the same entry, since the key is the
  // preset.
  std::map<QString, Completer<PosMetricsView>> figures;  // by preset asked
  // One entry per request, in the order asked, with both dates exactly as they arrived. The first
  // test compares the whole list, so a repeated request would fail it.
  QList<std::tuple<QString, std::optional<QString>, std::optional<QString>>> periods;

  // The period is noted as soon as the call is made, before any waiting, so a request that is
  // still unanswered is already in the list.
  QCoro::Task<PosMetricsView> posMetrics(const QString& preset, const std::optional<QString>& from,
                                         const std::optional<QString>& to) override {
    periods << std::make_tuple(preset, from, to);
    return wait(figures[preset].future());
  }

 private:
  // The future is taken by value so that the coroutine's frame owns it while suspended. A
  // reference to the temporary passed in would dangle once posMetrics returns.
  template <class T>
  static QCoro::Task<T> wait(Future<T> f) {
    co_return co_await f;
  }
};

// The subtitle marks which answer is on show; the fields not named here keep their defaults.
PosMetricsView figuresOf(const char* subtitle, qint64 orders) {
  return PosMetricsView(
      {.subtitle = QString::fromLatin1(subtitle), .currency = QStringLiteral("SAR"), .orderCount = orders});
}

TEST(MetricsState, AnOlderPeriodsAnswerNeverReplacesTheNewest) {
  auto core = std::make_shared<GatedCore>();
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::static_pointer_cast<KavroBridge>(core))}};
  auto sub = container.listen(metricsProvider, [](const MetricsState&) {});
  MetricsNotifier& metrics = container.notifier(metricsProvider);

  // Called without a preset, load asks for today with no days. The task is left pending so that
  // the next request overlaps it.
  QCoro::Task<> today = metrics.load();
  QCoro::Task<> week = metrics.apply(KavroDateWindow{QStringLiteral("last_7_days"), std::nullopt, std::nullopt});
  // The newer period is answered first, while today's answer is still out.
  core->figures[QStringLiteral("last_7_days")].complete(figuresOf("week", 9));
  test::takeResult(week);
  EXPECT_EQ(container.read(metricsProvider).data->subtitle(), QStringLiteral("week"));
  // Loading ends with the newest request, even though the older one has not come back.
  EXPECT_FALSE(container.read(metricsProvider).loading);
  // The late answer arrives: its task still finishes normally, but its single order must not
  // replace the week's nine.
  core->figures[QStringLiteral("today")].complete(figuresOf("today", 1));
  test::takeResult(today);
  EXPECT_EQ(container.read(metricsProvider).data->subtitle(), QStringLiteral("week"));
  EXPECT_EQ(container.read(metricsProvider).preset, QStringLiteral("last_7_days"));

  // A custom period sends its days, the end being the start when only one was picked; a failure keeps
  // the figures and says why.
  QCoro::Task<> custom = metrics.apply(KavroDateWindow{kCustomPreset, QStringLiteral("2026-12-01"), std::nullopt});
  // A KavroError ends up in the state and the task returns normally; compare the next test, where
  // another exception type comes out of the task.
  core->figures[kCustomPreset].fail(std::make_exception_ptr(KavroError::transient(QStringLiteral("timeout"))));
  test::takeResult(custom);
  const MetricsState& failed = container.read(metricsProvider);
  EXPECT_EQ(failed.data->subtitle(), QStringLiteral("week"));
  EXPECT_EQ(failed.error, UiText::fromError(KavroError::transient(QStringLiteral("timeout"))));
  EXPECT_FALSE(failed.loading);
  // The window read back keeps the missing end as an empty string, while the request repeats the
  // start: one picked day goes out as 2026-12-01 to 2026-12-01.
  EXPECT_EQ(dateWindow(failed), (KavroDateWindow{kCustomPreset, QStringLiteral("2026-12-01"), QString()}));
  using Period = std::tuple<QString, std::optional<QString>, std::optional<QString>>;
  // The outer parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(core->periods, (QList<Period>{{QStringLiteral("today"), std::nullopt, std::nullopt},
                                          {QStringLiteral("last_7_days"), std::nullopt, std::nullopt},
                                          {kCustomPreset, QStringLiteral("2026-12-01"), QStringLiteral("2026-12-01")}}));

  // A preset afterwards sends no days.
  core->figures.erase(QStringLiteral("today"));
  // The entry for today was already completed above, so it is erased first; otherwise this load
  // would find the old answer and the completer would be completed twice.
  QCoro::Task<> back = metrics.load(QStringLiteral("today"));
  core->figures[QStringLiteral("today")].complete(figuresOf("today", 1));
  test::takeResult(back);
  EXPECT_EQ(std::get<1>(core->periods.last()), std::nullopt);
  // The start picked for the custom period must not linger in the state either.
  EXPECT_EQ(dateWindow(container.read(metricsProvider)),
            (KavroDateWindow{QStringLiteral("today"), std::nullopt, std::nullopt}));
}

TEST(MetricsState, AFailureThatIsNotACoreErrorEndsTheLoadKeepingTheFigures) {
  auto core = std::make_shared<GatedCore>();
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::static_pointer_cast<KavroBridge>(core))}};
  auto sub = container.listen(metricsProvider, [](const MetricsState&) {});
  MetricsNotifier& metrics = container.notifier(metricsProvider);
  QCoro::Task<> first = metrics.load();
  // These figures are what the failing load below has to leave in place.
  core->figures[QStringLiteral("today")].complete(figuresOf("today", 3));
  test::takeResult(first);

  QCoro::Task<> week = metrics.load(QStringLiteral("last_7_days"));
  core->figures[QStringLiteral("last_7_days")].fail(std::make_exception_ptr(std::runtime_error("decode")));
  // The exception still reaches whoever awaits the load, but the state must be settled by then, or
  // the page would go on loading.
  EXPECT_THROW(test::takeResult(week), std::runtime_error);
  const MetricsState& failed = container.read(metricsProvider);
  EXPECT_FALSE(failed.loading);
  // The exception's own text, "decode", is not shown; the person gets the generic message.
  EXPECT_EQ(failed.error, UiText::fromKey(QStringLiteral("err.generic")));
  EXPECT_EQ(failed.data->subtitle(), QStringLiteral("today"));
}

TEST(MetricsState, TheCoresCalendarAndPresetsGoToThePicker) {
  const DatePickerChromeView chrome({.today = QStringLiteral("2026-12-14"),
                                     .firstWeekday = 6,
                                     .weekdayLabels = {QStringLiteral("S")},
                                     .monthNames = {QStringLiteral("January")},
                                     .monthShortNames = {QStringLiteral("Jan")}});
  // The full and short month names differ in the fixture, January and Jan, so swapping titles and
  // labels would be noticed.
  const KavroCalendarChrome c = calendarChrome(chrome);
  EXPECT_EQ(c.today, QStringLiteral("2026-12-14"));
  EXPECT_EQ(c.firstWeekday, 6);
  EXPECT_EQ(c.weekdays, QStringList{QStringLiteral("S")});
  EXPECT_EQ(c.monthTitles, QStringList{QStringLiteral("January")});
  EXPECT_EQ(c.monthLabels, QStringList{QStringLiteral("Jan")});
  const QList<KavroDatePreset> presets = datePresets({MetricsPresetView(QStringLiteral("today"), QStringLiteral("Today"))});
  // An assertion, since the lines below index the first preset.
  ASSERT_EQ(presets.size(), 1);
  EXPECT_EQ(presets[0].key, QStringLiteral("today"));
  EXPECT_EQ(presets[0].label, QStringLiteral("Today"));
}

}  // namespace
}  // namespace kavro
