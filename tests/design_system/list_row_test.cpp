// List rows and summary lines: the variants' marks, values, stripes and taps, and a gallery of both
// in every look.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAccessible>
#include <QVBoxLayout>

#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/design_support.h"
#include "design_system/list_row.h"
#include "design_system/tokens/kavro_colors.h"
#include "harness/screens.h"
#include "harness/shown.h"

namespace kavro {
namespace {

using test::kLooks;
using test::Look;
using test::ThemedPage;

// Neither dark nor right to left; the gallery covers the other combinations.
constexpr Look kLight{"light_ltr", false, false};

// The least a row needs; each test then sets only the fields it is about.
KavroListRowData rowOf(KavroListRowVariant variant, QString title = QStringLiteral("Row")) {
  KavroListRowData d;
  d.variant = variant;
  d.title = std::move(title);
  return d;
}

// A visible page with one row on it. The page is declared first because members are built in that
// order and the row takes it as its parent, which also makes the page delete the row.
struct Shown {
  ThemedPage page{kLight};
  KavroListRow* row;
  explicit Shown(KavroListRowData data) : row(new KavroListRow(std::move(data), &page)) {
    row->setGeometry(0, 0, 400, 64);
    page.resize(400, 64);
    page.show();
  }
  // Looked up from the row itself, so the expected colours come from the same theme that the row
  // paints with.
  const KavroColors& colors() const { return KavroColors::of(row); }
};

// Each Shown receives a copy of the data, so d can be altered for the next row while earlier rows
// keep theirs. A negative amount brings the minus badge, the danger colours and the sign U+2212,
// not an ASCII hyphen. Zero falls on the plus side for badge and colour, but its text carries no
// sign at all.
TEST(KavroListRow, LedgerBadgeAndAmountFollowTheSign) {
  auto d = rowOf(KavroListRowVariant::ledger);
  d.amount = -500;
  d.currency = QStringLiteral("EGP");
  Shown minus(d);
  EXPECT_EQ(minus.row->badgeGlyph(), KavroGlyph::minus);
  EXPECT_EQ(minus.row->badgeColors().fill, minus.colors().dangerSoft);
  EXPECT_EQ(minus.row->trailingColor(), minus.colors().danger);
  EXPECT_TRUE(minus.row->trailingText().contains(QChar(0x2212))) << minus.row->trailingText().toStdString();

  d.amount = 0;
  Shown zero(d);
  EXPECT_EQ(zero.row->badgeGlyph(), KavroGlyph::plus);
  EXPECT_EQ(zero.row->badgeColors().fill, zero.colors().successSoft);
  EXPECT_EQ(zero.row->trailingColor(), zero.colors().success);
  EXPECT_FALSE(zero.row->trailingText().contains(QLatin1Char('+')));
  EXPECT_FALSE(zero.row->trailingText().contains(QChar(0x2212)));

  d.amount.reset();  // a missing amount counts as zero
  Shown missing(d);
  EXPECT_EQ(missing.row->badgeGlyph(), KavroGlyph::plus);
  // A ledger row shows its end side even without an amount, unlike the bare bill row in the next
  // test.
  EXPECT_TRUE(missing.row->hasTrailingValue());
}

// A bill row has an end side only if something fills it. A status pill alone is enough for
// hasTrailingValue(), yet trailingText() stays empty since it covers the amount and not the pill.
TEST(KavroListRow, BillWithoutAnythingHasNoTrailingValue) {
  Shown bare(rowOf(KavroListRowVariant::bill));
  EXPECT_FALSE(bare.row->hasTrailingValue());
  EXPECT_FALSE(bare.row->hasLeadingMark());

  auto d = rowOf(KavroListRowVariant::bill);
  d.status = KavroStatus{QStringLiteral("Paid"), KavroTone::success, std::nullopt};
  Shown pillOnly(d);
  EXPECT_TRUE(pillOnly.row->hasTrailingValue());
  EXPECT_TRUE(pillOnly.row->trailingText().isEmpty());
  // Amount, pill and the gap between them make the row taller than neither alone.
  d.amount = 1250;
  d.currency = QStringLiteral("SAR");
  Shown both(d);
  EXPECT_GE(both.row->sizeHint().height(), 64);
  EXPECT_FALSE(both.row->trailingText().isEmpty());

  auto view = rowOf(KavroListRowVariant::bill);
  view.amount = 10;
  // Created without a parent: the row adopts the view, as the parentWidget() check below confirms.
  // The amount is set too, to show which of the two wins.
  view.valueView = new QLabel(QStringLiteral("custom"));
  Shown withView(view);
  EXPECT_TRUE(withView.row->trailingText().isEmpty()) << "the view replaces the amount";
  EXPECT_EQ(withView.row->findChild<QLabel*>()->parentWidget(), withView.row);
}

// The tap handler is there on purpose, because it would bring a chevron on a nav row. Here the end
// side holds the selection mark, muted when off and ink when on.
TEST(KavroListRow, PickShowsItsMarkAndNeverAChevron) {
  auto d = rowOf(KavroListRowVariant::pick);
  d.onTap = [] {};
  Shown off(d);
  EXPECT_FALSE(off.row->showsChevron());
  EXPECT_EQ(off.row->trailingColor(), off.colors().textMuted);
  d.selected = true;
  Shown on(d);
  EXPECT_EQ(on.row->trailingColor(), on.colors().ink);
  EXPECT_FALSE(on.row->stripeColor()) << "only a selected bill row has the ink stripe";
}

// The bill stays selected throughout the first three cases, so they show what overrides the ink
// stripe: an explicit colour does, and so does a tone. The explicit stripe is reset before the
// tone is set, so that the tone is tested by itself. A selected nav row gets neither stripe nor
// background.
TEST(KavroListRow, StripeAndBackground) {
  auto bill = rowOf(KavroListRowVariant::bill);
  bill.selected = true;
  Shown selected(bill);
  EXPECT_EQ(selected.row->stripeColor(), selected.colors().ink);
  EXPECT_EQ(selected.row->background(), selected.colors().inkSoft);

  bill.stripe = QColor(Qt::magenta);
  Shown explicitStripe(bill);
  EXPECT_EQ(explicitStripe.row->stripeColor(), QColor(Qt::magenta));

  bill.stripe.reset();
  bill.tone = KavroTone::warning;
  Shown toned(bill);
  EXPECT_EQ(toned.row->stripeColor(), toned.colors().warning);

  auto nav = rowOf(KavroListRowVariant::nav);
  nav.selected = true;
  Shown navSelected(nav);
  EXPECT_FALSE(navSelected.row->stripeColor());
  EXPECT_FALSE(navSelected.row->background());
}

// The counters are captured by reference and shared by the rows below, so their values run on from
// one step to the next. Hiding the chevron doesn't disable the tap, which also gives exactly one
// selection haptic.
TEST(KavroListRow, TapsChevronAndInlineAction) {
  ScopedFakeClock clock;
  test::HapticRecorder haptics;
  int taps = 0;
  int actions = 0;
  auto d = rowOf(KavroListRowVariant::nav);
  d.onTap = [&] { ++taps; };
  d.showChevron = false;
  Shown noChevron(d);
  EXPECT_FALSE(noChevron.row->showsChevron());
  test::tap(noChevron.row, clock);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(haptics.events, std::vector<std::string>{"selection"});

  // Row and button both have a handler now. A tap on the button must raise actions and leave taps
  // at 1, so the press may not travel on to the row.
  d.showChevron = true;
  d.actionLabel = QStringLiteral("Undo");
  d.onAction = [&] { ++actions; };
  Shown withAction(d);
  EXPECT_TRUE(withAction.row->showsChevron());
  ASSERT_NE(withAction.row->actionButton(), nullptr);
  test::tap(withAction.row->actionButton(), clock);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(taps, 1) << "the inline action takes its own tap";

  // The label alone still produces a button; without a handler it is there but not interactive.
  d.onAction = nullptr;
  Shown disabledAction(d);
  EXPECT_FALSE(disabledAction.row->actionButton()->isInteractive());

  // Without onTap there is no chevron, although nothing here asks for it to be hidden.
  auto inert = rowOf(KavroListRowVariant::nav);
  Shown noTap(inert);
  EXPECT_FALSE(noTap.row->showsChevron());
  test::tap(noTap.row, clock);
  EXPECT_EQ(taps, 1);
}

// Covers which setting wins for the colours of a line, and the least height of an ordinary and of
// an emphasised one.
TEST(KavroSummaryLine, ColoursStrikeAndHeights) {
  ThemedPage page(kLight);
  const KavroColors& c = KavroColors::of(&page);
  // Tone and muted are set together: muted wins, for the value as well as the label.
  auto* mutedStruck = new KavroSummaryLine({.label = QStringLiteral("Discount"), .amount = 300, .currency = QStringLiteral("EGP"),
                                            .tone = KavroTone::danger, .muted = true, .struck = true},
                                           &page);
  EXPECT_EQ(mutedStruck->valueColor(), c.textMuted);
  EXPECT_EQ(mutedStruck->labelColor(), c.textMuted);
  // A tone colours the value only, while the label keeps its secondary colour. The plus sign comes
  // from isSigned.
  auto* toned = new KavroSummaryLine({.label = QStringLiteral("Change"), .amount = 300, .currency = QStringLiteral("EGP"),
                                      .isSigned = true, .tone = KavroTone::success},
                                     &page);
  EXPECT_EQ(toned->valueColor(), c.success);
  EXPECT_EQ(toned->labelColor(), c.textSecondary);
  EXPECT_TRUE(toned->valueText().contains(QLatin1Char('+')));
  // Built without an amount and then given new data, so the checks also prove that setData updates
  // height, style and colour on an existing line.
  auto* total = new KavroSummaryLine({.label = QStringLiteral("Total")}, &page);
  total->setData({.label = QStringLiteral("Total"), .amount = 123456, .currency = QStringLiteral("EGP"), .emphasis = true});
  EXPECT_GE(total->sizeHint().height(), 48);
  // Compares addresses, so valueStyle() has to return a reference to the shared style and not to a
  // copy.
  EXPECT_EQ(&total->valueStyle(), &KavroType::moneyMd());
  EXPECT_EQ(total->labelColor(), c.text);
  auto* plain = new KavroSummaryLine({.label = QStringLiteral("Items")}, &page);
  EXPECT_GE(plain->sizeHint().height(), 36);
  EXPECT_EQ(plain->minimumSizeHint().width(), 0) << "no amount and no value: an empty end side";
}

// The literals are UTF-8, so both go through fromUtf8; Arabic text would be garbled if read as
// Latin-1.
QString say(bool ar, const char* en, const char* arabic) {
  return ar ? QString::fromUtf8(arabic) : QString::fromUtf8(en);
}

// Renders rows and summary lines together in all four looks and then checks that the captions are
// readable. The data aims at a mix of marks, end values and states, with Arabic captions in the
// right-to-left looks.
TEST(ListRowGallery, RowsAndSummaryLines) {
  for (const Look& look : kLooks) {
    // A new clock and page for each look, so no animation or theme carries over.
    ScopedFakeClock clock;
    ThemedPage page(look);
    // Only the width counts at this point; the height is set from the size hint once the content
    // is in.
    page.resize(420, 0);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    const bool ar = look.rtl;
    auto* card = new KavroCard();
    card->setFlush(true);
    // The rows are made without a parent and handed to the card.
    auto add = [&](KavroListRowData d) { card->addChild(new KavroListRow(std::move(d))); };
    auto nav = rowOf(KavroListRowVariant::nav, say(ar, "Downtown branch", "فرع وسط البلد"));
    nav.glyph = KavroGlyph::tag;
    nav.value = say(ar, "Cairo", "القاهرة");
    nav.onTap = [] {};
    add(nav);
    auto in = rowOf(KavroListRowVariant::ledger, say(ar, "Cash in", "إيداع نقدي"));
    in.subtitle = say(ar, "Float top-up · 09:14", "تعبئة الرصيد · 09:14");
    in.amount = 25000;
    in.currency = QStringLiteral("EGP");
    add(in);
    auto out = rowOf(KavroListRowVariant::ledger, say(ar, "Paid out to supplier", "دفع للمورد"));
    out.amount = -500;
    out.currency = QStringLiteral("EGP");
    add(out);
    auto bill = rowOf(KavroListRowVariant::bill, say(ar, "Table 12", "طاولة 12"));
    bill.subtitle = say(ar, "4 items · Sara", "4 أصناف · سارة");
    bill.amount = 184050;
    bill.currency = QStringLiteral("EGP");
    bill.status = KavroStatus{say(ar, "Open", "مفتوح"), KavroTone::warning, std::nullopt};
    // Selected without a tone or stripe of its own, so this row shows the ink stripe.
    bill.selected = true;
    bill.onTap = [] {};
    add(bill);
    auto toned = rowOf(KavroListRowVariant::bill, say(ar, "Takeaway #88", "سفري #88"));
    // The end side takes a ready text here instead of an amount, next to a tone stripe and an
    // inline action.
    toned.value = QStringLiteral("#88");
    toned.tone = KavroTone::success;
    toned.actionLabel = say(ar, "Reprint", "إعادة طباعة");
    toned.onAction = [] {};
    add(toned);
    auto pickOn = rowOf(KavroListRowVariant::pick, say(ar, "Dine in", "تناول في المطعم"));
    pickOn.glyph = KavroGlyph::grid;
    pickOn.selected = true;
    pickOn.onTap = [] {};
    add(pickOn);
    // Too long for one line at this width; the check at the end expects it whole on two lines
    // rather than cut.
    auto pickOff = rowOf(KavroListRowVariant::pick, say(ar, "Delivery with a very long caption that is cut",
                                                         "توصيل مع وصف طويل جداً يتم قصه في النهاية"));
    pickOff.glyph = KavroGlyph::bag;
    pickOff.onTap = [] {};
    add(pickOff);
    column->addWidget(card);

    auto* totals = new KavroCard();
    totals->setSpacing(0);
    const QString egp = QStringLiteral("EGP");
    totals->addChild(new KavroSummaryLine({.label = say(ar, "Subtotal", "المجموع الفرعي"), .amount = 160000, .currency = egp}));
    totals->addChild(new KavroSummaryLine(
        {.label = say(ar, "Discount", "خصم"), .amount = -16000, .currency = egp, .isSigned = true, .tone = KavroTone::success}));
    totals->addChild(new KavroSummaryLine({.label = say(ar, "Service (was)", "الخدمة (سابقاً)"), .amount = 2400, .currency = egp,
                                           .muted = true, .struck = true}));
    // A line with a text value and no amount.
    totals->addChild(new KavroSummaryLine({.label = say(ar, "Table", "الطاولة"), .value = QStringLiteral("T-12")}));
    totals->addChild(new KavroSummaryLine({.label = say(ar, "Total", "الإجمالي"), .amount = 184050, .currency = egp, .emphasis = true}));
    column->addWidget(totals);
    column->addStretch();
    // Has to follow the last addWidget, because the size hint depends on the whole content.
    page.resize(420, page.sizeHint().height());
    page.show();
    // Lets about one frame pass before the page is rendered.
    clock.advance(Millis{16});
    // The look's name becomes part of the picture's name, as in list_rows_dark_rtl, so the four
    // renders stay apart.
    const test::Shown shown =
        test::Shown::render(&page, QStringLiteral("list_rows_%1").arg(QLatin1StringView(look.name)));
    // Every row and line reads whole, the long caption on a second line of its row.
    EXPECT_TRUE(shown.whole({say(ar, "Downtown branch", "فرع وسط البلد"), say(ar, "Cash in", "إيداع نقدي"),
                             say(ar, "Paid out to supplier", "دفع للمورد"), say(ar, "Table 12", "طاولة 12"),
                             say(ar, "Open", "مفتوح"), say(ar, "Reprint", "إعادة طباعة"),
                             say(ar, "Dine in", "تناول في المطعم"), say(ar, "Subtotal", "المجموع الفرعي"),
                             say(ar, "Total", "الإجمالي"),
                             say(ar, "Delivery with a very long caption that is cut",
                                 "توصيل مع وصف طويل جداً يتم قصه في النهاية")}))
        << look.name;
  }
}

}  // namespace
}  // namespace kavro
