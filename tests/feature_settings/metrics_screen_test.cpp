// The sales metrics page over a core whose answers the test releases: which blocks a period shows,
// the hour labels and their direction, failures before and after figures, a result arriving after
// the page closed, the settings row by permission; and the page rendered for a person.
#include <gtest/gtest.h>

#include <map>

#include "core_bridge/generated/api/error.h"
#include "design_system/banners.h"
#include "design_system/date_range_picker.h"
#include "design_system/format.h"
#include "design_system/list_row.h"
#include "design_system/page.h"
#include "design_system/spinner.h"
#include "design_system/states.h"
#include "design_system/status.h"
#include "feature_settings/metrics_screen.h"
#include "feature_settings/metrics_state.h"
#include "feature_settings/settings_fakes.h"
#include "feature_settings/settings_scene.h"
#include "feature_settings/settings_screen.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

// Metrics answer when the test completes the preset's completer; an answer given in `ready` comes at once.
class MetricsCore : public test::SettingsCore {
 public:
  // Holds the completer of the latest unanswered load for each preset. A test must let the page
  // ask before it answers: indexing the map with a preset nobody asked for creates a new completer
  // that no load is waiting on.
  std::map<QString, Completer<PosMetricsView>> pending;
  // An answer placed here stays, so every later load of that preset gets it too, without passing
  // through pending.
  std::map<QString, PosMetricsView> ready;
  // The presets in the order they were asked for, whether answered at once or held back.
  QStringList asked;

  MetricsCore() {
    onPosMetricsPresets = [] {
      return QList<MetricsPresetView>{{QStringLiteral("today"), QStringLiteral("Today")},
                                      {QStringLiteral("last_7_days"), QStringLiteral("Last 7 days")}};
    };
    // The picker's today is fixed, so the calendar does not change with the day the tests run.
    onDatePickerChrome = [] {
      return DatePickerChromeView({.today = QStringLiteral("2026-12-15"), .firstWeekday = 6});
    };
  }
  QCoro::Task<PosMetricsView> posMetrics(const QString& preset, const std::optional<QString>&,
                                         const std::optional<QString>&) override {
    // Recorded before either way of answering, so a load that is never answered still counts as
    // asked.
    asked << preset;
    if (auto it = ready.find(preset); it != ready.end()) co_return it->second;
    // A second load of the same preset needs a completer of its own; the one left from the earlier
    // load has already been used. The test must therefore look the entry up again after each new
    // load rather than keep a reference to it.
    pending.erase(preset);
    // The future is held by the coroutine itself, so waiting does not depend on looking up the map
    // entry again.
    Future<PosMetricsView> answer = pending[preset].future();
    co_return co_await answer;
  }
};

struct MetricsScope {
  // Declared before the container, whose initialiser uses it. Members are destroyed in reverse
  // order, so the container goes first while the core is still held here.
  std::shared_ptr<MetricsCore> core = std::make_shared<MetricsCore>();
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::static_pointer_cast<KavroBridge>(core))}};
  // A load still waiting holds the core; end it so both go.
  ~MetricsScope() {
    // A destructor's body runs before its members are destroyed, so the container and the core
    // both still exist when the failures are delivered.
    for (auto& [preset, answer] : core->pending)
      answer.fail(std::make_exception_ptr(KavroError::offline(QStringLiteral("closed"))));
  }
};
using Scene = test::SettingsScene<MetricsScope>;

// A repeating pattern with known values: hour 1 has one order, 1000 minor units and a share of
// 0.25, hour 4 has four orders and the full share of 1.0, and hour 5 is back to zero. Idle hours
// are present as zeros, so there are always 24 entries.
QList<MetricsHourView> dayOfHours() {
  QList<MetricsHourView> hours;
  for (int h = 0; h < 24; ++h)
    hours << MetricsHourView({.hour = h,
                              .label = QStringLiteral("%1h").arg(h),
                              .orderCount = h % 5,
                              .amountMinor = 1000 * (h % 5),
                              .share = (h % 5) / 4.0});
  return hours;
}

// Amounts follow from the order count: 42 orders give net sales of 105000 minor units, 1,050.00,
// of which 63000 is cash and 42000 card. The top items and the hours are filled even for zero
// orders, so when the blocks are missing it is the page that decided to leave them out.
PosMetricsView figures(const QString& period, qint64 orders, qint64 voided = 0, qint64 refunds = 0,
                       std::optional<QString> offline = std::nullopt, std::optional<QString> itemsNote = std::nullopt) {
  return PosMetricsView({.subtitle = period,
                         .offlineNote = std::move(offline),
                         .itemsNote = std::move(itemsNote),
                         .currency = QStringLiteral("SAR"),
                         .netSalesMinor = orders * 2500,
                         .grossSalesMinor = orders * 2800,
                         .refundedMinor = 300,
                         .orderCount = orders,
                         .averageTicketMinor = orders ? 2500 : 0,
                         .tenders = {MetricsTenderView({.label = QStringLiteral("Cash"),
                                                        .amountMinor = orders * 1500,
                                                        .count = orders,
                                                        .share = 0.6}),
                                     MetricsTenderView({.label = QStringLiteral("Card"),
                                                        .amountMinor = orders * 1000,
                                                        .count = orders,
                                                        .share = 0.4})},
                         .voidedCount = voided,
                         .voidedMinor = voided * 1200,
                         .refundsIssuedCount = refunds,
                         .refundsIssuedMinor = refunds * 300,
                         .topItems = {MetricsItemView(QStringLiteral("Flat white"), 14, 23100, 1.0),
                                      MetricsItemView(QStringLiteral("Croissant"), 6, 7200, 0.43)},
                         .hours = dayOfHours()});
}

// Gives null when no widget has that name, which is how the tests tell a block that was not built
// from one that was.
QWidget* section(MetricsScreen* screen, const char* key) {
  return screen->findChild<QWidget*>(QString::fromLatin1(key));
}

// The three counts that go into a period, and whether the page should then build its blocks.
struct BlocksCase {
  const char* name;
  qint64 orders;
  qint64 voided;
  qint64 refunds;
  bool blocks;
};

class MetricsBlocks : public ::testing::TestWithParam<BlocksCase> {};

TEST_P(MetricsBlocks, ShowTheFiguresOnlyForAPeriodWithData) {
  Scene scene;
  const BlocksCase& c = GetParam();
  scene.core.ready.emplace(QStringLiteral("today"), figures(QStringLiteral("Today"), c.orders, c.voided, c.refunds));
  auto* screen = scene.show(new MetricsScreen());
  scene.settle();
  // The order count is checked in every case: its card stays for a period without data and shows
  // 0.
  auto* orders = screen->findChild<KavroStatCard*>(QStringLiteral("metrics.orders"));
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(orders->shownValue(), QString::number(c.orders));
  // The empty state and the blocks exclude each other, so one flag gives the expectation for both.
  EXPECT_EQ(screen->findChild<EmptyState*>(QStringLiteral("metrics.empty")) != nullptr, !c.blocks);
  for (const char* key : {"metrics.tenders", "metrics.refunds_voids", "metrics.top_items", "metrics.hourly"})
    EXPECT_EQ(section(screen, key) != nullptr, c.blocks) << key;
  EXPECT_EQ(screen->scaffold()->header()->subtitleText()->label().text(), QStringLiteral("Today"));
}

// A single void or refund is enough to count as data even with no orders, so the choice cannot
// rest on the order count alone.
INSTANTIATE_TEST_SUITE_P(Periods, MetricsBlocks,
                         ::testing::Values(BlocksCase{"NoOrdersVoidsOrRefunds", 0, 0, 0, false},
                                           BlocksCase{"OneVoidAlone", 0, 1, 0, true},
                                           BlocksCase{"OneRefundAlone", 0, 0, 1, true},
                                           BlocksCase{"Sales", 12, 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameter is true for right to left.
class MetricsHours : public ::testing::TestWithParam<bool> {};

TEST_P(MetricsHours, LabelEveryThirdHourAndRunLeftToRight) {
  // The look is picked by position, so this relies on the right-to-left one standing second in
  // kLooks. The money format below chooses Arabic by the same flag.
  Scene scene(test::kLooks[GetParam() ? 1 : 0]);
  scene.core.ready.emplace(QStringLiteral("today"), figures(QStringLiteral("Today"), 5));
  auto* screen = scene.show(new MetricsScreen());
  scene.settle();
  auto* chart = screen->findChild<MetricsHourBars*>(QStringLiteral("metrics.hours"));
  ASSERT_NE(chart, nullptr);
  QStringList expected;
  // Hours 0, 3, 6 and so on up to 21 carry a label, eight in all. The others hold an empty string,
  // so the list still has one entry per column.
  for (int h = 0; h < 24; ++h) expected << (h % 3 == 0 ? QStringLiteral("%1h").arg(h) : QString());
  EXPECT_EQ(chart->shownLabels(), expected);
  const QList<QWidget*> columns = chart->columns();
  // The positions are compared in both directions of the page, since the hours must not be
  // mirrored with the rest of a right-to-left layout.
  EXPECT_LT(columns.first()->x(), columns.last()->x()) << "midnight stays at the left";
  const QString money = KavroFormat::money(1000, u"SAR", GetParam() ? u"ar" : u"en");
  // Hour 1 has no visible label, yet its accessible name gives the hour, the amount and the order
  // count: 1000 minor units from one order.
  EXPECT_EQ(columns[1]->accessibleName(), QStringLiteral("1h ") + money + QStringLiteral(" · 1"));
}

INSTANTIATE_TEST_SUITE_P(Directions, MetricsHours, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("RightToLeft") : std::string("LeftToRight"); });

TEST(MetricsScreen, AFirstFailureOffersRetryAndALaterOneKeepsTheFigures) {
  Scene scene;
  auto* screen = scene.show(new MetricsScreen());
  EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("metrics.spinner")), nullptr) << "spinning before the first answer";
  // The page asked for today when it was shown, so this completer has a load waiting on it. No
  // figures exist yet, and the failure has nothing to fall back on.
  scene.core.pending[QStringLiteral("today")].fail(
      std::make_exception_ptr(KavroError::offline(QStringLiteral("no network"))));
  scene.settle();
  // The cast gives null unless the whole content has been replaced by the error state. The banner
  // is shown as well.
  auto* failed = dynamic_cast<ErrorState*>(screen->content());
  ASSERT_NE(failed, nullptr);
  EXPECT_TRUE(screen->errorBanner()->isVisible());

  test::tap(failed->retryButton(), scene.clock);
  scene.settle();
  EXPECT_FALSE(screen->errorBanner()->isVisible()) << "a new load clears the error";
  // The retry made a new completer under the same key, so this answers the second load and not the
  // failed one. It must come after the settling above, once that load has asked.
  scene.core.pending[QStringLiteral("today")].complete(figures(QStringLiteral("Today"), 3));
  scene.settle();
  ASSERT_NE(section(screen, "metrics.tenders"), nullptr);

  // A reload: the figures stay with a spinner under the cards, then the error comes over them.
  launch(scene.c().notifier(metricsProvider).load(), "reload");
  scene.settle();
  EXPECT_NE(section(screen, "metrics.tenders"), nullptr);
  EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("metrics.spinner")), nullptr);
  scene.core.pending[QStringLiteral("today")].fail(
      std::make_exception_ptr(KavroError::offline(QStringLiteral("no network"))));
  scene.settle();
  EXPECT_NE(section(screen, "metrics.tenders"), nullptr);
  EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("metrics.spinner")), nullptr);
  EXPECT_TRUE(screen->errorBanner()->isVisible());
  EXPECT_EQ(screen->scaffold()->header()->subtitleText()->label().text(), QStringLiteral("Today")) << "the old period stays";
  // One request each for the first showing, the retry and the reload; the failures cause no
  // further ones.
  EXPECT_EQ(scene.core.asked, (QStringList{"today", "today", "today"}));
}

TEST(MetricsScreen, AnAnswerAfterThePageClosedIsDroppedAndReopeningStartsAtToday) {
  Scene scene;
  // A plain page goes underneath, so that popping the metrics page leaves something on the stack.
  scene.show(new QWidget());
  auto* screen = scene.show(new MetricsScreen());
  // The first request, for today, is still unanswered here. The picker must move to the chosen
  // preset before any figures arrive.
  launch(scene.c().notifier(metricsProvider).load(QStringLiteral("last_7_days")), "week");
  scene.settle();
  EXPECT_EQ(screen->picker()->window().preset, QStringLiteral("last_7_days"));
  // A QPointer turns null when its object is destroyed, so it can be tested after the page is
  // gone, when the plain pointer no longer may be used.
  const QPointer<MetricsScreen> first(screen);
  scene.root->pop();
  scene.settle();
  // Widgets released with deleteLater are destroyed only when this event is handled. Sending it
  // here makes sure the page is really gone before the late answer comes.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  scene.settle();
  ASSERT_FALSE(first) << "the page is gone";
  // Answers the week's load after its page was destroyed. Nothing may touch the old page, and the
  // result must not turn up in the next one.
  scene.core.pending[QStringLiteral("last_7_days")].complete(figures(QStringLiteral("Week"), 9));
  scene.settle();
  // Cleared so that the check below sees only what the reopened page asks for.
  scene.core.asked.clear();
  auto* again = scene.show(new MetricsScreen());
  EXPECT_EQ(again->picker()->window().preset, QStringLiteral("today"));
  EXPECT_EQ(scene.core.asked, QStringList{"today"});
  EXPECT_NE(again->findChild<QWidget*>(QStringLiteral("metrics.spinner")), nullptr) << "no figures carried over";
}

TEST(MetricsRow, ShownOnlyWithThePermission) {
  for (const bool allowed : {true, false}) {
    Scene scene;
    // Every other permission is granted, so only the metrics one can decide whether the row shows.
    scene.core.onCan = [allowed](const QString& what) { return what != QStringLiteral("reports.pos_metrics") || allowed; };
    auto* settings = scene.show(new SettingsScreen());
    KavroListRow* row = settings->row(QStringLiteral("metrics"));
    // The row exists in both cases and is merely hidden without the permission, so a missing row
    // is a failure either way.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->isVisible(), allowed);
    if (!allowed) continue;
    test::tap(row, scene.clock);
    scene.settle();
    EXPECT_NE(scene.page.findChild<MetricsScreen*>(QStringLiteral("screen.metrics")), nullptr);
  }
}

TEST(MetricsScreens, RenderForAPerson) {
  // One state of the page to be rendered, with the way to reach it and the texts that must be
  // readable in it.
  struct Shot {
    const char* name;
    std::optional<PosMetricsView> first;  // none: the first load fails
    bool reloadFails;
    // What the screen shows, each in the widget of that name: a text key, or a text as it is.
    test::Shown::Sees sees;
  };
  // The amounts come from figures(): 42 orders give net sales of 1,050.00 and cash of 630.00. The
  // empty shot has no orders, voids or refunds, which is what brings up the empty state. In the
  // reload shot the error and the earlier figures must be readable together.
  const Shot shots[] = {
      {"data", figures(QStringLiteral("Today"), 42, 1, 2, std::nullopt, QStringLiteral("Items of open bills are not counted.")), false,
       {{"metrics.net_sales", "1,050.00"}, {"metrics.orders", "42"}, {"metrics.tenders", "630.00"},
        {"metrics.items_note", "Items of open bills are not counted."}, {"metrics.top_items", "Flat white"}}},
      {"offline", figures(QStringLiteral("Today"), 8, 0, 0, QStringLiteral("Offline: these figures are from this device only.")), false,
       {{"metrics.offline", "Offline: these figures are from this device only."}, {"metrics.orders", "8"}}},
      {"empty", figures(QStringLiteral("Yesterday"), 0), false, {{"metrics.orders", "0"}, {"metrics.empty", "metrics.empty"}}},
      {"first_error", std::nullopt, false,
       {{"metrics.error", "err.offline_no_setup"}, {"errorState", "metrics.error"}, {"stateButton", "metrics.retry"}}},
      {"reload_error", figures(QStringLiteral("Today"), 42), true,
       {{"metrics.error", "err.offline_no_setup"}, {"metrics.orders", "42"}, {"metrics.top_items", "Flat white"}}},
  };
  for (const test::Look& look : test::kLooks) {
    const QJsonObject texts = test::textsOf(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    for (const test::Device& device : {test::kPhone, test::kTablet}) {
      for (const Shot& shot : shots) {
        Scene scene(look, QSize(device.size.width(), 1900), test::SceneTexts::simcoreStrict);
        auto* screen = scene.show(new MetricsScreen());
        if (shot.first) {
          // Nothing is placed in ready, so the first load waits in pending until it is answered
          // here, after the page was shown.
          scene.core.pending[QStringLiteral("today")].complete(*shot.first);
        } else {
          scene.core.pending[QStringLiteral("today")].fail(
              std::make_exception_ptr(KavroError::offline(QStringLiteral("no network"))));
        }
        scene.settle();
        // The first figures have settled by now, so this failure meets a page that already has
        // something to keep.
        if (shot.reloadFails) {
          launch(scene.c().notifier(metricsProvider).load(), "reload");
          scene.settle();
          scene.core.pending[QStringLiteral("today")].fail(
              std::make_exception_ptr(KavroError::offline(QStringLiteral("no network"))));
          scene.settle();
        }
        (void)screen;
        scene.settle();
        const QString name = QStringLiteral("metrics_%1_%2_%3")
                                 .arg(QString::fromLatin1(shot.name), QString::fromLatin1(look.name),
                                      QString::fromLatin1(device.name));
        const test::Shown shown = test::Shown::render(&scene.page, name);
        // The title is required in every shot, the failed ones included, and in the look's own
        // language.
        EXPECT_TRUE(shown.whole({{"kavro.header.title", "metrics.title"}}, texts)) << name.toStdString();
        EXPECT_TRUE(shown.whole(shot.sees, texts)) << name.toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace kavro
