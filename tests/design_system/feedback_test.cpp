// Banners, status pieces, cards, rows, the money bar and the section header: their states, colours,
// taps and pulses.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include "design_system/banners.h"
#include "design_system/cards.h"
#include "design_system/format.h"
#include "design_system/money.h"
#include "design_system/spinner.h"
#include "design_system/status.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/design_support.h"
#include "toolkit/media.h"

namespace kavro {
namespace {

using test::HapticRecorder;
using test::kLooks;
using test::tap;
using test::ThemedPage;

// Checks the feedback pieces by driving them as a user would and reading back their state,
// colours, sizes and painted pixels. Tests that need time or touch set up a fake clock and a
// haptic recorder before the themed page, then advance the clock by hand, so animations and pulses
// come out the same on each run. Expected colours are taken from the page's own palette, which
// ties each check to the theme in use. Where the order of pulse and action matters, the action
// writes to a list that is compared afterwards.
QImage paintOf(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // Leaving out the window background flag keeps pixels transparent where the widget paints
  // nothing, so a colour found in the picture was painted by the widget or its children. The
  // picture has one pixel per widget unit, so widget coordinates can be used to read it.
  widget.render(&image, {}, {}, QWidget::DrawChildren);
  return image;
}

QColor withAlpha(QColor c, qreal alpha) {
  c.setAlphaF(alpha);
  return c;
}

// The colours are held as pointers to members and not as values, so one row serves every theme:
// the test applies them to the palette of the page it has just built.
struct ToneCase {
  const char* name;
  ChipTone tone;
  QColor KavroColors::*foreground;
  QColor KavroColors::*fill;
};

class BannerTones : public ::testing::TestWithParam<ToneCase> {};

TEST_P(BannerTones, TakeTheirPairAndAQuarterBorder) {
  const ToneCase& c = GetParam();
  for (const auto& look : {kLooks[0], kLooks[2]}) {
    ThemedPage page(look);
    const KavroColors& colors = KavroColors::of(&page);
    NoticeBanner banner(QStringLiteral("Heads up"), c.tone, &page);
    EXPECT_EQ(banner.colors().foreground, colors.*c.foreground);
    EXPECT_EQ(banner.colors().fill, colors.*c.fill);
    EXPECT_EQ(banner.borderColor(), withAlpha(colors.*c.foreground, 0.25));
    banner.resize(300, banner.heightForWidth(300));
    EXPECT_EQ(paintOf(banner).pixelColor(150, 3), colors.*c.fill) << "inside the border, away from the text";
  }
}

// The last argument names each case after its row, so a failure reads as "danger" and not as an
// index. Names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Banner, BannerTones,
    ::testing::Values(ToneCase{"danger", ChipTone::danger, &KavroColors::danger, &KavroColors::dangerSoft},
                      ToneCase{"neutral", ChipTone::neutral, &KavroColors::textSecondary, &KavroColors::surfaceSunken},
                      ToneCase{"info", ChipTone::info, &KavroColors::slate, &KavroColors::slateSoft}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoticeBanner, InertWithoutAnActionAButtonWithOne) {
  ScopedFakeClock clock;
  HapticRecorder haptics;
  ThemedPage page(kLooks[0]);
  NoticeBanner banner(QStringLiteral("Printer offline"), ChipTone::warning, &page);
  banner.resize(300, banner.heightForWidth(300));
  page.show();
  tap(&banner, clock);
  EXPECT_TRUE(haptics.events.empty());
  EXPECT_EQ(banner.scale(), 1.0);
  QAccessibleInterface* inert = QAccessible::queryAccessibleInterface(&banner);
  ASSERT_NE(inert, nullptr);
  EXPECT_NE(inert->role(), QAccessible::Button);

  std::vector<std::string> order;
  NoticeBanner tappable(QStringLiteral("Retry printing"), ChipTone::danger, &page);
  tappable.setAction([&] { order.push_back("tap"); });
  tappable.setTrailing(BannerActionPill{QStringLiteral("Retry")});
  tappable.resize(300, tappable.heightForWidth(300));
  tappable.show();
  // Press and release are sent separately instead of through tap, so that the pulse at touch-down
  // and the pressed scale can be read while the button is held.
  QTest::mousePress(&tappable, Qt::LeftButton, {}, QPoint(150, 10));
  EXPECT_EQ(haptics.events, std::vector<std::string>{"selection"});
  clock.advance(Millis{300});
  // After 300 ms held the shrink has run its course; anything from 0.965 to 0.975 passes.
  EXPECT_NEAR(tappable.scale(), 0.97, 0.005);
  HapticRecorder atRelease;
  // From here pulses go to the same list as the action, which makes their relative order visible.
  // The swap comes after the press, so the selection pulse already checked stays out of the list.
  KavroHaptics::Device forward = KavroHaptics::setDevice([&](HapticPulse p) {
    order.push_back(p == HapticPulse::impact ? "impact" : "other");
  });
  QTest::mouseRelease(&tappable, Qt::LeftButton, {}, QPoint(150, 10));
  // Puts back the device that setDevice returned, since the temporary one refers to the local list
  // and must not outlive it.
  KavroHaptics::setDevice(forward);
  EXPECT_EQ(order, (std::vector<std::string>{"impact", "tap"}));
  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(&tappable);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->role(), QAccessible::Button);
}

TEST(NoticeBanner, WrapsLongTextAndGrowsForIt) {
  ThemedPage page(kLooks[0]);
  NoticeBanner banner(QStringLiteral("One line"), ChipTone::info, &page);
  banner.setIcon(QStringLiteral("printer"));
  const int oneLine = banner.heightForWidth(320);
  banner.setText(QStringLiteral("A much longer message that cannot possibly fit on one line of a banner this narrow"));
  // Both heights are taken at width 320, so only the text differs, and the growth has to exceed 10
  // to count as more than rounding.
  EXPECT_GT(banner.heightForWidth(320), oneLine + 10);
  FreshnessBanner fresh(QStringLiteral("Figures may be stale"), &page);
  EXPECT_EQ(fresh.tone(), ChipTone::warning);
  EXPECT_FALSE(fresh.isTappable());
}

TEST(StatusChip, ShowsTheDotWithoutAnIconAndCutsALongLabelBeforeTheDot) {
  ScopedFakeClock clock;
  ThemedPage page(kLooks[0]);
  StatusChip chip(QStringLiteral("Waiting for the kitchen to confirm the order"), ChipTone::warning, &page);
  EXPECT_TRUE(chip.showsDot());
  // 110 is far too narrow for the label, which forces the cut while the dot keeps its place.
  chip.resize(110, chip.sizeHint().height());
  page.show();
  const QImage image = paintOf(chip);
  clock.advance(Clock::kFrameInterval);
  EXPECT_TRUE(chip.labelPiece().isCut());
  // The dot is painted whole at the start: its centre is the tone's foreground.
  const QColor fg = toneColors(ChipTone::warning, KavroColors::of(&page)).foreground;
  // The dot's centre lies 3 past its start at 10, so the pixel read is at x 13, halfway down the
  // chip.
  EXPECT_EQ(image.pixelColor(10 + 3, chip.height() / 2), fg);
  chip.setIcon(QStringLiteral("checkmark"));
  EXPECT_FALSE(chip.showsDot());
  // A name that matches no icon counts as having none, so the dot comes back instead of leaving an
  // empty space.
  chip.setIcon(QStringLiteral("no.such.icon"));
  EXPECT_TRUE(chip.showsDot());
}

TEST(KavroStatus, ResolvesItsGlyphFromItsToneUnlessItHasOne) {
  const std::pair<KavroTone, KavroGlyph> table[] = {{KavroTone::neutral, KavroGlyph::hollow},
                                                    {KavroTone::accent, KavroGlyph::half},
                                                    {KavroTone::success, KavroGlyph::checkCircle},
                                                    {KavroTone::warning, KavroGlyph::alertTriangle},
                                                    {KavroTone::danger, KavroGlyph::xCircle}};
  for (const auto& [tone, glyph] : table) {
    EXPECT_EQ((KavroStatus{QStringLiteral("x"), tone, std::nullopt}.resolvedGlyph()), glyph);
    // Bookmark is no tone's own glyph in the table, so getting it back proves that the explicit
    // choice won.
    EXPECT_EQ((KavroStatus{QStringLiteral("x"), tone, KavroGlyph::bookmark}.resolvedGlyph()), KavroGlyph::bookmark);
  }
  // Both resolve to the same triangle, yet they differ: equality looks at the glyph as given, not
  // at the resolved one.
  EXPECT_NE((KavroStatus{QStringLiteral("a"), KavroTone::warning, std::nullopt}),
            (KavroStatus{QStringLiteral("a"), KavroTone::warning, KavroGlyph::alertTriangle}));
  ThemedPage page(kLooks[0]);
  KavroStatusPill pill({QStringLiteral("Late"), KavroTone::warning, std::nullopt}, &page);
  EXPECT_EQ(pill.height(), 26);
  EXPECT_EQ(pill.accessibleName(), QStringLiteral("Late"));
}

TEST(KavroStatCard, ShrinksALongValueInsteadOfCuttingIt) {
  ThemedPage page(kLooks[0]);
  KavroStatCard card(QStringLiteral("Cash"), &page);
  card.setValue(QStringLiteral("12"));
  // Sets an amount on top of the plain value "12" to show which of the two is displayed.
  card.setAmount(98765432109876, QStringLiteral("EGP"));
  EXPECT_EQ(card.shownValue(), KavroFormat::money(98765432109876, u"EGP", u"en")) << "the amount wins";
  card.resize(500, card.sizeHint().height());
  EXPECT_EQ(card.valueScale(), 1.0);
  card.resize(160, card.sizeHint().height());
  EXPECT_LT(card.valueScale(), 1.0);
  // The lower bound catches a value that has shrunk to practically nothing, which the check above
  // would let through.
  EXPECT_GT(card.valueScale(), 0.1);
  // The regular height is kept before switching, because the size hint changes with the compact
  // form.
  const int regular = card.sizeHint().height();
  card.setCompact(true);
  EXPECT_LT(card.sizeHint().height(), regular);
  EXPECT_EQ(card.valueStyle().size, KavroType::moneyMd().size);
}

TEST(KavroSpinner, StrokeFollowsTheSize) {
  // The stroke steps up at size 20 and is not proportional: 19.9 still gives 2.0, while 20 and 32
  // both give 2.5.
  EXPECT_EQ(KavroSpinner(20).stroke(), 2.5);
  EXPECT_EQ(KavroSpinner(19.9).stroke(), 2.0);
  EXPECT_EQ(KavroSpinner(32).stroke(), 2.5);
}

TEST(KavroSpinner, TurnsOnlyWhileShown) {
  ScopedFakeClock clock;
  ThemedPage page(kLooks[0]);
  auto* spinner = new KavroSpinner(20, std::nullopt, &page);
  page.show();
  clock.advance(Millis{250});
  // A full turn takes one second, so 250 ms gives a quarter turn.
  EXPECT_NEAR(spinner->turn(), 0.25, 0.02);
  page.hide();
  // One more frame lets a callback scheduled before the hide run out; after that the spinner must
  // not have asked for another.
  clock.advance(Clock::kFrameInterval);
  EXPECT_FALSE(clock.frameScheduled());
}

TEST(KavroCard, SpacesChildrenOrRunsThemFlushToTheEdge) {
  ThemedPage page(kLooks[0]);
  auto* a = new QWidget;
  auto* b = new QWidget;
  a->setFixedHeight(30);
  b->setFixedHeight(30);
  KavroCard card({a, b}, 12, &page);
  card.resize(300, card.sizeHint().height());
  page.show();
  QApplication::processEvents();
  // The default padding is 20 on each side, so a card 300 wide leaves 300 - 20 - 20 = 260 for the
  // child.
  EXPECT_EQ(a->geometry(), QRect(20, 20, 260, 30));
  // QRect::bottom is the last row inside the rectangle, hence the extra 1: a ends at row 49 and b
  // starts at 62, and 62 - 49 - 1 = 12.
  EXPECT_EQ(b->y() - a->geometry().bottom() - 1, 12);
  EXPECT_TRUE(card.mask().isEmpty());

  card.setFlush(true);
  card.resize(300, card.sizeHint().height());
  QApplication::processEvents();
  EXPECT_EQ(a->geometry(), QRect(0, 0, 300, 30));
  // Flush drops the gap as well as the padding: b starts right where a's 30 rows end, although the
  // card was made with a spacing of 12.
  EXPECT_EQ(b->y(), 30);
  EXPECT_TRUE(card.clipsContent());
  EXPECT_FALSE(card.mask().contains(QPoint(0, 0))) << "clipped to the rounded corner";
  EXPECT_TRUE(card.mask().contains(QPoint(150, 30)));

  card.setFlush(false);
  // With zero padding the child touches the edge just as in the flush form, but nothing is
  // clipped: clipping follows the flush setting and not the padding.
  card.setPadding(KavroInsets{});
  QApplication::processEvents();
  EXPECT_EQ(a->x(), 0);
  EXPECT_FALSE(card.clipsContent());
  EXPECT_TRUE(elevationShadows(&card).isEmpty());
}

TEST(KavroRow, ShowsTheChevronForAnActionUnlessToldAndTapsWithTheSelectionPulse) {
  ScopedFakeClock clock;
  HapticRecorder haptics;
  ThemedPage page(kLooks[0]);
  KavroRow row(QStringLiteral("Printer"), &page);
  row.resize(360, row.sizeHint().height());
  page.show();
  EXPECT_FALSE(row.showsChevron());
  EXPECT_EQ(row.height(), 64);
  row.setChevron(true);
  EXPECT_TRUE(row.showsChevron());
  tap(&row, clock);
  EXPECT_TRUE(haptics.events.empty()) << "without an action a row has no gesture";

  std::vector<std::string> order;
  // An empty value hands the decision back to the row, which shows the chevron once it has an
  // action; true or false overrides that either way.
  row.setChevron(std::nullopt);
  // Reading the last pulse inside the action proves that the pulse came first. The list would be
  // empty here if no pulse had been sent before the action.
  row.setAction([&] { order.push_back("tap:" + haptics.events.back()); });
  EXPECT_TRUE(row.showsChevron());
  row.setChevron(false);
  EXPECT_FALSE(row.showsChevron());
  // Hiding the chevron changes only the look: the row still pulses and runs its action.
  tap(&row, clock);
  EXPECT_EQ(order, std::vector<std::string>{"tap:selection"});
  EXPECT_EQ(haptics.events, std::vector<std::string>{"selection"});
  row.setCompact(true);
  EXPECT_EQ(row.sizeHint().height(), 56);
  EXPECT_EQ(row.valueStyle().font, KavroType::money().font);
}

TEST(KavroMoneyBar, ShowsTheAmountANoteOrASpinnerByState) {
  ScopedFakeClock clock;
  HapticRecorder haptics;
  ThemedPage page(kLooks[0]);
  const KavroColors& c = KavroColors::of(&page);
  std::vector<std::string> order;
  KavroMoneyBar bar(QStringLiteral("Charge"), 12550, QStringLiteral("EGP"),
                    [&] { order.push_back("tap after " + haptics.events.back()); }, &page);
  bar.resize(360, bar.height());
  page.show();
  EXPECT_EQ(bar.height(), 64);
  EXPECT_EQ(bar.colors(), (KavroButtonColors{c.ink, c.onInk}));
  tap(&bar, clock);
  EXPECT_EQ(order, std::vector<std::string>{"tap after impact"});

  bar.setBarEnabled(false);
  EXPECT_EQ(bar.colors(), (KavroButtonColors{c.surfaceSunken, c.textMuted}));
  EXPECT_FALSE(bar.showsNote()) << "a disabled bar without a note shows the amount";
  bar.setNote(QStringLiteral("Open the till first"));
  EXPECT_TRUE(bar.showsNote());
  tap(&bar, clock);
  // Still the one entry from the first tap: a disabled bar swallows the tap.
  EXPECT_EQ(order.size(), 1u);
  EXPECT_EQ(bar.opacity(), 1.0) << "disabled keeps full opacity";

  bar.setBarEnabled(true);
  bar.setBusy(true);
  EXPECT_EQ(bar.opacity(), 0.4);
  // The note is still set at this point, but it belongs to the disabled state and stays hidden
  // while the bar is busy.
  EXPECT_FALSE(bar.showsNote());
  tap(&bar, clock);
  EXPECT_EQ(order.size(), 1u);
  bar.setBusy(false);

  // A new amount is animated in, and the transition has to be over 240 ms later.
  bar.setAmount(99900, QStringLiteral("EGP"));
  EXPECT_TRUE(bar.amountTransition().isRunning());
  clock.advance(Millis{240});
  EXPECT_FALSE(bar.amountTransition().isRunning());
}

TEST(KavroMoneyBar, TheBarFormScalesALargeAmountDownInsteadOfCuttingTheLabel) {
  ThemedPage page(kLooks[0]);
  KavroMoneyBar bar(QStringLiteral("Charge"), 9876543210987, QStringLiteral("SAR"), [] {}, &page);
  bar.setBarSize(KavroButtonSize::bar);
  EXPECT_EQ(bar.height(), 60);
  EXPECT_TRUE(bar.amountTransition().look().split);
  bar.resize(260, bar.height());
  page.show();
  // The amount gives way instead of the label: at 260 wide this 13-digit figure no longer fits at
  // full size.
  EXPECT_LT(bar.amountScale(), 1.0);
  (void)paintOf(bar);
  EXPECT_FALSE(bar.labelPiece().measure(1e6).cut);
  bar.setBarSize(KavroButtonSize::regular);
  EXPECT_FALSE(bar.amountTransition().look().split);
}

TEST(KavroSectionHeader, CapitalisesLatinAndLeavesArabicAlone) {
  ThemedPage page(kLooks[0]);
  KavroSectionHeader header(QStringLiteral("Printer and drawer"), &page);
  EXPECT_EQ(header.shownLabel(), QStringLiteral("PRINTER AND DRAWER"));
  // Arabic script has no capitals, so the label has to come through unchanged.
  header.setLabel(QStringLiteral("الطابعة والدرج"));
  EXPECT_EQ(header.shownLabel(), QStringLiteral("الطابعة والدرج"));
  EXPECT_GE(header.sizeHint().height(), 20);
}

TEST(KavroSectionHeader, ATrailingPartThatGrowsIsPlacedAgain) {
  ThemedPage page(kLooks[0]);
  page.resize(400, 100);
  auto* header = new KavroSectionHeader(QStringLiteral("Bills"), &page);
  header->setGeometry(0, 0, 400, 24);
  auto* trailing = new QWidget();
  auto* row = new QHBoxLayout(trailing);
  row->setContentsMargins(0, 0, 0, 0);
  auto* text = new QLabel();
  row->addWidget(text);
  header->setTrailing(trailing);
  page.show();
  QCoreApplication::sendPostedEvents();
  text->setText(QStringLiteral("4 Subtotal"));
  // A changed size hint travels up through posted layout requests, and handling one can post the
  // next, so the queue is emptied several times before the geometry is read.
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
  EXPECT_GE(trailing->width(), trailing->sizeHint().width());
  // QRect::right is the last column inside, so in a header 400 wide the trailing part has to end
  // at 399.
  EXPECT_EQ(trailing->geometry().right(), header->width() - 1) << "still at the end";
}

}  // namespace
}  // namespace kavro
