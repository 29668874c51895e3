// The till's flows without a widget, on simcore's demo branch with the teller's drawer open today: the
// question a scripted view answers, then what the core holds. A force close asked and declined sends
// nothing, a teller without the right is refused, a manager closes the till; a pay in records at
// once, a pay out only once confirmed, a movement without a note or an amount sends nothing; what the
// tab shows a person is followed by the tab read again.
#include <gtest/gtest.h>

#include <optional>

#include "app_core/app_toast.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_till/cash_movements_state.h"
#include "feature_till/till_controller.h"
#include "feature_till/till_flows.h"
#include "feature_till/till_state.h"

namespace kavro {
namespace {

using test::answered;

class TillFlows : public test::TillFlowsFixture {
 protected:
  void SetUp() override {
    TillFlowsFixture::SetUp();
    controller.emplace(*ref, TillViews{.confirm = [this](QString, QString confirm, QString title, QString body) {
      asked << QStringList{confirm, title, body}.join(u'|');
      return answered(yes);
    }});
    tab.emplace(container->listen(tillProvider, [](const TillState&) {}));
    panel.emplace(container->listen(cashMovementsProvider, [](const CashMovementsState&) {}));
    pump();
  }
  void dropController() override {
    controller.reset();
    tab.reset();
    panel.reset();
  }
  // The teller's drawer of today, as if it had been opened on the branch's other device.
  QString tillElsewhere() {
    QString id;
    for (const BranchOpenTillView& till : settled(core->branchOpenTills()))
      if (till.thisDevice()) id = till.tillId();
    SQLite::Statement q(site->store().db(), "UPDATE tills SET device_id = 'dv-other', device_code = 'T2' WHERE id = ?");
    q.bind(1, id.toStdString());
    q.exec();
    return id;
  }
  QStringList openTills() {
    QStringList ids;
    for (const BranchOpenTillView& till : settled(core->branchOpenTills())) ids << till.tillId();
    return ids;
  }
  QStringList movementNotes() {
    QStringList notes;
    for (const CashMovementView& m : settled(core->listCashMovements())) notes << m.note();
    return notes;
  }
  QString toast() {
    const std::optional<ToastData> shown = container->read(appToastProvider);
    return shown ? shown->message : QString();
  }
  QString text(const char* key) { return trKey(*core, QString::fromLatin1(key)); }

  std::optional<TillController> controller;
  // The till tab and the cash panel, as shown: their holders live.
  std::optional<Subscription> tab;
  std::optional<Subscription> panel;
  bool yes = true;
  QStringList asked;
};

TEST_F(TillFlows, AForceCloseIsAskedThenNeedsTheRight) {
  const QString till = tillElsewhere();
  ASSERT_FALSE(till.isEmpty());
  struct Case {
    const char* name;
    const char* pin;  // who is signed in
    bool yes;
    bool closed;
  };
  for (const Case& c : {Case{"declined", "9999", false, false}, Case{"a teller without the right", "1111", true, false},
                        Case{"a manager", "9999", true, true}}) {
    SCOPED_TRACE(c.name);
    signIn(c.pin);
    yes = c.yes;
    asked.clear();
    EXPECT_EQ(run(controller->forceClose(till, QStringLiteral("Sara"))), c.closed);
    EXPECT_EQ(asked, QStringList{text("till.force_close_elsewhere") + u'|' + text("till.force_close_elsewhere") + u'|' +
                                 QStringLiteral("Sara")});
    EXPECT_EQ(openTills().contains(till), !c.closed);
    if (c.yes && !c.closed) EXPECT_FALSE(toast().isEmpty()) << "the refusal is said";
  }
}

TEST_F(TillFlows, APayOutIsRecordedOnlyOnceConfirmed) {
  struct Case {
    const char* name;
    bool isIn;
    qint64 amount;
    const char* note;
    bool yes;
    bool asks;
    bool recorded;
  };
  for (const Case& c : {Case{"a pay in", true, 1500, "float top-up", false, false, true},
                        Case{"a pay out declined", false, 1200, "milk run", false, true, false},
                        Case{"a pay out confirmed", false, 1200, "ice run", true, true, true},
                        Case{"no note", false, 1200, "  ", true, false, false},
                        Case{"no amount", true, 0, "nothing", true, false, false}}) {
    SCOPED_TRACE(c.name);
    CashMovementsNotifier& cash = container->notifier(cashMovementsProvider);
    cash.setDirection(c.isIn);
    cash.setAmount(c.amount);
    cash.setNote(QString::fromLatin1(c.note));
    yes = c.yes;
    asked.clear();
    EXPECT_EQ(run(controller->recordCash()), c.recorded);
    ASSERT_EQ(asked.size(), c.asks ? 1 : 0);
    if (c.asks) {
      EXPECT_TRUE(asked.first().endsWith(u'|' + QString::fromLatin1(c.note))) << asked.first().toStdString();
      EXPECT_TRUE(asked.first().contains(QStringLiteral("12.00"))) << asked.first().toStdString();
    }
    EXPECT_EQ(movementNotes().contains(QString::fromLatin1(c.note).trimmed()), c.recorded);
  }
}

// What changed while a page was shown is on the tab once it closed, not before.
TEST_F(TillFlows, TheTabIsReadAgainOnceWhatItShowedCloses) {
  QCoro::Task<> page = [](std::shared_ptr<KavroBridge> core) -> QCoro::Task<> {
    co_await core->recordCashMovement(700, QStringLiteral("from the page"), QStringLiteral("pay_in"), std::nullopt);
  }(core);
  std::optional<bool> done = run([](TillNotifier& till, QCoro::Task<> shown) -> QCoro::Task<bool> {
    co_await refreshTillAfter(till, std::move(shown));
    co_return true;
  }(container->notifier(tillProvider), std::move(page)));
  ASSERT_EQ(done, true);
  QStringList notes;
  for (const CashMovementView& m : container->read(tillProvider).movements) notes << m.note();
  EXPECT_TRUE(notes.contains(QStringLiteral("from the page")));
}

}  // namespace
}  // namespace kavro
