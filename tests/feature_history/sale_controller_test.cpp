// The sale panel's acts without its widgets, on simcore's demo history with the teller signed in: the
// receipt sheet, the refund and void sheets and the manager's sheet stand in as a script. A sale's
// receipt is read from the core and shown; a refund or a void that went through reads the history
// again (what it changed shows), one given up reads nothing; a reprint without a printer says so.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <optional>

#include "app_core/signed_in_flows.h"
#include "feature_history/history_state.h"
#include "feature_history/sale_controller.h"
#include "simcore/demo_history.h"
#include "simcore/site.h"

namespace kavro {
namespace {

using test::answered;

// simcore opens its demo history while this is the first base of a fixture.
struct DemoHistoryOn {
  DemoHistoryOn() { simcore::useDemoHistory(true); }
};

class SaleFlows : public ::testing::Test, private DemoHistoryOn, public test::SignedInFlows {
 protected:
  SaleFlows() : SignedInFlows("1111") {
    simcore::useDemoHistory(false);
    held = c.listen(historyProvider, [](const HistoryState&) {});
    run(history().load());
  }
  ~SaleFlows() override { controller.reset(); }

  HistoryNotifier& history() { return c.notifier(historyProvider); }
  // The first paid sale of the teller's till today.
  OrderSummaryView paidSale() {
    for (const OrderSummaryView& s : history().state().rows)
      if (s.status() == QStringLiteral("paid")) return s;
    ADD_FAILURE() << "no paid sale in the demo till";
    return history().state().rows.first();
  }
  QString statusShown(const OrderId& id) {
    for (const OrderSummaryView& s : history().state().rows)
      if (s.id() == id) return s.status();
    return QStringLiteral("absent");
  }
  // Marks the sale voided in simcore, as a sheet's act would.
  void voidInSimcore(const OrderId& id) {
    SQLite::Statement q(simcore::Site::open(sim.dbPath())->store().db(), "UPDATE orders SET status = 'voided' WHERE id = ?");
    q.bind(1, id.wire().toStdString());
    q.exec();
  }
  SaleController& make(const OrderSummaryView& sale, bool done) {
    SaleViews views;
    views.showReceipt = [this](ReceiptView receipt) -> QCoro::Task<> {
      seen << QStringLiteral("receipt ") + receipt.orderId().wire();
      co_return;
    };
    const auto sheet = [this, done](const char* name) {
      return [this, done, name](OrderSummaryView s, ManagerAsker) {
        seen << QString::fromLatin1(name);
        voidInSimcore(s.id());
        return answered(done);
      };
    };
    views.refundSheet = sheet("refund");
    views.voidSheet = sheet("void");
    views.manager = [] { return ManagerAsker(); };
    controller.emplace(*ref, sale, std::move(views), [] {});
    return *controller;
  }

  Subscription held;
  std::optional<SaleController> controller;
  QStringList seen;
};

TEST_F(SaleFlows, AnActReadsTheHistoryAgainOnlyWhenItWentThrough) {
  struct Case {
    const char* name;
    bool refund;
    bool done;
    const char* shown;  // the sale's status as the history shows it afterwards
  };
  for (const Case& c : {Case{"a refund given up", true, false, "paid"}, Case{"a void given up", false, false, "paid"},
                        Case{"a void that went through", false, true, "voided"}}) {
    SCOPED_TRACE(c.name);
    const OrderSummaryView sale = paidSale();
    seen.clear();
    SaleController& acts = make(sale, c.done);
    run(c.refund ? acts.refund() : acts.voidSale());
    EXPECT_EQ(seen, QStringList{QString::fromLatin1(c.refund ? "refund" : "void")});
    EXPECT_EQ(statusShown(sale.id()), QString::fromLatin1(c.shown));
  }
}

TEST_F(SaleFlows, TheReceiptIsShownAndAReprintWithoutAPrinterSaysSo) {
  const OrderSummaryView sale = paidSale();
  SaleController& acts = make(sale, true);
  run(acts.previewReceipt());
  EXPECT_EQ(seen, QStringList{QStringLiteral("receipt ") + sale.id().wire()});
  run(acts.reprint());
  EXPECT_FALSE(acts.reprinting());
  EXPECT_TRUE(toast().startsWith(text("receipt.no_printer"))) << toast().toStdString();
}

}  // namespace
}  // namespace kavro
