// The orders table: which columns stay as the width shrinks, the phone rows, how rows take the
// sale labels (rail, selection, the chevron with a tap), the English money text the search compares
// against the core's; and the table rendered in every state and look for a person to look at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>

#include "app_core/app_state_support.h"
#include "design_system/design_support.h"
#include "design_system/format.h"
#include "feature_history/history_fakes.h"
#include "feature_history/history_scene.h"
#include "feature_history/orders_table.h"
#include "harness/screens.h"
#include "harness/shown.h"

namespace kavro {
namespace {

using test::saleOf;

// A fake core that speaks simcore's texts in one language.
std::shared_ptr<test::HistoryCore> textCore(bool ar) {
  auto core = std::make_shared<test::HistoryCore>();
  const QJsonObject texts = test::textsOf(ar ? QStringLiteral("ar") : QStringLiteral("en"));
  // The texts are copied into the hook, which outlives this function. A key with no text comes
  // back as itself, so a gap shows up as the bare key.
  core->onTr = [texts](const QString& key) { return texts.value(key).toString(key); };
  // The stamp is the same whatever time is asked for, which keeps column widths and pictures
  // steady.
  core->onFormatStamp = [ar](const QString&) { return ar ? QStringLiteral("١٤/١٢ ٠٨:٠٠") : QStringLiteral("14/12 08:00"); };
  core->onPaymentMethodLabel = [ar](const MethodId& key) {
    // Any method but card reads as cash.
    return key == MethodId(QStringLiteral("card")) ? (ar ? QStringLiteral("بطاقة") : QStringLiteral("Card"))
                                        : (ar ? QStringLiteral("نقدًا") : QStringLiteral("Cash"));
  };
  return core;
}

// One sale in every state the table tells apart.
QList<OrderSummaryView> everyStatus() {
  return {saleOf({.id = "paid", .number = 1041, .total = 4250}),
          saleOf({.id = "voided", .number = 1040, .total = 1800, .status = "voided", .type = "dine_in"}),
          saleOf({.id = "failed", .number = 1039, .total = 990, .status = "failed", .type = "delivery"}),
          saleOf({.id = "queued", .total = 2375, .queued = true, .displayRef = "Q-7", .priceFlagged = true}),
          saleOf({.id = "refunded", .number = 1037, .total = 12000, .status = "refunded"}),
          saleOf({.id = "part", .number = 1036, .total = 6400, .status = "partially_refunded", .type = "dine_in"}),
          saleOf({.id = "flagged", .number = 1035, .total = 150000, .priceFlagged = true}),
          saleOf({.id = "plain", .total = 500})};
}

// A table width and the header keys that should survive it, in column order. The widths 711 and
// 710 pin down the edge: one pixel less and the type column goes.
struct WidthCase {
  const char* name;
  int width;
  QStringList kept;  // header keys left
};

class ColumnDrop : public ::testing::TestWithParam<WidthCase> {};

TEST_P(ColumnDrop, TypeGoesFirstThenPaymentTimeAndStatus) {
  const WidthCase& c = GetParam();
  // The captions as a person reads them: a caption wider than its column counts in the fitting.
  auto core = textCore(false);
  OrdersTableInputs in;
  in.currency = QStringLiteral("SAR");
  in.state = KavroTableData<OrderSummaryView>{everyStatus()};
  // Asks for the grid outright; left open, the narrower cases would turn into phone rows and there
  // would be no columns to count.
  in.phoneLayout = false;
  in.onOpen = [](const OrderSummaryView&) {};
  OrdersTable table(core, in);
  table.resize(c.width, 600);
  table.show();
  // Delivers the waiting layout events, so the columns are fitted to the new width before they are
  // read.
  QCoreApplication::sendPostedEvents();
  QStringList kept;
  // The table gives the places of the columns it kept, which are looked up in the full list to get
  // their captions.
  for (int i : table.table()->columnsInUse()) kept << table.table()->spec().columns[i].label;
  const QJsonObject texts = test::textsOf(QStringLiteral("en"));
  QStringList wanted;
  // The table's captions are already in English, so the expected keys go through the same texts
  // before the two lists are compared.
  for (const QString& key : c.kept) wanted << texts.value(key).toString();
  EXPECT_EQ(kept, wanted) << c.width;
}

INSTANTIATE_TEST_SUITE_P(
    Widths, ColumnDrop,
    ::testing::Values(
        WidthCase{"Wide", 1100,
                  {"history.col_number", "history.col_time", "history.col_type", "history.col_payment", "order.total",
                   "history.col_status"}},
        WidthCase{"JustWideEnough", 711,
                  {"history.col_number", "history.col_time", "history.col_type", "history.col_payment", "order.total",
                   "history.col_status"}},
        WidthCase{"NoType", 710,
                  {"history.col_number", "history.col_time", "history.col_payment", "order.total",
                   "history.col_status"}},
        WidthCase{"NoPayment", 606, {"history.col_number", "history.col_time", "order.total", "history.col_status"}},
        WidthCase{"NoTime", 502, {"history.col_number", "order.total", "history.col_status"}},
        WidthCase{"NumberAndTotal", 398, {"history.col_number", "order.total"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OrdersTable, RowsTakeTheSaleLabels) {
  // This core has no texts set and gives the keys back, so labels can be compared as keys.
  auto core = std::make_shared<test::HistoryCore>();
  OrdersTableInputs in;
  in.selectedId = OrderId(QStringLiteral("voided"));
  const QList<OrderSummaryView> rows = everyStatus();
  KavroDataTableFields<OrderSummaryView> f = ordersTableFields(core, in);
  // No onOpen is set yet, so a chevron would promise a tap that does nothing.
  EXPECT_FALSE(f.showChevron) << "no chevron without a tap";
  EXPECT_EQ(f.loadMoreLabel, QStringLiteral("search.load_more"));
  EXPECT_EQ(f.rowKey(rows[0]), QVariant(QStringLiteral("paid")));
  EXPECT_TRUE(f.selectedOf(rows[1]));
  EXPECT_FALSE(f.selectedOf(rows[0]));
  EXPECT_EQ(f.toneOf(rows[0]), std::nullopt) << "paid sales have no rail";
  EXPECT_EQ(f.toneOf(rows[1]), KavroTone::neutral);
  EXPECT_EQ(f.toneOf(rows[3]), KavroTone::warning) << "queued wins over price flagged";
  // Without a number the label is the plain word for an order.
  EXPECT_EQ(f.columns[0].textOf(rows[7]), QStringLiteral("history.order"));
  // The flagged sale is otherwise an ordinary one, and the price flag takes the place of its usual
  // status.
  EXPECT_EQ(f.columns[5].statusOf(rows[6]),
            (KavroStatus{QStringLiteral("history.price_flagged"), KavroTone::warning, KavroGlyph::percent}));

  in.onOpen = [](const OrderSummaryView&) {};
  in.selectedId.reset();
  // The fields are worked out from the inputs at the time of the call, so they are built again
  // after the change.
  f = ordersTableFields(core, in);
  EXPECT_TRUE(f.showChevron);
  // Here the function itself is missing, not merely answering false for each row.
  EXPECT_FALSE(f.selectedOf) << "nothing is drawn selected without an id";

  // The phone layout below 600 unless the caller asks for the grid.
  in.state = KavroTableData<OrderSummaryView>{rows};
  OrdersTable narrow(core, in);
  narrow.resize(390, 700);
  narrow.show();
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(narrow.table()->usesPhoneRows());
  in.phoneLayout = false;
  // The same table at the same 390 width switches to the grid when its inputs change, so the
  // choice is not fixed when it is built.
  narrow.setInputs(in);
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(narrow.table()->usesPhoneRows());
}

// The search compares totals as the English money text; the screens show the core's. They agree in
// English, so what a teller reads is what the search finds.
TEST(OrdersTable, TheSearchedTotalIsTheCoresEnglishText) {
  ScopedFakeClock clock;
  test::SimcoreCore sim;
  // Covers zero, a few minor units, an ordinary total, large amounts where digit grouping matters,
  // and a negative one.
  for (const qint64 minor : {0LL, 5LL, 1250LL, 99999LL, 123456LL, 100000000LL, -4250LL})
    EXPECT_EQ(sim.bridge().formatMoney(minor, QString(), false), Money::format(minor)) << minor;
}

// ---- gallery --------------------------------------------------------------------------------------

struct ShownState {
  // One state of the table for the gallery: set changes the common inputs, and the two lists say
  // what the picture must and must not show.
  const char* name;
  std::function<void(OrdersTableInputs&)> set;
  // An entry can be plain text or a text key such as history.voided, which is looked up in the
  // language of the look being drawn.
  test::Shown::Sees shows;     // whole and in sight
  QStringList absent = {};     // nowhere in sight
};

TEST(OrdersTableGallery, EveryStateInEveryLook) {
  ScopedFakeClock clock;
  const QList<ShownState> states{
      {"loading", [](OrdersTableInputs& in) { in.state = KavroTableLoading{4}; }, {},
       {QStringLiteral("The server did not answer."), QStringLiteral("No sales yet"), QStringLiteral("Q-7")}},
      {"error",
       [](OrdersTableInputs& in) {
         // The retry action is empty, because the picture only has to show its label.
         in.state = KavroTableError{QStringLiteral("The server did not answer."), QStringLiteral("Retry"), [] {}};
       },
       {{"", "The server did not answer."}, {"", "Retry"}}},
      {"empty",
       [](OrdersTableInputs& in) {
         in.state = KavroTableData<OrderSummaryView>{};
         in.empty = KavroEmptyContent{QStringLiteral("No sales yet"), QStringLiteral("Sales of this shift show here."),
                                      QStringLiteral("tray")};
       },
       {{"", "No sales yet"}, {"", "Sales of this shift show here."}}},
      {"rows",
       [](OrdersTableInputs& in) {
         in.state = KavroTableData<OrderSummaryView>{everyStatus(), true, false, [] {}};
         // Selects the partly refunded sale, so the pictures include a selected row.
         in.selectedId = OrderId(QStringLiteral("part"));
       },
       {{"", "Q-7"}, {"", "history.voided"}}},
  };
  struct Width {
    const char* name;
    int width;
    // Left empty, the table chooses by its width, which at 390 means phone rows. False forces the
    // grid, even at 600.
    std::optional<bool> phone;
  };
  const Width widths[] = {{"phone", 390, std::nullopt}, {"grid600", 600, false}, {"grid800", 800, false},
                          {"grid1100", 1100, false}};
  for (const test::Look& look : test::kLooks) {
    // The core follows the look's direction, so right-to-left pictures carry Arabic texts, stamps
    // and payment labels.
    auto core = textCore(look.rtl);
    for (const ShownState& s : states) {
      for (const Width& w : widths) {
        // The loading, error and empty states are drawn at 390 and 800 only; the rows, where
        // columns drop out, get all four widths. That makes 3 × 2 + 4 = 10 pictures for each look.
        if (QString::fromLatin1(s.name) != QLatin1String("rows") && w.width != 390 && w.width != 800) continue;
        test::ThemedPage page(look);
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(16, 16, 16, 16);
        OrdersTableInputs in;
        in.currency = QStringLiteral("SAR");
        in.onOpen = [](const OrderSummaryView&) {};
        in.framed = true;
        in.fillHeight = true;
        in.phoneLayout = w.phone;
        // Runs after the common inputs are filled, so a state can override any of them.
        s.set(in);
        // The layout hands the table to the page, which deletes it at the end of each round.
        auto* table = new OrdersTable(core, in);
        layout->addWidget(table);
        // The two side margins of 16 make up the extra 32, so the table itself gets exactly the
        // width under test.
        page.resize(w.width + 32, 780);
        page.show();
        // Moves the fake clock on by a fixed 600 ms, so each picture is taken at the same moment
        // after the page is shown.
        clock.advance(Millis{600});
        QCoreApplication::sendPostedEvents();
        // State, width and look are all in the name, which keeps each picture apart and tells
        // which one failed.
        const QString name =
            QStringLiteral("orders_table_%1_%2_%3").arg(QLatin1String(s.name), QLatin1String(w.name), QLatin1String(look.name));
        const test::Shown shown = test::Shown::render(&page, name);
        EXPECT_TRUE(shown.whole(s.shows, test::textsOf(QString::fromLatin1(look.rtl ? "ar" : "en")))) << name.toStdString();
        EXPECT_TRUE(shown.absent(s.absent)) << name.toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace kavro
