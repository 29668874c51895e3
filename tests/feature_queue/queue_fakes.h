/*
 * Supplies the queue tests with small ready-made view values and with a fake bridge whose fields
 * stand for what the core holds. Six of its operations are overridden to wait at a named gate
 * before the base fake's version runs, so a test can look at the screen while a call is still
 * pending. A call that goes through `step` is written down first, then checked for a planted
 * failure, and only then answered. The scope at the end ties one such core to a provider
 * container, so a test changes fields on one side and reads state or a toast on the other.
 */
#pragma once
// A recording fake core for the queue's state holders: online orders, open tickets, the floor and the
// kitchen board answer from fields the test sets; every call names itself in `calls`; a call whose
// name is in `failing` throws that entry's error; a held call waits until the test releases it.

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

#include "app_core/app_toast.h"
#include "app_core/core_access.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "state/provider.h"
#include "test_support/fake_kavro_bridge.h"
#include "test_support/held_calls.h"
#include "test_support/sync_status.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro::test {

// `ref` is taken by value and moved into the view. Subtotal and total are both 1000 minor units,
// so orders built here differ only in what the caller passes.
inline DeliveryOrderView orderOf(const QString& id, const QString& status, std::optional<QString> ref = std::nullopt,
                                 bool closed = false, const QString& fulfilment = QStringLiteral("delivery")) {
  return DeliveryOrderView({.id = id,
                            .ref = std::move(ref),
                            .fulfilment = fulfilment,
                            .status = status,
                            .customerName = QStringLiteral("Lina"),
                            .customerPhone = QStringLiteral("0500"),
                            .subtotalMinor = 1000,
                            .totalMinor = 1000,
                            .placedAt = QStringLiteral("2026-12-14T10:00:00Z"),
                            .prepMinutes = 15,
                            .closed = closed});
}

// One mode and one prep time go to both channels, and both are enabled. A test that needs the two
// to differ has to build the view itself.
inline DeliverySettingsView settingsOf(qint64 prep, const QString& mode = QStringLiteral("auto")) {
  return DeliverySettingsView({.inMallEnabled = true,
                               .inMallMode = mode,
                               .inMallPrepMinutes = prep,
                               .outsideEnabled = true,
                               .outsideMode = mode,
                               .outsidePrepMinutes = prep});
}

// Table, guest and ref are left out, so a title made from this ticket has nothing but the fallback
// to show.
inline TicketView ticketOf(const QString& id, const QString& status, const QString& openedAt) {
  return TicketView({.id = TicketId(id), .status = status, .totalMinor = 1000, .openedAt = openedAt});
}

inline SessionSnapshot sessionOf() {
  return SessionSnapshot({.userId = QStringLiteral("u-1"),
                          .displayName = QStringLiteral("Sara"),
                          .role = QStringLiteral("teller"),
                          .currency = QStringLiteral("SAR"),
                          .taxRate = 0.15,
                          .taxInclusive = true,
                          .online = true});
}

// Gives the smallest line: no variant, modifiers, note or badge, so its row shows the single text
// "1× Latte".
inline KdsLineView lineOf(const QString& id, bool bumped = false) {
  return KdsLineView({.id = id, .name = QStringLiteral("Latte"), .qty = 1, .bumped = bumped});
}

inline KdsTicketView kdsTicketOf(const QString& id, QList<KdsLineView> lines,
                                 const QString& createdAt = QStringLiteral("2026-12-14T10:00:00Z")) {
  return KdsTicketView({.id = id,
                        .number = 7,
                        .source = QStringLiteral("counter"),
                        .status = QStringLiteral("firing"),
                        .createdAt = createdAt,
                        .lines = std::move(lines)});
}

// A kitchen bump the server refused is kind "bump_kitchen" with state "dead"; the banner tests
// pass exactly that pair.
inline OutboxItemView outboxItemOf(const QString& id, const QString& kind, const QString& state) {
  return OutboxItemView({.itemId = id,
                         .kind = kind,
                         .state = state,
                         .attempts = 1,
                         .queuedAt = QStringLiteral("2026-12-14T10:00:00Z")});
}

class QueueCore : public FakeKavroBridge, public HeldCalls {
 public:
  // In call order. An entry is the operation name, followed by a space and its arguments where it
  // has them, as in "kdsBump l59".
  QStringList calls;
  // An entry stays in force until the test removes it, because `step` looks it up without taking
  // it out. The key is the bare name, without arguments.
  QHash<QString, KavroError> failing;  // by operation name
  QHash<QString, std::exception_ptr> throwing;  // failures that are not the core's
  QList<DeliveryOrderView> orders;
  QHash<QString, DeliveryOrderView> details;  // deliveryOrderDetail's answers
  std::optional<DeliverySettingsView> settings = settingsOf(15);
  QList<TicketView> tickets;
  QList<FloorTableStateView> tables;
  std::optional<SessionSnapshot> session = sessionOf();
  QList<KdsTicketView> kds;
  QList<OutboxItemView> outbox;
  SyncStatusView status = syncStatusOf(0, 0, true);
  qint32 skew = 0;

  // Its hooks are defined in queue_fakes.cpp, compiled once for all the tests that use it.
  QueueCore();

  // Compares the whole first word, so asking for "kdsBump" does not return "kdsBumpAll" entries.
  // The result keeps the arguments, which lets a test check the ids as well as the count.
  QStringList callsOf(const QString& op) const {
    QStringList out;
    for (const QString& c : calls)
      if (c.section(QLatin1Char(' '), 0, 0) == op) out << c;
    return out;
  }

  QCoro::Task<QList<DeliveryOrderView>> listDeliveryOrders(const std::optional<QString>& s) override {
    // The gate comes before the base call, so a held operation has not started its work yet and is
    // answered after the release.
    co_await gate(QStringLiteral("listDeliveryOrders"));
    co_return co_await FakeKavroBridge::listDeliveryOrders(s);
  }
  QCoro::Task<DeliveryOrderView> deliverySetStatus(const QString& id, const QString& s) override {
    co_await gate(QStringLiteral("deliverySetStatus"));
    co_return co_await FakeKavroBridge::deliverySetStatus(id, s);
  }
  QCoro::Task<DeliveryOrderView> deliveryCancel(const QString& id, const std::optional<QString>& r, bool k) override {
    co_await gate(QStringLiteral("deliveryCancel"));
    co_return co_await FakeKavroBridge::deliveryCancel(id, r, k);
  }
  QCoro::Task<QList<TicketView>> listOpenTickets() override {
    co_await gate(QStringLiteral("listOpenTickets"));
    co_return co_await FakeKavroBridge::listOpenTickets();
  }
  QCoro::Task<QList<KdsTicketView>> kdsList(const std::optional<QString>& s) override {
    co_await gate(QStringLiteral("kdsList"));
    co_return co_await FakeKavroBridge::kdsList(s);
  }
  QCoro::Task<void> kdsBump(const QString& id) override {
    // The id is part of the gate's name: holding "kdsBump l1" leaves a bump of l2 free to run.
    co_await gate(QStringLiteral("kdsBump ") + id);  // held line by line
    co_await FakeKavroBridge::kdsBump(id);
  }

 private:
  // An unknown id and a listed order without a ref both give nullopt.
  std::optional<QString> refOf(const QString& id) const {
    for (const DeliveryOrderView& o : orders)
      if (o.id() == id) return o.ref();
    return std::nullopt;
  }
  // Builds a fresh order and carries over just the ref. The other fields go back to the defaults
  // of `orderOf`, so a closed order comes back open and a pickup one as delivery.
  DeliveryOrderView withStatus(const QString& id, const QString& status) const {
    return orderOf(id, status, refOf(id));
  }
  template <class T>
  T step(const QString& call, T value) {
    // Recorded before the failure checks, so a call that throws still counts in `calls`. When both
    // maps name the operation, `failing` wins. `value` is an argument and is therefore worked out
    // by the caller even if this throws.
    calls << call;
    const QString op = call.section(QLatin1Char(' '), 0, 0);
    if (auto it = failing.constFind(op); it != failing.cend()) throw *it;
    if (auto it = throwing.constFind(op); it != throwing.cend()) std::rethrow_exception(*it);
    return value;
  }
};

// A container over a QueueCore.
struct QueueScope {
  // Must stay above `container`: members are initialised in declaration order and the override
  // reads `core`. Destruction runs the other way, so the container goes first.
  std::shared_ptr<QueueCore> core = std::make_shared<QueueCore>();
  ProviderContainer container{{bridgeProvider.overrideWithValue(core)}};

  std::optional<QString> toast() {
    const std::optional<ToastData> t = container.read(appToastProvider);
    return t ? std::optional(t->message) : std::nullopt;
  }
};

}  // namespace kavro::test
