// The application over the boot rig (offscreen, 1180 × 800, the fake clock stepping the frames) on one
// branch, a person's taps on every tab timed until what they lead to is painted, and the resident memory
// after each tab. BRANCH=demo (the default) or BRANCH=large (large_branch.h, seed BRANCH_SEED, 1 unless
// given): the device is made by `activate_device` beside this binary, in a process of its own, so this
// one holds only what the application reads. bench/branch_side.sh runs the two in turns and sets them
// side by side.
//
// Each benchmark reports wall_p50/p95 and ui_cpu_p50/p95 (ms) and rss_mib, the process's resident memory
// when it ended. BM_ResidentByTab visits the five tabs in turn and reports the memory after each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>

#include "app_rig.h"
#include "await_result.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/kavro_core.h"
#include "design_system/control_row.h"
#include "design_system/field.h"
#include "feature_floor/floor_canvas.h"
#include "feature_floor/table_glyph_canvas.h"
#include "order_hub/order_providers.h"
#include "toolkit/pan_zoom.h"
#include "percentiles.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "tap_timing.h"

namespace {

using namespace kavro;
namespace hands = kavro::test::hands;

bool largeBranch() { return qgetenv("BRANCH") == "large"; }

double residentMib() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

class Branch : public bench::AppRig {
 public:
  Branch() {
    // The device made in another process: the demo branch, or the large one filled from its seed.
    const QString support = dir.filePath(QStringLiteral("support"));
    QDir().mkpath(support);
    QStringList args{support + QStringLiteral("/kavro.db")};
    if (largeBranch()) args << QStringLiteral("--large") << QString::fromLatin1(qgetenv("BRANCH_SEED").isEmpty() ? "1" : qgetenv("BRANCH_SEED"));
    QProcess make;
    make.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    make.start(QCoreApplication::applicationDirPath() + QStringLiteral("/activate_device"), args);
    if (!make.waitForFinished(120000) || make.exitCode() != 0)
      throw std::runtime_error("activate_device could not make the branch's device");
    census = QString::fromUtf8(make.readAllStandardOutput()).trimmed();
    env.startCore = [](const KavroConfig& config) -> QCoro::Task<KavroCore> {
      co_return co_await KavroCore::start(config);
    };
    // The branch was made around the wall clock (the demo's till open mid-service, its day's sales).
    simcore::SimClock::useManual(QDateTime::currentDateTimeUtc());
    boot();
  }

  // The teller signed in on the Sell tab: the demo's till is his already, open mid-service; a till
  // opened when there is none.
  bool signIn() {
    for (const char* digit : {"pin.key.1", "pin.key.1", "pin.key.1", "pin.key.1"})
      if (!tap(digit, 2)) return false;
    if (!tap("login.sign_in", 60)) return false;
    if (shown("till.opening_form") != nullptr &&
        (!typeAmount(shown("till.opening_form"), "150") || !type("till.opening_reason", "Bank run") ||
         !tap("till.open_button", 60)))
      return false;
    return tapReading("kavro.rail", "Sell", 60);
  }

  // The application started anew on the same device, at its PIN pad (simcore forgets the sessions it
  // kept in memory, as a new process would).
  void restart() {
    app.reset();
    container.reset();
    hands::settle(*this, 2);
    simcore::World::forgetCachedSessions();
    boot();
  }

  QWidget* rail(const char* label) const { return hands::labelled(shown("kavro.rail"), QString::fromUtf8(label)); }
  bool toTab(const char* label, int rounds = 60) { return hands::tapAndSettle(*this, rail(label), rounds); }

  // The first visible widget whose object name starts with `prefix`, or null.
  QWidget* firstNamed(const char* prefix) const {
    for (QWidget* w : app->findChildren<QWidget*>())
      if (w->isVisible() && bench::named(w, prefix)) return w;
    return nullptr;
  }

  // Types one key into `field`'s input, timed until `done`.
  bool timeKey(const char* field, QChar c, const std::function<bool()>& done) {
    auto* f = hands::shown<KavroField>(app.get(), QString::fromLatin1(field));
    if (f == nullptr) return false;
    QWidget* input = f->input();
    return timer.time([input, c] { QTest::keyClick(input, c.toLatin1()); }, done);
  }

  std::function<bool()> painted(const char* prefix) { return timer.paintedNamed(prefix); }

  void report(benchmark::State& state) {
    bench::reportPercentiles(state, timer.wall, "wall");
    bench::reportPercentiles(state, timer.cpu, "ui_cpu");
    state.counters["paints"] = timer.paints.empty() ? 0.0 : [this] {
      double sum = 0;
      for (int n : timer.paints) sum += n;
      return sum / double(timer.paints.size());
    }();
    state.counters["rss_mib"] = residentMib();
  }

  bench::TapTimer timer{*this};
  QString census;
};

Branch* branch() {
  static Branch* rig = [] {
    bench::offscreenApplication("branch_bench");
    auto* made = new Branch;
    // The rig lives to the process's end; its folder (the large branch's database, ~100 MB) goes with it.
    static const QString folder = made->dir.path();
    std::atexit([] { QDir(folder).removeRecursively(); });
    std::fprintf(stderr, "branch: %s\n%s\n", largeBranch() ? "large" : "demo", qPrintable(made->census));
    return made->signIn() ? made : nullptr;
  }();
  return rig;
}

Branch* begin(benchmark::State& state, const char* tab = "Sell") {
  Branch* rig = branch();
  if (rig == nullptr) {
    state.SkipWithError("the teller could not open the counter");
    return nullptr;
  }
  rig->timer.clear();
  // Sheets left open by the last benchmark go first.
  for (const char* close : {"item-sheet-close", "sale-panel.close", "till-report.done"})
    if (rig->shown(close) != nullptr) rig->tap(close, 40);
  if (!rig->toTab(tab)) {
    state.SkipWithError("the tab could not be reached");
    return nullptr;
  }
  return rig;
}

// The names of what is on the screen, for a step that failed.
void printShown() {
  QStringList names;
  for (QWidget* w : branch()->app->findChildren<QWidget*>())
    if (w->isVisible() && !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
      names << w->objectName();
  names.removeDuplicates();
  std::fprintf(stderr, "on the screen: %s\n", qPrintable(names.join(QLatin1Char(' '))));
}

#define FAIL_IF(cond, why)        \
  if (cond) {                     \
    printShown();                 \
    state.SkipWithError(why);     \
    break;                        \
  }

// ---- memory (first, while each tab is seen for the first time) ------------------------------------------------------------------------------------------

void BM_ResidentByTab(benchmark::State& state) {
  Branch* rig = begin(state);
  if (rig == nullptr) return;
  for (auto _ : state) {
    for (const char* tab : {"Sell", "Floor", "Queue", "Orders", "Till"}) {
      FAIL_IF(!rig->toTab(tab, 120), "a tab could not be reached");
      hands::settle(*rig, 60);
      state.counters[std::string("rss_") + tab] = residentMib();
    }
  }
}
KAVRO_BENCHMARK(BM_ResidentByTab)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- the Sell tab ----------------------------------------------------------------------------------

void emptyCart(Branch* rig) {
  bench::awaitResult([](CartNotifier& cart) -> QCoro::Task<bool> {
    co_await cart.clear();
    co_return true;
  }(rig->app->readyScope()->container().notifier(cartProvider(CartPlace::counter()))));
  hands::settle(*rig, 30);
}

void BM_TileToNewLine(benchmark::State& state) {
  Branch* rig = begin(state);
  if (rig == nullptr) return;
  for (auto _ : state) {
    state.PauseTiming();
    emptyCart(rig);
    state.ResumeTiming();
    FAIL_IF(!rig->timer.tap(rig->shown("sell-tile.it-karak"), rig->painted("line-tap-")), "the new line was not painted");
  }
  rig->report(state);
  emptyCart(rig);
}
KAVRO_BENCHMARK(BM_TileToNewLine)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_TileToItemSheet(benchmark::State& state) {
  Branch* rig = begin(state);
  if (rig == nullptr) return;
  for (auto _ : state) {
    FAIL_IF(!rig->timer.tap(rig->shown("sell-tile.it-latte"), rig->painted("item-detail-sheet")),
            "the item sheet was not painted");
    state.PauseTiming();
    hands::settle(*rig, 40);
    const bool closed = rig->tap("item-sheet-close", 60) && rig->shown("item-detail-sheet") == nullptr;
    state.ResumeTiming();
    FAIL_IF(!closed, "the item sheet did not close");
  }
  rig->report(state);
}
KAVRO_BENCHMARK(BM_TileToItemSheet)->Unit(benchmark::kMillisecond)->Iterations(20);

// Each letter of a word typed into the menu's search, timed until the catalogue answering it is painted
// (or, where the letter left the list as it was, the field's new text).
void BM_SearchLetterByLetter(benchmark::State& state) {
  Branch* rig = begin(state);
  if (rig == nullptr) return;
  const QString word = QStringLiteral("latte");
  for (auto _ : state) {
    state.PauseTiming();
    const bool opened = rig->tap("sell-search-toggle") && rig->shown("sell-search") != nullptr;
    if (opened) {
      QTest::mouseClick(hands::shown<KavroField>(rig->app.get(), QStringLiteral("sell-search"))->input(), Qt::LeftButton);
      hands::settle(*rig, 4);
    }
    state.ResumeTiming();
    FAIL_IF(!opened, "the search did not open");
    bool all = true;
    for (const QChar c : word) {
      int framesAfterField = -1;
      all = all && rig->timeKey("sell-search", c, [rig, &framesAfterField] {
        const bool catalogue = rig->timer.watch.painted([](const QWidget* w) {
          return bench::named(w, "sell-tile.") || bench::named(w, "menu-no-results");
        });
        const bool field = rig->timer.watch.painted([](const QWidget* w) { return bench::named(w, "sell-search"); });
        if (field) ++framesAfterField;
        return catalogue || framesAfterField >= 2;
      });
    }
    FAIL_IF(!all, "a letter was never answered");
    state.PauseTiming();
    const bool closed = rig->tap("sell-search-toggle", 30);
    state.ResumeTiming();
    FAIL_IF(!closed, "the search did not close");
  }
  rig->report(state);
}
KAVRO_BENCHMARK(BM_SearchLetterByLetter)->Unit(benchmark::kMillisecond)->Iterations(6);

// Two of the demo's categories in turns, by their chips (or boxes, where the menu shows boxes).
void BM_CategorySwitch(benchmark::State& state) {
  Branch* rig = begin(state);
  if (rig == nullptr) return;
  int turn = 0;
  for (auto _ : state) {
    const bool bakery = ++turn % 2 == 1;
    const char* chip = bakery ? "category-chip-cat-bakery" : "category-chip-cat-coffee";
    const char* tile = bakery ? "sell-tile.it-croissant" : "sell-tile.it-latte";
    QWidget* at = rig->firstNamed(chip);
    FAIL_IF(at == nullptr, "no category chip to tap");
    FAIL_IF(!rig->timer.tap(at, rig->painted(tile)), "the category's tiles were not painted");
    state.PauseTiming();
    hands::settle(*rig, 30);
    state.ResumeTiming();
  }
  rig->report(state);
  rig->tap("category-chip-all", 30);
}
KAVRO_BENCHMARK(BM_CategorySwitch)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CashChargeToDoneCard(benchmark::State& state) {
  Branch* rig = begin(state);
  if (rig == nullptr) return;
  for (auto _ : state) {
    state.PauseTiming();
    emptyCart(rig);
    const bool ready = rig->tap("sell-tile.it-karak") && rig->tap("cart-charge", 60) && rig->tap("method.cash") &&
                       rig->typeAmount(rig->shown("charge-sheet"), "50");
    state.ResumeTiming();
    FAIL_IF(!ready, "the charge sheet could not be filled");
    FAIL_IF(!rig->timer.tap(rig->shown("charge.button"), rig->painted("done-card")), "the done card was not painted");
    state.PauseTiming();
    const bool next = rig->tap("done-new-sale", 60);
    state.ResumeTiming();
    FAIL_IF(!next, "the done view did not give way to the next sale");
  }
  rig->report(state);
}
KAVRO_BENCHMARK(BM_CashChargeToDoneCard)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CustomerSearch(benchmark::State& state) {
  Branch* rig = begin(state);
  if (rig == nullptr) return;
  const QString word = QStringLiteral("sar");
  for (auto _ : state) {
    state.PauseTiming();
    // The customer is chosen on the live order's sheet, from the order's tab (the cart holds a line).
    if (rig->firstNamed("held-rename-") == nullptr) rig->tap("sell-tile.it-karak");
    const bool opened = hands::tapAndSettle(*rig, rig->firstNamed("held-rename-"), 60) &&
                        rig->tap("order.customer", 60) && rig->shown("customers.search") != nullptr;
    state.ResumeTiming();
    FAIL_IF(!opened, "the customer sheet did not open");
    bool all = true;
    for (const QChar c : word)
      all = all && rig->timeKey("customers.search", c, [rig] {
        return rig->timer.watch.painted([](const QWidget* w) {
          return bench::named(w, "customers.tile.") || bench::named(w, "customers.none_found");
        });
      });
    FAIL_IF(!all, "a letter was never answered");
    state.PauseTiming();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    hands::settle(*rig, 40);
    const bool closed = rig->shown("customer-sheet") == nullptr && rig->tap("live-order-done", 40) &&
                        rig->shown("live-order-sheet") == nullptr;
    state.ResumeTiming();
    FAIL_IF(!closed, "the customer sheet did not close");
  }
  rig->report(state);
  emptyCart(rig);
}
KAVRO_BENCHMARK(BM_CustomerSearch)->Unit(benchmark::kMillisecond)->Iterations(6);

// ---- the floor ---------------------------------------------------------------------------------------

floor::FloorCanvas* canvas(Branch* rig) { return hands::inside<floor::FloorCanvas>(rig->shown("floor-screen")); }

void BM_FloorTabPainted(benchmark::State& state) {
  Branch* rig = begin(state);
  if (rig == nullptr) return;
  for (auto _ : state) {
    FAIL_IF(!rig->timer.tap(rig->rail("Floor"), [rig] {
      floor::FloorCanvas* c = canvas(rig);
      return c != nullptr && rig->timer.watch.painted([c](const QWidget* w) { return w == c->glyphs(); });
    }),
            "the floor's tables were not painted");
    state.PauseTiming();
    const bool back = rig->toTab("Sell");
    state.ResumeTiming();
    FAIL_IF(!back, "back to Sell failed");
  }
  rig->report(state);
}
KAVRO_BENCHMARK(BM_FloorTabPainted)->Unit(benchmark::kMillisecond)->Iterations(10);

// A finger drawn 160 px across the plan in eight moves, a frame each; timed from the press to the
// frame after the release.
void BM_FloorPan(benchmark::State& state) {
  Branch* rig = begin(state, "Floor");
  if (rig == nullptr) return;
  floor::FloorCanvas* c = canvas(rig);
  if (c == nullptr || c->glyphs() == nullptr || c->panZoom() == nullptr || !c->panZoom()->isVisible()) {
    state.SkipWithError("no floor plan to pan");
    return;
  }
  // Zoomed in first (untimed), so that the plan is larger than its view and a drag moves it.
  {
    QWidget* view = c->panZoom();
    const QPointF at = QPointF(view->rect().center());
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 360), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(c->glyphs(), &wheel);
    hands::settle(*rig, 30);
  }
  int way = 1;
  for (auto _ : state) {
    QWidget* target = c->glyphs();
    const QPoint from = target->rect().center() - QPoint(way * 80, 0);
    way = -way;
    FAIL_IF(!rig->timer.time(
                [rig, target, from, &way] {
                  QTest::mousePress(target, Qt::LeftButton, {}, from);
                  QPoint at = from;
                  for (int step = 0; step < 8; ++step) {
                    at += QPoint(-way * 20, 0);
                    QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                                     Qt::NoModifier);
                    QApplication::sendEvent(target, &move);
                    hands::settle(*rig, 1);
                  }
                  QTest::mouseRelease(target, Qt::LeftButton, {}, at);
                },
                [rig, c] { return rig->timer.watch.painted([c](const QWidget* w) { return w == c->glyphs(); }); }),
            "the pan was never painted");
    state.PauseTiming();
    hands::settle(*rig, 30);
    state.ResumeTiming();
  }
  rig->report(state);
}
KAVRO_BENCHMARK(BM_FloorPan)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TablePanel(benchmark::State& state) {
  Branch* rig = begin(state, "Floor");
  if (rig == nullptr) return;
  if (rig->shown("floor.row.tb-1") == nullptr) rig->tap("floor.view.list", 60);
  if (rig->shown("floor.inspector.close") != nullptr) rig->tap("floor.inspector.close", 40);
  for (auto _ : state) {
    FAIL_IF(!rig->timer.tap(rig->shown("floor.row.tb-1"), rig->painted("floor.detail.")),
            "the table's panel was not painted");
    state.PauseTiming();
    // Closed, so that the next tap opens it again (the panel stays open across the tabs).
    const bool closed = rig->tap("floor.inspector.close", 40) && rig->shown("floor.detail.tb-1") == nullptr;
    state.ResumeTiming();
    FAIL_IF(!closed, "the table's panel did not close");
  }
  rig->report(state);
  if (rig->shown("floor.view.plan") != nullptr) rig->tap("floor.view.plan", 60);
}
KAVRO_BENCHMARK(BM_TablePanel)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---- the queue -------------------------------------------------------------------------------------------

// A segment of the Queue chosen from another, timed until what it shows is painted.
void segmentPainted(benchmark::State& state, const char* from, const char* to, const char* painted, const char* what) {
  Branch* rig = begin(state, "Queue");
  if (rig == nullptr) return;
  for (auto _ : state) {
    state.PauseTiming();
    const bool away = rig->tap(from, 60);
    state.ResumeTiming();
    FAIL_IF(!away, "the segment to start from did not open");
    FAIL_IF(!rig->timer.tap(rig->shown(to), rig->painted(painted)), what);
  }
  rig->report(state);
}

void BM_KitchenBoardPainted(benchmark::State& state) {
  segmentPainted(state, "segment.bills", "segment.kitchen", "kds-card-", "the kitchen board was not painted");
}
KAVRO_BENCHMARK(BM_KitchenBoardPainted)->Unit(benchmark::kMillisecond)->Iterations(10);

// A line of the first ticket on the board bumped, until its line is painted again.
void BM_KitchenBump(benchmark::State& state) {
  Branch* rig = begin(state, "Queue");
  if (rig == nullptr) return;
  rig->tap("segment.kitchen", 60);
  for (auto _ : state) {
    QWidget* line = nullptr;
    for (QWidget* w : rig->app->findChildren<QWidget*>())
      if (w->isVisible() && bench::named(w, "line.") && w->isEnabled()) {
        line = w;
        break;
      }
    FAIL_IF(line == nullptr, "no line left to bump");
    const QString name = line->objectName();
    FAIL_IF(!rig->timer.tap(line, [rig, name] {
      return rig->timer.watch.painted([&name](const QWidget* w) { return w->objectName() == name; });
    }),
            "the bumped line was not painted");
    state.PauseTiming();
    hands::settle(*rig, 30);
    state.ResumeTiming();
  }
  rig->report(state);
}
KAVRO_BENCHMARK(BM_KitchenBump)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OnlineListPainted(benchmark::State& state) {
  segmentPainted(state, "segment.bills", "segment.online", "online.table", "the online list was not painted");
}
KAVRO_BENCHMARK(BM_OnlineListPainted)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BillsListPainted(benchmark::State& state) {
  segmentPainted(state, "segment.online", "segment.bills", "bills.table", "the bills list was not painted");
}
KAVRO_BENCHMARK(BM_BillsListPainted)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---- the orders' history and the till -------------------------------------------------------------------

void BM_OrdersFirstPage(benchmark::State& state) {
  Branch* rig = begin(state);
  if (rig == nullptr) return;
  for (auto _ : state) {
    FAIL_IF(!rig->timer.tap(rig->rail("Orders"), rig->painted("orders-table")), "the orders' first page was not painted");
    state.PauseTiming();
    hands::settle(*rig, 30);
    const bool back = rig->toTab("Sell");
    state.ResumeTiming();
    FAIL_IF(!back, "back to Sell failed");
  }
  rig->report(state);
}
KAVRO_BENCHMARK(BM_OrdersFirstPage)->Unit(benchmark::kMillisecond)->Iterations(10);

// A sale's number typed digit by digit into the history's search, each digit until the list is painted.
void BM_OrdersSearch(benchmark::State& state) {
  Branch* rig = begin(state, "Orders");
  if (rig == nullptr) return;
  for (auto _ : state) {
    state.PauseTiming();
    auto* field = hands::shown<KavroField>(rig->app.get(), QStringLiteral("history.search"));
    bool focused = field != nullptr;
    if (focused) {
      QTest::mouseClick(field->input(), Qt::LeftButton);
      hands::settle(*rig, 2);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
      hands::settle(*rig, 30);
    }
    state.ResumeTiming();
    FAIL_IF(!focused, "no history search");
    bool all = true;
    for (const QChar c : QStringLiteral("12"))
      all = all && rig->timeKey("history.search", c, [rig] {
        return rig->timer.watch.painted([](const QWidget* w) { return bench::named(w, "orders-table"); });
      });
    FAIL_IF(!all, "a digit was never answered");
  }
  rig->report(state);
}
KAVRO_BENCHMARK(BM_OrdersSearch)->Unit(benchmark::kMillisecond)->Iterations(6);

// The till's spot check: the manager's approval typed (untimed), the approve tap timed until the report.
void BM_TillReport(benchmark::State& state) {
  Branch* rig = begin(state, "Till");
  if (rig == nullptr) return;
  for (auto _ : state) {
    state.PauseTiming();
    const bool asked = rig->tap("till.header.spot_check", 60) && rig->type("approval.pin", "9999");
    state.ResumeTiming();
    FAIL_IF(!asked, "no approval asked for the spot check");
    FAIL_IF(!rig->timer.tap(rig->shown("approval.approve"), rig->painted("till-report.stats")),
            "the till report was not painted");
    state.PauseTiming();
    hands::settle(*rig, 40);
    const bool closed = rig->tap("till-report.done", 60);
    state.ResumeTiming();
    FAIL_IF(!closed, "the report did not close");
  }
  rig->report(state);
}
KAVRO_BENCHMARK(BM_TillReport)->Unit(benchmark::kMillisecond)->Iterations(6);

// ---- sign-in (last: each round starts the application anew) -----------------------------------------------

// The teller's own till is open, and a person with an open till does not sign out: the sign-in is timed
// as after a restart of the application mid-shift (the PIN typed untimed), from the sign-in tap until the
// Sell tab's tiles are painted, the till already open.
void BM_SignInToSell(benchmark::State& state) {
  Branch* rig = begin(state);
  if (rig == nullptr) return;
  for (auto _ : state) {
    state.PauseTiming();
    rig->restart();
    bool typed = rig->shown("login.sign_in") != nullptr;
    for (const char* digit : {"pin.key.1", "pin.key.1", "pin.key.1", "pin.key.1"}) typed = typed && rig->tap(digit, 2);
    state.ResumeTiming();
    FAIL_IF(!typed, "the PIN pad was not there after the restart");
    FAIL_IF(!rig->timer.tap(rig->shown("login.sign_in"), rig->painted("sell-tile.")),
            "the Sell tab's tiles were not painted after the sign-in");
    state.PauseTiming();
    hands::settle(*rig, 60);
    state.ResumeTiming();
  }
  rig->report(state);
}
KAVRO_BENCHMARK(BM_SignInToSell)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
