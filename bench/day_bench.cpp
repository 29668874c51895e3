// A whole day through the application over the boot rig (offscreen, 1180 × 800, the fake clock stepping
// the frames; the core's clock moved by the day's schedule, its realtime feed open so that online orders
// arrive on it): the teller opens the till, sells at the counter (cash, card, split, a discount, parked
// and resumed orders), turns tables (seated, fired, bumped on the kitchen board, split and settled),
// takes the online orders through (accepted, bumped, charged), refunds and voids sales, pays cash in and
// out, switches language and theme every hour, and closes with the Z-report. At the start and after every
// tenth of the day it prints the process's resident memory, file descriptors, threads, live QObjects and
// timers, the database and its write-ahead log, the tenth's tap and charge latencies and the wall time so
// far. At the end the till's figures are checked against a count of what was done; a difference fails the
// run (exit 1), and the wall time is given by kind of step.
//
// Between the timed taps the window is painted every fourth frame only (the waits read the screens' state,
// not their pixels), which is most of what a day costs; DAY_PAINT_EVERY=1 paints every frame there too.
//
//     ./build/bench/bench/day_bench            # DAY_SCALE=0.1 runs a tenth of the day's work
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/realtime_armer.h"
#include "app_core/core_access.h"
#include "app_rig.h"
#include "await_result.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "e2e/screen_texts.h"
#include "design_system/chips.h"
#include "design_system/control_row.h"
#include "design_system/banners.h"
#include "design_system/cards.h"
#include "design_system/clipped_text.h"
#include "design_system/design_support.h"
#include "design_system/format.h"
#include "design_system/money.h"
#include "design_system/status.h"
#include "e2e/realtime_feed.h"
#include "simcore/runtime.h"
#include "simcore/sim_clock.h"
#include "tap_timing.h"
#include "toolkit/clock.h"

// Qt's hooks for tools that follow objects (what a debugger's helper uses): every QObject made and gone.
extern Q_DECL_IMPORT quintptr qtHookData[];

namespace {

using namespace kavro;
namespace hands = kavro::test::hands;

// ---- live QObjects and their timers -------------------------------------------------------------------

struct LiveObjects {
  std::mutex lock;
  std::unordered_set<QObject*> all;
};
LiveObjects& live() {
  static LiveObjects* l = new LiveObjects;
  return *l;
}
void objectMade(QObject* o) {
  const std::lock_guard<std::mutex> guard(live().lock);
  live().all.insert(o);
}
void objectGone(QObject* o) {
  const std::lock_guard<std::mutex> guard(live().lock);
  live().all.erase(o);
}
void followObjects() {
  // Indexes of Qt's hook table: 3 adds a QObject, 4 removes one.
  qtHookData[3] = reinterpret_cast<quintptr>(&objectMade);
  qtHookData[4] = reinterpret_cast<quintptr>(&objectGone);
}

struct Census {
  qint64 objects = 0, timers = 0, widgets = 0;
};
Census census() {
  Census c;
  QAbstractEventDispatcher* ui = QAbstractEventDispatcher::instance(qApp->thread());
  const std::lock_guard<std::mutex> guard(live().lock);
  c.objects = qint64(live().all.size());
  for (QObject* o : live().all) {
    if (o->thread() != qApp->thread()) continue;
    if (ui != nullptr) c.timers += ui->registeredTimers(o).size();
    if (o->isWidgetType()) ++c.widgets;
  }
  return c;
}

// ---- the window painted every nth frame between the timed taps -------------------------------------

// Holds the window's update requests and hands them over every `every` frames of the fake clock: the
// widgets' state moves on each frame as before, their pixels catch up at the next painting frame.
class SparsePaints : public QObject {
 public:
  explicit SparsePaints(int every) : every_(every) {
    if (every_ <= 1) return;
    qApp->installEventFilter(this);
    // Painted from the clock's own timer: a tap's hold moves the clock by other steps than a frame's.
    tick_ = kavro::clock().every(Clock::kFrameInterval * every_, [this] { paintHeld(); });
  }
  ~SparsePaints() override {
    if (every_ > 1) qApp->removeEventFilter(this);
  }
  SparsePaints(const SparsePaints&) = delete;
  SparsePaints& operator=(const SparsePaints&) = delete;

  // Paints what is held now and every frame after, until resume(): a timed tap starts from a window
  // painted up to date and counts its own frames only.
  void pause() {
    paintHeld();
    holding_ = false;
  }
  void resume() { holding_ = every_ > 1; }
  qint64 held() const { return heldCount_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!holding_ || passing_ || event->type() != QEvent::UpdateRequest || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!held_.contains(w)) held_ << QPointer<QWidget>(w);
    ++heldCount_;
    return true;
  }

 private:
  void paintHeld() {
    passing_ = true;
    for (const QPointer<QWidget>& w : std::exchange(held_, {}))
      if (w) {
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(w, &update);
      }
    passing_ = false;
  }
  const int every_;
  bool holding_ = every_ > 1;
  bool passing_ = false;
  QList<QPointer<QWidget>> held_;
  qint64 heldCount_ = 0;
  Timer tick_;
};

// ---- wall time by kind of step -----------------------------------------------------------------------

class StepClock {
 public:
  bool time(const char* kind, const std::function<bool()>& step) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = step();
    Kind& k = kinds_[kind];
    k.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++k.steps;
    return ok;
  }
  void print() const {
    double all = 0;
    for (const auto& [kind, k] : kinds_) all += k.seconds;
    std::printf("%-22s %7s %9s %10s %6s\n", "step", "steps", "wall s", "ms a step", "share");
    std::vector<std::pair<std::string, Kind>> rows(kinds_.begin(), kinds_.end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.seconds > b.second.seconds; });
    for (const auto& [kind, k] : rows)
      std::printf("%-22s %7lld %9.1f %10.1f %5.1f%%\n", kind.c_str(), static_cast<long long>(k.steps), k.seconds,
                  1000.0 * k.seconds / double(std::max<qint64>(1, k.steps)), all > 0 ? 100.0 * k.seconds / all : 0.0);
  }

 private:
  struct Kind {
    qint64 steps = 0;
    double seconds = 0;
  };
  std::map<std::string, Kind> kinds_;
};

// ---- the process ---------------------------------------------------------------------------------------

double statusMib(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}
int entries(const char* dir) { return int(QDir(QString::fromLatin1(dir)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size()); }

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[size_t(std::clamp(std::ceil(p * double(v.size())) - 1, 0.0, double(v.size() - 1)))];
}

// ---- what was done -------------------------------------------------------------------------------------

struct Tally {
  qint64 sales = 0;            // checkouts: counter, tables and online
  qint64 cash = 0, card = 0;   // tendered, less the change
  qint64 online = 0;           // paid on the platform
  qint64 cashIn = 0, cashOut = 0;
  qint64 refunds = 0, refundsCash = 0, refundCount = 0;
  qint64 voided = 0, voids = 0;
  qint64 parked = 0, discounts = 0, splits = 0, tables = 0, onlineOrders = 0, bumps = 0, switches = 0;
};

class Day : public bench::AppRig {
 public:
  Day() {
    services = test::withRealtimeFeed(test::quietServices());
    boot();
  }

  std::shared_ptr<KavroBridge> core() const { return app->readyScope()->container().read(bridgeProvider); }
  QString say(const char* key) const { return trKey(*core(), QString::fromLatin1(key)); }

  // Frames until `done` holds (at most `cap`).
  bool until(const std::function<bool()>& done, int cap = 90) {
    for (int i = 0; i < cap; ++i) {
      if (done()) return true;
      hands::settle(*this, 1);
    }
    return done();
  }
  bool showing(const char* name) const { return shown(name) != nullptr; }
  // Taps `w` until `done` holds; once more after a pause when the screen took the first tap as moving.
  bool press(QWidget* w, const std::function<bool()>& done, int cap = 90) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (w == nullptr || !w->isEnabled()) return false;
      test::tap(w, clock);
      if (until(done, cap)) return true;
    }
    return false;
  }
  bool press(const char* name, const std::function<bool()>& done, int cap = 90) {
    QWidget* w = shown(name);
    if (w == nullptr) {
      until([&] { return (w = shown(name)) != nullptr; }, 30);
    }
    return press(w, done, cap);
  }
  // Taps and lets the screen come to rest (a few frames).
  bool tapRest(const char* name, int rounds = 20) { return tap(name, rounds); }

  QWidget* firstNamed(QWidget* scope, const QString& prefix) const {
    if (scope == nullptr) return nullptr;
    for (QWidget* w : scope->findChildren<QWidget*>())
      if (w->isVisible() && w->objectName().startsWith(prefix)) return w;
    return nullptr;
  }
  // The rail's tab at `index` (top to bottom), whatever the language.
  QWidget* railTab(int index) const {
    QWidget* rail = shown("kavro.rail");
    if (rail == nullptr) return nullptr;
    QList<QWidget*> tabs;
    for (QWidget* w : rail->findChildren<QWidget*>(QStringLiteral("kavro.railTab")))
      if (w->isVisible()) tabs << w;
    std::sort(tabs.begin(), tabs.end(), [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
    return index < tabs.size() ? tabs[index] : nullptr;
  }
  enum Tab { sell, floorTab, queue, orders, till };
  bool toTab(Tab tab, const char* arrived) {
    if (showing(arrived)) return true;
    return press(railTab(tab), [this, arrived] { return showing(arrived); }, 120) && settled();
  }
  bool settled(int rounds = 8) {
    hands::settle(*this, rounds);
    return true;
  }

  // What a screen reader says and what is painted, read as the end-to-end tests read them.
  static QString spoken(const QWidget* w) { return hands::spokenIn(w); }
  static QString texts(const QWidget* w) { return hands::textsIn(w); }

  bool approveIfAsked() {
    if (!until([this] { return showing("approval-sheet"); }, 20)) return true;
    return type("approval.pin", "9999") && press("approval.approve", [this] { return !showing("approval-sheet"); });
  }

  // ---- the counter -------------------------------------------------------------------------------------

  // Taps a tile; the first of a sale is timed until its new line is painted.
  bool tile(const char* id, bool timed) {
    const QString name = QStringLiteral("sell-tile.") + QLatin1String(id);
    QWidget* w = hands::shown(app.get(), name);
    if (w == nullptr) return false;
    // The tile's flight to the cart runs on after the line is painted; a tap meanwhile would be dropped.
    if (!timed) return hands::tapAndSettle(*this, w, 24);
    const bool ok = timedTap(w, "line-tap-");
    if (ok) tapMs.push_back(timer.wall.back());
    timer.clear();
    return ok && settled(24);
  }
  bool openCharge() {
    return press("cart-charge", [this] { return showing("charge.button") && showing("charge-sheet"); }) && settled(24);
  }
  // The charge button, timed until the done card is painted; then the next sale.
  bool charge(bool timed, const char* after = "done-new-sale") {
    // A method chosen moves the sheet's parts (the cash section folds away): the button is tapped once
    // they are at rest, as a person's finger finds it.
    settled(12);
    QWidget* button = shown("charge.button");
    if (button == nullptr) return false;
    bool ok;
    if (timed) {
      ok = timedTap(button, "done-card");
      if (ok) chargeMs.push_back(timer.wall.back());
      timer.clear();
    } else {
      ok = press(button, [this] { return showing("done-card"); });
    }
    if (!ok) ok = until([this] { return showing("done-card"); });
    if (!ok) return false;
    ++done.sales;
    static const QRegularExpression numbered(QStringLiteral("#(\\d{4,})"));
    lastDone = texts(shown("done-card"));
    const QRegularExpressionMatch m = numbered.match(lastDone);
    lastNumber = m.hasMatch() ? m.captured(1).toLongLong() : -1;
    settled(6);
    return press(after, [this] { return !showing("done-card"); });
  }
  bool chargeReady() const {
    QWidget* button = shown("charge.button");
    return button != nullptr && button->isEnabled();
  }
  bool tender(const char* amount) {
    QWidget* scope = shown("charge-sheet");
    return typeAmount(scope, amount) && until([this] { return chargeReady(); }, 30);
  }

  bool counterSale(int n, bool timed) {
    if (!toTab(sell, "screen.sell")) return fail("the Sell tab");
    switch (n % 10) {
      case 0: case 1: case 2: case 3:  // a karak, cash, 50 tendered
        if (!tile("it-karak", timed) || !openCharge() || !press("method.cash", [this] { return showing("cash.tendered"); }) ||
            !tender("50") || !charge(timed))
          return fail("a cash sale");
        done.cash += 700;
        return true;
      case 4: case 5:  // karak and croissant by card
        if (!tile("it-karak", timed) || !tile("it-croissant", false)) return fail("a card sale's tiles");
        if (!openCharge()) return fail("a card sale's charge sheet");
        if (!press("method.card", [this] { return chargeReady(); })) return fail("a card sale's method");
        if (!charge(timed)) return fail("a card sale's charge");
        done.card += 1600;
        return true;
      case 6:  // split: 5.00 by card, the rest in cash
        if (!tile("it-karak", timed) || !tile("it-croissant", false) || !openCharge() ||
            !press("split.split", [this] { return showing("split.card"); }))
          return fail("a split sale");
        {
          auto* card = hands::inside<KavroAmountField>(shown("split.card"));
          if (card == nullptr || !hands::typeInto(*this, card->field()->input(), QStringLiteral("5")) ||
              !press("split.rest.cash", [this] { return chargeReady(); }) || !charge(timed))
            return fail("a split sale's legs");
        }
        done.card += 500, done.cash += 1100, ++done.splits;
        return true;
      case 7:  // 5 % off, within the teller's own limit, by card
        if (!tile("it-karak", timed) || !tile("it-croissant", false) || !openCharge())
          return fail("a discounted sale");
        if (!press(hands::labelled(shown("charge-sheet"), say("order.discount")), [this] { return showing("discount.kind.manual_percent"); }) ||
            !press("discount.kind.manual_percent", [this] { return showing("discount.percent"); }) ||
            !type("discount.percent", "5") ||
            !press("discount.apply", [this] { return !showing("cart-discount-sheet") || showing("approval-sheet"); }) ||
            !approveIfAsked() || !settled(10) || !press("method.card", [this] { return chargeReady(); }) || !charge(timed))
          return fail("a discounted sale's discount");
        done.card += 1520, ++done.discounts;
        return true;
      case 8: {  // a karak parked; a water sold meanwhile in cash; the karak resumed and paid by card
        if (!tile("it-karak", timed) ||
            !press("cart-park", [this] { return !spoken(shown("sell-cart")).contains(QStringLiteral("Karak")) &&
                                                  !spoken(shown("sell-cart")).contains(QStringLiteral("كرك")); }))
          return fail("a parked order");
        if (!tile("it-water", false) || !openCharge() || !press("method.cash", [this] { return showing("cash.tendered"); }) ||
            !tender("5") || !charge(false))
          return fail("the sale while one is parked");
        done.cash += 300;
        QWidget* held = firstNamed(shown("held-strip"), QStringLiteral("held-tab-"));
        if (held == nullptr || !hands::tapAndSettle(*this, held, 20) || !openCharge() ||
            !press("method.card", [this] { return chargeReady(); }) || !charge(false))
          return fail("the resumed order");
        done.card += 700, ++done.parked;
        return true;
      }
      default:  // a karak and a croissant, the exact cash
        if (!tile("it-karak", timed) || !tile("it-croissant", false) || !openCharge() ||
            !press("method.cash", [this] { return showing("cash.tendered"); }) || !tender("16") || !charge(timed))
          return fail("an exact cash sale");
        done.cash += 1600;
        return true;
    }
  }

  // ---- the floor -----------------------------------------------------------------------------------------

  bool tableTurn(int n) {
    const QString table = QStringLiteral("tb-") + QString::number(1 + n % 4);
    const QString row = QStringLiteral("floor.row.") + table;
    if (!toTab(floorTab, "floor-screen")) return fail("the Floor tab");
    if (!showing(qPrintable(row)) && !press("floor.view.list", [this, row] { return shown(qPrintable(row)) != nullptr; }))
      return fail("the floor's list");
    if (!press(qPrintable(row), [this, table] { return showing(qPrintable(QStringLiteral("floor.detail.") + table)); }) ||
        !tapRest("kavro.stepper.plus", 6) ||
        !press("floor.seat_and_order", [this] { return showing("screen.table_order"); }) || !settled(10))
      return fail("seating a table");
    if (!tile("it-karak", false) || !tile("it-karak", false) || !tile("it-croissant", false) ||
        !press("cart-fire", [this] { return !showing("screen.table_order"); }, 120))
      return fail("a table's round");
    settled(10);
    // The kitchen's ticket bumped on the board.
    if (!bumpKitchen()) return fail("the kitchen board");
    if (!toTab(floorTab, "floor-screen") ||
        !press(qPrintable(row), [this] { return showing("floor.action.charge"); }) ||
        !press("floor.action.charge", [this] { return showing("charge.button"); }) || !settled(10) ||
        !press("split.split", [this] { return showing("split.card"); }))
      return fail("a table's bill");
    auto* card = hands::inside<KavroAmountField>(shown("split.card"));
    if (card == nullptr || !hands::typeInto(*this, card->field()->input(), QStringLiteral("10")) ||
        !press("split.rest.cash", [this] { return chargeReady(); }) || !charge(false, "done-cleared"))
      return fail("a table's split");
    done.card += 1000, done.cash += 1300, ++done.tables;
    return true;
  }

  // Every ticket on the kitchen board bumped whole.
  bool bumpKitchen() {
    if (!toTab(queue, "queue-screen")) return false;
    if (!press("segment.kitchen", [this] { return showing("kds-board") || true; })) return false;
    settled(10);
    for (int i = 0; i < 40; ++i) {
      QWidget* all = firstNamed(shown("kds-board"), QStringLiteral("kds.bump_all"));
      if (all == nullptr || !all->isEnabled()) break;
      hands::tapAndSettle(*this, all, 12);
      ++done.bumps;
    }
    return true;
  }

  // ---- online orders -------------------------------------------------------------------------------

  static qint64 minorIn(const QString& text) {
    static const QRegularExpression money(QStringLiteral("(\\d+)\\.(\\d\\d)"));
    const QRegularExpressionMatch m = money.match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() * 100 + m.captured(2).toLongLong() : -1;
  }

  // Every order waiting taken a step at a time until it is charged.
  bool onlineOrders() {
    if (!toTab(queue, "queue-screen") || !press("segment.online", [this] { return showing("online-segment"); }))
      return fail("the online orders");
    settled(10);
    for (int step = 0; step < 40; ++step) {
      if (showing("pane.charge")) {
        if (!press("pane.charge", [this] { return showing("charge.button"); })) return fail("an online order's charge");
        settled(10);
        // The amount due as the charge sheet shows it, in either language.
        QWidget* due = shown("charge.total");
        const qint64 total = minorIn(texts(due));
        const bool byCard = showing("method.card");
        if (byCard && !press("method.card", [this] { return chargeReady(); })) return fail("an online order's card");
        if (!charge(false)) return fail("an online order's charge button");
        if (total < 0) return fail("an online order's total");
        (byCard ? done.card : done.online) += total;
        ++done.onlineOrders;
        settled(10);
        if (!showing("online-segment") && !press("segment.online", [this] { return showing("online-segment"); })) return false;
        continue;
      }
      QWidget* primary = shown("pane.primary");
      if (primary == nullptr || !primary->isEnabled()) break;
      hands::tapAndSettle(*this, primary, 30);
      // Accepted orders go to the kitchen: bumped there, back to the list.
      if (!bumpKitchen() || !press("segment.online", [this] { return showing("online-segment"); })) return false;
      settled(10);
    }
    return true;
  }

  // ---- the orders' history -------------------------------------------------------------------------

  static QString number(qint64 sale) { return QStringLiteral("#") + QString::number(sale).rightJustified(4, QLatin1Char('0')); }

  QWidget* saleRow(qint64 sale) const {
    const QString start = number(sale);
    for (QWidget* w : shown("orders-master") ? shown("orders-master")->findChildren<QWidget*>() : QList<QWidget*>()) {
      if (!w->isVisible()) continue;
      QAccessibleInterface* read = accessibleInterfaceOf(w);
      QString name = w->accessibleName().isEmpty() && read != nullptr ? read->text(QAccessible::Name) : w->accessibleName();
      for (const char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069', u'\u200E', u'\u200F'}) name.remove(QChar(mark));
      if (name.startsWith(start)) return w;
    }
    return nullptr;
  }

  // The last sale's karak refunded in cash (a one-karak cash sale), with the manager's approval.
  bool refundLast(qint64 sale) {
    if (!toTab(orders, "screen.orders")) return fail("the Orders tab");
    settled(20);
    if (!press(saleRow(sale), [this] { return showing("sale.refund"); }) ||
        !press("sale.refund", [this] { return showing("refund-sheet"); }) || !settled(10))
      return fail("a refund's sheet");
    QWidget* line = firstNamed(shown("refund-sheet"), QStringLiteral("refund.line."));
    QWidget* plus = line == nullptr ? nullptr : firstNamed(line, QStringLiteral("kavro.stepper.plus"));
    if (plus == nullptr || !hands::tapAndSettle(*this, plus, 6)) return fail("a refund's line");
    QWidget* reason = firstNamed(shown("refund-sheet"), QStringLiteral("refund.reason."));
    if (reason == nullptr || !hands::tapAndSettle(*this, reason, 6)) return fail("a refund's reason");
    if (!press("refund.confirm", [this] { return showing("approval-sheet") || !showing("refund-sheet"); }) ||
        !approveIfAsked() || !until([this] { return !showing("refund-sheet"); }))
      return fail("a refund's confirmation");
    done.refunds += 700, done.refundsCash += 700, ++done.refundCount;
    settled(10);
    if (showing("sale-panel.close")) tapRest("sale-panel.close", 20);
    return true;
  }

  // A card sale voided, with the manager's approval.
  bool voidSale(qint64 sale, qint64 total) {
    if (!toTab(orders, "screen.orders")) return fail("the Orders tab");
    settled(20);
    if (!press(saleRow(sale), [this] { return showing("sale.void"); }) ||
        !press("sale.void", [this] { return showing("void-sheet"); }) || !settled(10))
      return fail("a void's sheet");
    QWidget* reason = firstNamed(shown("void-sheet"), QStringLiteral("void.reason."));
    if (reason == nullptr || !hands::tapAndSettle(*this, reason, 6) ||
        !press("void.confirm", [this] { return showing("approval-sheet") || !showing("void-sheet"); }) ||
        !approveIfAsked() || !until([this] { return !showing("void-sheet"); }))
      return fail("a void's confirmation");
    done.voided += total, ++done.voids;
    settled(10);
    if (showing("sale-panel.close")) tapRest("sale-panel.close", 20);
    return true;
  }

  // ---- the till and the settings ---------------------------------------------------------------------

  bool cashMovement(bool in, qint64 minor, const char* note) {
    if (!toTab(till, "screen.till")) return fail("the Till tab");
    if (!press(hands::labelled(shown("till.links"), say("cash.title")), [this] { return showing("cash-page"); }))
      return fail("the cash page");
    settled(10);
    // The page keeps the kind chosen last: each movement chooses its own.
    if (!press(in ? "cash.in" : "cash.out", [] { return true; })) return fail(in ? "cash in" : "cash out");
    settled(6);
    auto* amount = hands::inside<KavroAmountField>(shown("cash.panel"));
    if (amount == nullptr || !hands::typeInto(*this, amount->field()->input(), QString::number(minor / 100)))
      return fail("a cash movement's amount");
    if (!type("cash.note", note)) return fail("a cash movement's note");
    // Within the teller's limit it is recorded at once and the form is cleared; above it, asked.
    QPointer<QLineEdit> typed = amount->field()->input();
    if (!press("cash.record", [this, typed] { return showing("modal-primary") || showing("approval-sheet") || !typed || typed->text().isEmpty(); }))
      return fail("a cash movement's record");
    if (!approveIfAsked()) return fail("a cash movement's approval");
    if (showing("modal-primary") && !press("modal-primary", [this] { return !showing("modal-primary"); }))
      return fail("a cash movement's confirmation");
    (in ? done.cashIn : done.cashOut) += minor;
    settled(10);
    return back();
  }

  bool back() {
    auto* tile = hands::inside<KavroGlyphTile>(shown("kavro.page.header"));
    return tile != nullptr && hands::tapAndSettle(*this, tile, 30);
  }

  bool switchLookAndLanguage(bool arabic, bool dark) {
    if (!press("kavro.who", [this] { return showing("person.settings"); }) ||
        !press("person.settings", [this] { return showing("theme-dark"); }))
      return fail("the settings");
    settled(10);
    const char* theme = dark ? "theme-dark" : "theme-light";
    const char* language = arabic ? "language-ar" : "language-en";
    if (!tap(theme, 20) || !tap(language, 40)) return fail("the theme or the language");
    ++done.switches;
    // The settings page is left by the rail, as a person leaves it.
    return toTab(sell, "screen.sell") || fail("back from the settings");
  }

  // The close: the counted cash typed, closed, the Z-report seen; the manager then signs in.
  bool closeDay(qint64 counted) {
    if (!toTab(till, "screen.till")) return fail("the Till tab at the close");
    if (!press("till.header.close", [this] { return showing("close.count"); })) return fail("the close page");
    auto* field = hands::inside<KavroAmountField>(shown("close.count"));
    if (field == nullptr ||
        !hands::typeInto(*this, field->field()->input(), QString::number(counted / 100) + QLatin1Char('.') +
                                                              QString::number(counted % 100).rightJustified(2, QLatin1Char('0'))))
      return fail("the counted cash");
    settled(10);
    if (!press("close.button", [this] { return showing("till-report-sheet") || showing("modal-primary"); }))
      return fail("the close button");
    if (showing("modal-primary")) press("modal-primary", [this] { return showing("till-report-sheet"); });
    if (!until([this] { return showing("till-report-sheet"); })) return fail("the Z-report");
    return press("till-report.done", [this] { return !showing("till-report-sheet"); }) || fail("the Z-report's done");
  }

  // A tap timed until a widget named `painted`… is painted, every frame painted meanwhile.
  bool timedTap(QWidget* w, const char* painted) {
    paints.pause();
    const bool ok = timer.tap(w, timer.paintedNamed(painted));
    paints.resume();
    return ok;
  }

  bool fail(const char* what) {
    // What was on the screen: the sheets and pages shown, by name.
    QStringList up;
    for (QWidget* w : app->findChildren<QWidget*>())
      if (w->isVisible() && (w->objectName().endsWith(QLatin1String("-sheet")) || w->objectName().startsWith(QLatin1String("screen.")) ||
                             w->objectName().startsWith(QLatin1String("modal")) || w->objectName().startsWith(QLatin1String("done-")) ||
                             w->objectName().startsWith(QLatin1String("charge.")) || w->objectName().startsWith(QLatin1String("method."))))
        up << w->objectName();
    std::fprintf(stderr, "day_bench: %s failed (checkout %lld); shown: %s\n", what, static_cast<long long>(done.sales),
                 qPrintable(up.join(QLatin1Char(' '))));
    if (showing("charge-sheet")) std::fprintf(stderr, "  the charge sheet reads: %s\n", qPrintable(spoken(shown("charge-sheet"))));
    // DAY_SHOT=file.png keeps a picture of the screen as it stood.
    if (const QString shot = qEnvironmentVariable("DAY_SHOT"); !shot.isEmpty())
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible()) top->grab().save(shot);
    return false;
  }

  bench::TapTimer timer{*this};
  SparsePaints paints{qEnvironmentVariableIsSet("DAY_PAINT_EVERY") ? qEnvironmentVariableIntValue("DAY_PAINT_EVERY") : 4};
  std::vector<double> tapMs, chargeMs;
  Tally done;
  qint64 lastNumber = -1;  // the number the last done card showed
  QString lastDone;        // what it read
};

struct Point {
  double rss = 0, fds = 0, threads = 0, db = 0, wal = 0;
  // The resident memory's two halves: anonymous (heaps, stacks) and mapped files (code, fonts), which the
  // system pages in as paths are first taken and may drop again.
  double anon = 0, file = 0;
  // What of the resident memory the heap holds in use, what it keeps free, and what SQLite holds of it.
  double heapUsed = 0, heapFree = 0, sqlite = 0;
  Census objects;
  double tapP50 = 0, tapP95 = 0, chargeP50 = 0, chargeP95 = 0;
  double wallS = 0;  // since the day's first sale
  QString clock;
};

Point measure(Day& day, const QString& dbPath, double wallS) {
  Point p;
  p.wallS = wallS;
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  p.rss = statusMib("VmRSS:");
  p.anon = statusMib("RssAnon:");
  p.file = statusMib("RssFile:");
  const struct mallinfo2 heap = ::mallinfo2();
  p.heapUsed = double(heap.uordblks + heap.hblkhd) / 1048576.0;
  p.heapFree = double(heap.fordblks) / 1048576.0;
  // simcore's SQLite is the process's; asked by name so the bench needs none of its headers.
  using MemoryUsed = long long (*)();
  if (const auto used = reinterpret_cast<MemoryUsed>(::dlsym(RTLD_DEFAULT, "sqlite3_memory_used")))
    p.sqlite = double(used()) / 1048576.0;
  p.fds = entries("/proc/self/fd");
  p.threads = entries("/proc/self/task");
  p.db = double(QFileInfo(dbPath).size()) / 1048576.0;
  p.wal = double(QFileInfo(dbPath + QStringLiteral("-wal")).size()) / 1048576.0;
  p.objects = census();
  p.tapP50 = percentile(day.tapMs, 0.5), p.tapP95 = percentile(day.tapMs, 0.95);
  p.chargeP50 = percentile(day.chargeMs, 0.5), p.chargeP95 = percentile(day.chargeMs, 0.95);
  day.tapMs.clear(), day.chargeMs.clear();
  p.clock = simcore::SimClock::now().toUTC().toString(QStringLiteral("HH:mm"));
  return p;
}

void print(const char* at, const Point& p) {
  std::printf(
      "%-6s %5s %8.1f %6.1f %6.1f %6.1f %6.1f %6.1f %5.0f %7.0f %8lld %7lld %7lld %7.2f %6.2f %7.1f %7.1f %8.1f %8.1f %7.0f\n", at,
      qPrintable(p.clock), p.rss, p.anon, p.file, p.heapUsed, p.heapFree, p.sqlite, p.fds, p.threads,
      static_cast<long long>(p.objects.objects), static_cast<long long>(p.objects.widgets),
      static_cast<long long>(p.objects.timers), p.db, p.wal, p.tapP50, p.tapP95, p.chargeP50, p.chargeP95, p.wallS);
  std::fflush(stdout);
}

int runDay() {
  const double scale = qEnvironmentVariableIsSet("DAY_SCALE") ? qgetenv("DAY_SCALE").toDouble() : 1.0;
  const int sales = std::max(10, int(std::lround(3000 * scale)));
  const int tables = int(std::lround(400 * scale));
  const int online = int(std::lround(200 * scale));
  constexpr int kHours = 14;
  const qint64 stepMs = qint64(kHours) * 3600 * 1000 / sales;
  // The demo channel brings an order two minutes after its clock is set and every twelve minutes after:
  // the clock set anew (to the moment it reads) at the day's spacing spreads the orders over the day.
  const qint64 spacingMs = qint64(kHours) * 3600 * 1000 / std::max(1, online);

  followObjects();
  bench::offscreenApplication("day_bench");
  Day day;
  if (!day.openCounter()) {
    std::fprintf(stderr, "day_bench: the teller could not open the till\n");
    return 1;
  }
  const QString dbPath = day.dir.filePath(QStringLiteral("support/kavro.db"));
  std::printf("A day: %d counter sales, %d table turns, %d online orders (one every %.1f min), %d h on the core's clock\n",
              sales, tables, online, double(spacingMs) / 60000.0, kHours);
  std::printf("%-6s %5s %8s %6s %6s %6s %6s %6s %5s %7s %8s %7s %7s %7s %6s %7s %7s %8s %8s %7s\n", "at", "clock", "RSS MiB",
              "anon", "file", "heap", "free", "SQLite", "fds", "threads", "QObjects", "widgets", "timers", "DB MiB", "WAL", "tap p50", "tap p95", "chg p50", "chg p95", "wall s");
  const auto wall0 = std::chrono::steady_clock::now();
  const auto wallSoFar = [&wall0] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count(); };
  std::vector<Point> points;
  points.push_back(measure(day, dbPath, 0));
  print("start", points.back());

  StepClock steps;
  int tablesDone = 0, hour = 0;
  qint64 lastCashKarak = 0;  // the number of the last one-karak cash sale
  qint64 lastCard = 0, lastCardTotal = 0;
  bool ok = true;
  qint64 nextSet = simcore::SimClock::nowMs() + spacingMs - 2 * 60000;
  for (int n = 0; n < sales && ok; ++n) {
    simcore::SimClock::advance(std::chrono::milliseconds(stepMs));
    if (online > 0 && simcore::SimClock::nowMs() >= nextSet) {
      simcore::SimClock::useManual(simcore::SimClock::now());
      nextSet += spacingMs;
    }
    static const char* const kSales[] = {"sale: cash",  "sale: cash",     "sale: cash",     "sale: cash",   "sale: card",
                                         "sale: card",  "sale: split",    "sale: discount", "sale: parked", "sale: exact cash"};
    ok = steps.time(kSales[n % 10], [&] { return day.counterSale(n, true); });
    if (!ok) break;
    if (n % 10 <= 3) lastCashKarak = day.lastNumber;
    if (n % 10 == 4 || n % 10 == 5) lastCard = day.lastNumber, lastCardTotal = 1600;
    // The tables, the online orders, refunds and voids spread through the sales.
    while (ok && n >= 9 && tablesDone < tables && qint64(tablesDone) * sales < qint64(n + 1) * tables)
      ok = steps.time("table turn", [&] { return day.tableTurn(tablesDone++); });
    if (ok && n % 15 == 14) ok = steps.time("online orders", [&] { return day.onlineOrders(); });
    if (ok && n % 100 == 50 && lastCashKarak > 0) {
      ok = steps.time("refund", [&] { return day.refundLast(lastCashKarak); }), lastCashKarak = 0;
    }
    if (ok && n % 150 == 75 && lastCard > 0) {
      ok = steps.time("void", [&] { return day.voidSale(lastCard, lastCardTotal); }), lastCard = 0;
      day.done.card -= lastCardTotal;
    }
    // Every hour: cash paid in and out, and the language and the theme switched.
    const int nowHour = int(qint64(n + 1) * stepMs / 3600000);
    if (ok && nowHour > hour) {
      hour = nowHour;
      ok = steps.time("cash in and out", [&] {
             return day.cashMovement(true, 2000, "Change from the bank") && day.cashMovement(false, 1500, "Milk");
           }) && steps.time("language and theme", [&] { return day.switchLookAndLanguage(hour % 2 == 1, hour % 2 == 1); });
    }
    if (ok && (n + 1) % std::max(1, sales / 10) == 0) {
      Point p;
      steps.time("measuring", [&] {
        p = measure(day, dbPath, wallSoFar());
        return true;
      });
      points.push_back(p);
      print(qPrintable(QString::number(10 * int(points.size() - 1)) + QLatin1Char('%')), points.back());
    }
  }
  if (ok) ok = steps.time("online orders", [&] { return day.onlineOrders(); });
  // Back to English for the close, so that the report is read as the first hour's.
  if (ok && hour % 2 == 1) ok = steps.time("language and theme", [&] { return day.switchLookAndLanguage(false, false); });
  const Tally& t = day.done;
  const qint64 expectedCash = 15000 + t.cash - t.refundsCash + t.cashIn - t.cashOut;
  if (ok) ok = steps.time("close and Z-report", [&] { return day.closeDay(expectedCash); });
  const double wallS = wallSoFar();
  std::printf("done: %lld checkouts (%d counter, %lld tables, %lld online), %lld parked, %lld split, %lld discounted, "
              "%lld refunds, %lld voids, %lld kitchen bumps, %lld language and theme switches; %.0f s of wall\n",
              static_cast<long long>(t.sales), sales, static_cast<long long>(t.tables),
              static_cast<long long>(t.onlineOrders), static_cast<long long>(t.parked), static_cast<long long>(t.splits),
              static_cast<long long>(t.discounts), static_cast<long long>(t.refundCount), static_cast<long long>(t.voids),
              static_cast<long long>(t.bumps), static_cast<long long>(t.switches), wallS);
  steps.print();
  std::printf("window paints held between the timed taps: %lld\n", static_cast<long long>(day.paints.held()));
  if (!ok) {
    std::fprintf(stderr, "day_bench: the day did not run to its end\n");
    return 1;
  }
  // The till's figures, read as the manager reads them, against the count.
  if (!day.press("kavro.who", [&day] { return day.showing("person.sign_out"); }) ||
      !day.press("person.sign_out", [&day] { return day.showing("modal-primary"); }) ||
      !day.press("modal-primary", [&day] { return day.showing("pin.key.9"); }))
    return day.fail("signing out"), 1;
  for (const char* digit : {"pin.key.9", "pin.key.9", "pin.key.9", "pin.key.9"}) day.tap(digit, 2);
  day.tap("login.sign_in", 60);
  const std::shared_ptr<KavroBridge> core = day.core();
  const QList<TillSummaryView> tills = bench::awaitResult(core->listTills());
  std::optional<TillReportView> report;
  for (const TillSummaryView& s : tills)
    if (s.closedAt() && s.tellerName().value_or(QString()).contains(QStringLiteral("Sara")))
      report = bench::awaitResult(core->tillReportFor(s.tillId()));
  if (!report) {
    std::fprintf(stderr, "day_bench: no closed till of the teller's to read\n");
    return 1;
  }
  qint64 cash = 0, card = 0, onlineMinor = 0, orders = 0;
  for (const TillReportPaymentLine& line : report->payments()) {
    orders += line.orderCount();
    if (line.method() == MethodId(QStringLiteral("cash"))) cash += line.totalMinor();
    else if (line.method() == MethodId(QStringLiteral("card"))) card += line.totalMinor();
    else onlineMinor += line.totalMinor();
  }
  struct Row {
    const char* what;
    qint64 counted, till;
  };
  const Row rows[] = {
      {"cash taken", t.cash, cash},
      {"card taken", t.card, card},
      {"paid online", t.online, onlineMinor},
      {"cash in", t.cashIn, report->cashInMinor()},
      {"cash out", t.cashOut, report->cashOutMinor()},
      {"refunds", t.refunds, report->refundsMinor()},
      {"refunds in cash", t.refundsCash, report->refundsCashMinor()},
      {"refunds (count)", t.refundCount, report->refundCount()},
      {"voided", t.voided, report->voidedMinor()},
      {"expected cash", expectedCash, report->expectedCashMinor()},
      {"counted cash", expectedCash, report->countedCashMinor().value_or(-1)},
  };
  int wrong = 0;
  std::printf("%-18s %12s %12s\n", "figure", "counted", "the till's");
  for (const Row& r : rows) {
    const bool same = r.counted == r.till;
    wrong += same ? 0 : 1;
    std::printf("%-18s %12lld %12lld%s\n", r.what, static_cast<long long>(r.counted), static_cast<long long>(r.till),
                same ? "" : "   <-- DIFFERS");
  }
  std::printf("%-18s %12lld %12lld (the payments table's orders; split sales count under each method)\n", "checkouts",
              static_cast<long long>(t.sales), static_cast<long long>(orders));
  // Flat after the first hour: the second point on, against the last.
  const Point& first = points.size() > 1 ? points[1] : points.front();
  const Point& last = points.back();
  std::printf("after the first tenth to the end: RSS %+.1f MiB (heap in use %+.1f, SQLite %+.1f), fds %+.0f, "
              "threads %+.0f, QObjects %+lld, timers %+lld; "
              "last tenth's tap p50 %.2f× the first's, charge p50 %.2f×; WAL at the end %.2f MiB\n",
              last.rss - first.rss, last.heapUsed - first.heapUsed, last.sqlite - first.sqlite,
              last.fds - first.fds, last.threads - first.threads,
              static_cast<long long>(last.objects.objects - first.objects.objects),
              static_cast<long long>(last.objects.timers - first.objects.timers),
              first.tapP50 > 0 ? last.tapP50 / first.tapP50 : 0, first.chargeP50 > 0 ? last.chargeP50 / first.chargeP50 : 0,
              double(QFileInfo(dbPath + QStringLiteral("-wal")).size()) / 1048576.0);
  if (wrong > 0) {
    std::fprintf(stderr, "day_bench: %d of the till's figures differ from the count of what was done\n", wrong);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  (void)argc, (void)argv;
  return runDay();
}
