// The cart's lines for people to look at: every kind of line, a selected one in both arrangements of
// its tools, one mid-swipe, bill lines with a voided one, and the customer row with and without a
// customer; both themes and directions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "feature_order/order_customer_row.h"
#include "feature_order/sell_cart_lines.h"
#include "feature_order/sell_scene.h"
#include "harness/screens.h"
#include "toolkit/swipe_dismiss.h"

namespace kavro {
namespace {

// There are no defaults, so every sample line below spells out which parts it leaves empty. The
// key doubles as the item id, which keeps each line an item of its own.
CartLineView line(const QString& key, const QString& name, qint64 qty, qint64 total, std::optional<QString> size,
                  QList<CartAddonView> addons, std::optional<QString> note, std::optional<QString> kitchen,
                  QString kind, QList<CartPartView> parts, qint64 cut, std::optional<QString> deal) {
  return CartLineView({.lineKey = key,
                       .itemId = key,
                       .name = name,
                       .sizeLabel = std::move(size),
                       .addons = std::move(addons),
                       .note = std::move(note),
                       .qty = qty,
                       .lineTotalMinor = total,
                       .kitchenNote = std::move(kitchen),
                       .kind = std::move(kind),
                       .parts = std::move(parts),
                       .dealCutMinor = cut,
                       .dealLabel = std::move(deal)});
}

TEST(SellCartLinesGallery, EveryKindOfLine) {
  for (const test::Look& look : test::kLooks) {
    const bool ar = look.rtl;
    test::SellScene scene(look, {900, 820});
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    auto* wide = new QVBoxLayout;
    auto* narrow = new QVBoxLayout;
    row->addLayout(wide, 0);
    row->addLayout(narrow, 0);
    row->addStretch();
    const QString sar = QStringLiteral("SAR");
    // The order matters: index 5 is the line that gets selected and index 6 the one that gets
    // swiped, and both are picked by number further down. A new sample belongs at the end, or
    // those numbers have to move with it.
    const QList<CartLineView> lines{
        line(QStringLiteral("plain"), test::pick(ar, "Flat white", QStringLiteral("فلات وايت")), 1, 1600,
             std::nullopt, {}, std::nullopt, std::nullopt, QStringLiteral("item"), {}, 0, std::nullopt),
        line(QStringLiteral("addons"), test::pick(ar, "Caffè latte", QStringLiteral("لاتيه")), 2, 4200,
             test::pick(ar, "Large", QStringLiteral("كبير")),
             {CartAddonView(QStringLiteral("oat"), test::pick(ar, "Oat milk", QStringLiteral("حليب الشوفان")),
                            1, 0),
              CartAddonView(QStringLiteral("shot"),
                            test::pick(ar, "Extra shot", QStringLiteral("جرعة إضافية")), 3, 0)},
             test::pick(ar, "Not too hot, please", QStringLiteral("ليس ساخنًا جدًا")), std::nullopt,
             QStringLiteral("item"), {}, 0, std::nullopt),
        line(QStringLiteral("combo"), test::pick(ar, "Breakfast meal", QStringLiteral("وجبة الفطور")), 1,
             3900, std::nullopt, {}, std::nullopt, std::nullopt, QStringLiteral("combo"),
             {CartPartView({.itemId = QStringLiteral("latte"),
                            .itemName = test::pick(ar, "Latte", QStringLiteral("لاتيه")),
                            .sizeLabel = test::pick(ar, "Medium", QStringLiteral("وسط")),
                            .qty = 1,
                            .upchargeMinor = 300,
                            .addons = {CartAddonView(
                                QStringLiteral("oat"),
                                test::pick(ar, "Oat milk", QStringLiteral("حليب الشوفان")), 1, 0)}}),
              CartPartView({.itemId = QStringLiteral("croissant"),
                            .itemName = test::pick(ar, "Butter croissant", QStringLiteral("كرواسون بالزبدة")),
                            .qty = 2})},
             0, std::nullopt),
        line(QStringLiteral("deal"), test::pick(ar, "Cinnamon roll", QStringLiteral("لفافة القرفة")), 2, 1800,
             std::nullopt, {}, std::nullopt, std::nullopt, QStringLiteral("item"), {}, 900,
             test::pick(ar, "Second one half price", QStringLiteral("الثانية بنصف السعر"))),
        line(QStringLiteral("kitchen"),
             test::pick(ar, "Chicken club sandwich with a rather long name that is cut",
                        QStringLiteral("ساندويتش دجاج كلوب باسم طويل جدًا يُقص في النهاية")),
             1, 3400, std::nullopt, {}, std::nullopt, test::pick(ar, "No onions", QStringLiteral("بدون بصل")),
             QStringLiteral("item"), {}, 0, std::nullopt),
        line(QStringLiteral("selected"), test::pick(ar, "Espresso", QStringLiteral("إسبريسو")), 1, 1100,
             std::nullopt, {}, std::nullopt, std::nullopt, QStringLiteral("item"), {}, 0, std::nullopt),
        line(QStringLiteral("swiped"), test::pick(ar, "Iced tea", QStringLiteral("شاي مثلج")), 1, 1200,
             std::nullopt, {}, std::nullopt, std::nullopt, QStringLiteral("item"), {}, 0, std::nullopt),
    };
    // The cart holds the same lines that the widgets are given, so a selected key such as
    // "selected" also names a line the core knows.
    scene.carts[std::nullopt] = lines;
    QList<RoundLine*> rows;
    for (const CartLineView& l : lines) {
      auto* r = new RoundLine({.place = CartPlace::counter(), .line = l, .currency = sar});
      r->setFixedWidth(420);
      wide->addWidget(r);
      // Rows are kept in the order of lines, so rows[5] and lines[5] are the same line.
      rows << r;
    }
    wide->addStretch();
    // The same espresso line again, but placed at table t1, so its selection is separate from the
    // counter's. At 220 wide instead of 420 its tools no longer fit in one row.
    auto* narrowLine = new RoundLine({.place = TableId(QStringLiteral("t1")), .line = lines[5], .currency = sar});
    narrowLine->setFixedWidth(220);
    // Position 6 is straight after the wide selected line at index 5, which puts the two
    // arrangements of the tools one above the other in the picture.
    wide->insertWidget(6, narrowLine);
    // The two bill lines share a round and differ in being voided or not, so the picture shows the
    // struck look right beside the normal one.
    const TicketLineView kept({.id = QStringLiteral("b1"),
                               .name = test::pick(ar, "Mint tea", QStringLiteral("شاي بالنعناع")),
                               .qty = 2,
                               .totalMinor = 1600,
                               .round = 1});
    const TicketLineView voided({.id = QStringLiteral("b2"),
                                 .name = test::pick(ar, "Brownie", QStringLiteral("براوني")),
                                 .qty = 1,
                                 .totalMinor = 1400,
                                 .voided = true,
                                 .round = 1});
    for (const TicketLineView& b : {kept, voided}) {
      // The round tag and the time are ready-made texts here; the ticket line itself carries no
      // fired time.
      auto* bill = new OnBillLine(test::pick(ar, "R1", QStringLiteral("ج1")), b, sar, QStringLiteral("13:05"));
      bill->setFixedWidth(300);
      narrow->addWidget(bill);
    }
    // Without this right, a row that has no customer stays hidden, and the picture would lose its
    // search state. Every other permission is refused.
    scene.core.onCan = [](const QString& key) { return key == QLatin1String("customers.attach"); };
    // The same member is returned for any id, so only the id passed to the row decides whether a
    // customer shows.
    scene.core.onCustomerById = [ar](const QString&) {
      return std::optional(CustomerView({.customerId = QStringLiteral("cu-1"),
                                         .name = test::pick(ar, "Lina Haddad", QStringLiteral("لينا حداد")),
                                         .phone = QStringLiteral("+966 55 123 4567"),
                                         .member = true}));
    };
    // The first row gets no id and shows the search hint; the second gets cu-1 and shows the
    // customer.
    for (const std::optional<QString>& id : {std::optional<QString>(), std::optional(QStringLiteral("cu-1"))}) {
      auto* customer = new OrderCustomerRow(id, [](const auto&) {});
      customer->setFixedWidth(360);
      narrow->addWidget(customer);
    }
    narrow->addStretch();
    scene.show(page);
    // The selection is kept per place, so the counter line and the table line each need their own
    // toggle, even though both have the key "selected".
    scene.container.notifier(selectedCartLineProvider(CartPlace::counter())).toggle(QStringLiteral("selected"));
    scene.container.notifier(selectedCartLineProvider(TableId(QStringLiteral("t1")))).toggle(QStringLiteral("selected"));
    scene.settle();
    // These guard the picture: if a change in padding or tile size put both lines in the same
    // arrangement, the gallery would quietly stop showing one of them.
    EXPECT_TRUE(rows[5]->tools()->isCompact());
    EXPECT_FALSE(narrowLine->tools()->isCompact());
    // Held mid-swipe: pressed and dragged towards the start, not released.
    QWidget* face = rows[6]->face();
    // Starting at 80 percent of the width leaves a left-to-right drag room to travel. A
    // right-to-left drag may run past the edge, which is fine because the events are sent straight
    // to the face.
    const QPointF from(face->width() * 0.8, face->height() / 2.0);
    // The start edge is on the left in left-to-right layouts and on the right in right-to-left
    // ones, so the sign of the horizontal movement flips.
    const qreal towardStart = look.rtl ? 1 : -1;
    // Step 0 is the press and steps 1 to 6 are moves of 20 each, so the pointer ends 6 × 20 = 120
    // from where it began.
    for (int step = 0; step <= 6; ++step) {
      const QPointF at = from + QPointF(towardStart * 20 * step, 0);
      QMouseEvent event(step == 0 ? QEvent::MouseButtonPress : QEvent::MouseMove, at, face->mapToGlobal(at),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(face, &event);
      // Time passes between the events, so the drag is spread over 7 × 40 = 280 ms and does not
      // happen in a single instant.
      scene.clock.advance(Millis{40});
    }
    // The offset counts as positive towards the start in both directions, so one check serves
    // both. The line need not follow the full 120, only far enough for the picture to show what
    // lies behind it.
    EXPECT_GT(rows[6]->swipe()->offset(), 60);
    test::renderScreen(&scene.page, QStringLiteral("sell_cart_lines_%1").arg(QLatin1String(look.name)));
  }
}

}  // namespace
}  // namespace kavro
