// The payment method tiles and the split allocator: the glyph and kind rules, what the methods row
// offers for each kind of target and mode, and the allocator's arrangement, rest buttons and
// remainder, with the typed leg keeping focus and caret while the holder fills another.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "design_system/amount_field.h"
#include "design_system/button.h"
#include "design_system/field.h"
#include "feature_checkout/checkout_core.h"
#include "feature_checkout/checkout_state.h"
#include "feature_checkout/payment_tiles.h"
#include "design_system/looks.h"
#include "design_system/theme.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

// The colour is fixed, while the cash flag and the icon key are set separately. That lets a case
// pair a cash method with a card icon, which the glyph table below needs.
PaymentMethodView method(const char* id, const char* name, bool cash, const char* icon) {
  return PaymentMethodView({.id = MethodId(QString::fromLatin1(id)),
                            .name = QString::fromLatin1(name),
                            .isCash = cash,
                            .icon = QString::fromLatin1(icon),
                            .color = QStringLiteral("#1565C0")});
}

// One case feeds two checks, the glyph and the kind label key. The name becomes the test's suffix,
// so it must be unique in the table and hold only letters, digits or underscores.
struct GlyphCase {
  const char* name;
  const char* icon;
  bool cash;
  KavroGlyph glyph;
  const char* kind;
};
class PaymentWords : public ::testing::TestWithParam<GlyphCase> {};

// The glyph is asked for with the icon key alone, the kind with a whole method, so the cash flag
// can sway only the second answer.
TEST_P(PaymentWords, GlyphAndKindFollowTheIconKeyAndCash) {
  const GlyphCase& c = GetParam();
  EXPECT_EQ(paymentGlyph(QString::fromLatin1(c.icon)), c.glyph);
  EXPECT_EQ(kindLabelKey(method("m", "M", c.cash, c.icon)), QString::fromLatin1(c.kind));
}

// Keys match in any letter case, as "BankNote" and "VISA" show. The last two rows set the flag
// against the icon: a cash method with the "card" icon draws a card but reads as cash, and a
// non-cash method with the "cash" icon draws a banknote but reads as custom. A key outside the
// known ones, such as "voucher", gives the tag glyph and the custom kind.
INSTANTIATE_TEST_SUITE_P(
    Keys, PaymentWords,
    ::testing::Values(
        GlyphCase{"Money", "money", true, KavroGlyph::banknote, "charge.kind_cash"},
        GlyphCase{"Cash", "cash", true, KavroGlyph::banknote, "charge.kind_cash"},
        GlyphCase{"BanknoteAnyCase", "BankNote", true, KavroGlyph::banknote, "charge.kind_cash"},
        GlyphCase{"CreditCard", "credit_card", false, KavroGlyph::card, "charge.kind_card"},
        GlyphCase{"Card", "card", false, KavroGlyph::card, "charge.kind_card"},
        GlyphCase{"Creditcard", "creditcard", false, KavroGlyph::card, "charge.kind_card"},
        GlyphCase{"Visa", "VISA", false, KavroGlyph::card, "charge.kind_card"},
        GlyphCase{"Mastercard", "mastercard", false, KavroGlyph::card, "charge.kind_card"},
        GlyphCase{"Debit", "debit", false, KavroGlyph::card, "charge.kind_card"},
        GlyphCase{"Wallet", "wallet", false, KavroGlyph::wallet, "charge.kind_wallet"},
        GlyphCase{"Ewallet", "ewallet", false, KavroGlyph::wallet, "charge.kind_wallet"},
        GlyphCase{"EWalletUnderscore", "e_wallet", false, KavroGlyph::wallet, "charge.kind_wallet"},
        GlyphCase{"QrCode", "qr_code", false, KavroGlyph::scan, "charge.kind_wallet"},
        GlyphCase{"Qr", "qr", false, KavroGlyph::scan, "charge.kind_wallet"},
        GlyphCase{"Smartphone", "smartphone", false, KavroGlyph::phone, "charge.kind_wallet"},
        GlyphCase{"Phone", "phone", false, KavroGlyph::phone, "charge.kind_wallet"},
        GlyphCase{"Mobile", "mobile", false, KavroGlyph::phone, "charge.kind_wallet"},
        GlyphCase{"Vodafone", "vodafone", false, KavroGlyph::phone, "charge.kind_wallet"},
        GlyphCase{"Instapay", "instapay", false, KavroGlyph::phone, "charge.kind_wallet"},
        GlyphCase{"Delivery", "delivery", false, KavroGlyph::bike, "charge.kind_custom"},
        GlyphCase{"GiftCard", "gift_card", false, KavroGlyph::star, "charge.kind_custom"},
        GlyphCase{"Link", "link", false, KavroGlyph::globe, "charge.kind_custom"},
        GlyphCase{"UnknownKey", "voucher", false, KavroGlyph::tag, "charge.kind_custom"},
        GlyphCase{"EmptyKey", "", false, KavroGlyph::tag, "charge.kind_custom"},
        GlyphCase{"CashMethodWithACardIcon", "card", true, KavroGlyph::card, "charge.kind_cash"},
        GlyphCase{"NonCashMethodWithACashIcon", "cash", false, KavroGlyph::banknote, "charge.kind_custom"}),
    [](const auto& info) { return std::string(info.param.name); });

// The comparison ignores outer spaces and letter case: "  Card " against "card" adds nothing and
// stays hidden, while "Mada" against "Card" is shown.
TEST(KindLabel, ShownOnlyWhenItSaysMoreThanTheName) {
  EXPECT_FALSE(kindLabelShown(QStringLiteral("  Card "), QStringLiteral("card")));
  EXPECT_FALSE(kindLabelShown(QStringLiteral("CASH"), QStringLiteral("Cash")));
  EXPECT_TRUE(kindLabelShown(QStringLiteral("Mada"), QStringLiteral("Card")));
}

// A checkout state with the given methods and target, loaded and priced by hand.
CheckoutState stateWith(ChargeTarget target, QList<PaymentMethodView> methods) {
  // Fields not set here keep their defaults, so split mode, the selected method and the tender are
  // left for the test that needs them.
  CheckoutState s;
  s.target = std::move(target);
  s.paymentMethods = std::move(methods);
  s.currency = QStringLiteral("SAR");
  s.loaded = true;
  // The total is in minor units: 1600 stands for 16.00 SAR. The split tests below divide this same
  // amount between their legs.
  s.summary.totalMinor = 1600;
  return s;
}

// The order matters: tests take tile 0 as cash and tile 1 as card.
const QList<PaymentMethodView> kTwo{test::kCash, test::kCard};
// Answers each key with itself, so these tests depend on neither a locale nor a translation table.
const Translate kKeys = [](const QString& key) { return key; };

// Holds one row for the whole test, so a second update works on the widgets left by the first.
// That is how the tests see tiles kept, dropped and brought back.
class Methods : public ::testing::Test {
 protected:
  // Declared first, so fake time is in place before the widgets are built and is still there while
  // they are destroyed.
  ScopedFakeClock clock;
  QWidget host;
  QStringList picked;
  int toggles = 0;
  // The row gets host as its parent, so Qt deletes it together with host and the fixture must not.
  // Its callbacks write to picked and toggles, which are declared above it and so already exist.
  MethodsRow* row = new MethodsRow([this](const MethodId& id) { picked << id.wire(); }, [this] { ++toggles; }, &host);

  // The host is shown at once because the tests click on its children with the mouse.
  Methods() {
    host.resize(600, 300);
    row->setGeometry(0, 0, 600, 300);
    host.show();
  }
  // Ids come out in tile order, so comparing the lists checks the order and the number of tiles as
  // well as which methods are there.
  QStringList tileIds() {
    QStringList out;
    for (MethodTile* t : row->tiles()) out << t->method().id().wire();
    return out;
  }
};

// The same row moves from a cart to an online order, so this also proves that a switch already on
// show is taken away when the target changes.
TEST_F(Methods, ACartOrBillOffersTilesAndTheSwitchAnOnlineOrderOnlyTiles) {
  row->update(stateWith(kDefaultCartTarget, kTwo), kKeys);
  EXPECT_EQ(tileIds(), (QStringList{"cash", "card"}));
  EXPECT_TRUE(row->splitSwitch());
  row->update(stateWith(OnlineChargeTarget{test::order(std::nullopt)}, kTwo), kKeys);
  EXPECT_EQ(tileIds(), (QStringList{"cash", "card"}));
  EXPECT_FALSE(row->splitSwitch());
}

// One state is flipped into split mode and back. The tile count must drop from two to none and
// return to two, with the switch there during the split so the user can leave it.
TEST_F(Methods, SplitModeLeavesOnlyTheSwitch) {
  CheckoutState s = stateWith(kDefaultCartTarget, kTwo);
  s.splitMode = true;
  row->update(s, kKeys);
  EXPECT_TRUE(row->tiles().isEmpty());
  ASSERT_TRUE(row->splitSwitch());
  s.splitMode = false;
  row->update(s, kKeys);
  EXPECT_EQ(row->tiles().size(), 2) << "switching back shows the tiles again";
}

// Selection comes from the state passed to update, while a tap only reports an id through the
// callback. The test drives both directions on one row.
TEST_F(Methods, TheSelectedTileFollowsTheEffectiveMethodAndATapSelects) {
  CheckoutState s = stateWith(kDefaultCartTarget, kTwo);
  s.selectedMethodId = MethodId(QStringLiteral("card"));
  row->update(s, kKeys);
  const QList<MethodTile*> tiles = row->tiles();
  // Kept as a pointer across the next update, so the test can tell a reused tile from a new one
  // that merely looks the same.
  MethodTile* cardTile = tiles[1];
  EXPECT_FALSE(tiles[0]->isSelected());
  EXPECT_TRUE(cardTile->isSelected());
  // The id "gone" is in neither method of the list, so the card tile has to lose its mark and no
  // other selection is set up in its place.
  s.selectedMethodId = MethodId(QStringLiteral("gone"));  // no longer offered: nothing is effective
  row->update(s, kKeys);
  EXPECT_FALSE(cardTile->isSelected());
  EXPECT_EQ(row->tiles()[1], cardTile) << "tiles are kept, not made again";
  QTest::mouseClick(tiles[0], Qt::LeftButton);
  EXPECT_EQ(picked, QStringList{"cash"});
  // Fake time moves only when told to. Without this step the tile tap and the switch tap would
  // fall at the same instant.
  clock.advance(Millis{300});
  // The switch's split half is found by its object name, so renaming "split.split" in the widget
  // breaks this lookup.
  QTest::mouseClick(row->splitSwitch()->findChild<QWidget*>(QStringLiteral("split.split")), Qt::LeftButton);
  EXPECT_EQ(toggles, 1);
}

TEST_F(Methods, TheKindWordShowsWhenItDiffersFromTheName) {
  // Only the card kind reads "Card"; other keys read "Cash". Both methods below have card icons,
  // so both kinds read "Card": it matches " card " once trimmed and case-folded, and it differs
  // from "Mada".
  const Translate words = [](const QString& key) {
    return key == QLatin1String("charge.kind_card") ? QStringLiteral("Card") : QStringLiteral("Cash");
  };
  row->update(stateWith(kDefaultCartTarget, {method("a", " card ", false, "visa"), method("b", "Mada", false, "debit")}),
              words);
  EXPECT_FALSE(row->tiles()[0]->showsKind());
  EXPECT_TRUE(row->tiles()[1]->showsKind());
}

// Records what the allocator reports without storing it in a state. A test has to pass the new
// amounts back through update itself, as the real holder of the state would.
class Allocator : public ::testing::Test {
 protected:
  ScopedFakeClock clock;
  QWidget host;
  // Each report is kept as a method id and an amount in minor units, in the order received, so
  // last() is the newest edit.
  QList<std::pair<QString, qint64>> amounts;
  QStringList rests;
  SplitAllocator* split = new SplitAllocator([this](const MethodId& id, qint64 a) { amounts.append({id.wire(), a}); },
                                             [this](const MethodId& id) { rests << id.wire(); }, &host);

  // Must run before a test types or measures: it sets the width that decides the row layout and
  // shows the window.
  void place(int width) {
    host.resize(width, 400);
    split->setGeometry(0, 0, width, 400);
    host.show();
    // Keyboard focus goes to a child of the active window, so the host is made active before a
    // test calls setFocus.
    QApplication::setActiveWindow(&host);
    QCoreApplication::sendPostedEvents();
  }
  // rest is passed in and not worked out from the legs, so the caller keeps the two in step: 1000
  // given to cash out of 1600 goes with a rest of 600. The first update of the rest button test
  // departs from this on purpose.
  CheckoutState legs(checkout::SplitAmounts given, qint64 rest) {
    CheckoutState s = stateWith(kDefaultCartTarget, kTwo);
    s.splitMode = true;
    s.splitAmounts = std::move(given);
    s.summary.totalMinor = 1600;
    s.tender = TenderSummaryView({.chargeMinor = 1600,
                                  .cashDueMinor = 1600,
                                  .splitRestMinor = rest,
                                  .labelKey = QStringLiteral("order.total"),
                                  .showsChange = true});
    return s;
  }
  // The row must already exist, so call this only after an update that offered the method; the
  // lookup is followed without a null check.
  QLineEdit* edit(const char* id) { return split->row(MethodId(QString::fromLatin1(id)))->field()->findChild<QLineEdit*>(); }
};

struct WidthCase {
  const char* name;
  int width;
  bool wide;
};
// Allocator already derives from the gtest base class, so the parameter is added through
// WithParamInterface. TestWithParam would bring in that base a second time.
class AllocatorWidth : public Allocator, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(AllocatorWidth, RowsGoSideBySideFrom460) {
  place(GetParam().width);
  split->update(legs({}, 1600), QStringLiteral("left"), QStringLiteral("rest"));
  // Layout requests raised by update are still queued at this point. They are delivered first so
  // the rectangles read below are the final ones.
  QCoreApplication::sendPostedEvents();
  SplitLegRow* row = split->row(MethodId(QStringLiteral("cash")));
  EXPECT_EQ(row->isWide(), GetParam().wide);
  // A geometry is relative to the widget's own parent, so comparing these two rectangles relies on
  // the name and the field sharing one.
  const QRect name = row->findChild<KavroClippedText*>()->geometry();
  const QRect field = row->field()->geometry();
  if (GetParam().wide) {
    // In the wide form the name has a fixed width of 96 and the field starts to the right of it.
    // The narrow form is checked only for one standing above the other.
    EXPECT_EQ(name.width(), 96);
    EXPECT_LT(name.right(), field.left());
  } else {
    EXPECT_LE(name.bottom(), field.top()) << "the name sits above its field";
  }
}

// The two widths sit on either side of the limit, so moving it by a single pixel fails one of
// them.
INSTANTIATE_TEST_SUITE_P(Widths, AllocatorWidth,
                         ::testing::Values(WidthCase{"Narrow459", 459, false}, WidthCase{"Wide460", 460, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Allocator, RestButtonsAndTheBarFollowWhatIsLeft) {
  place(600);
  // No leg yet: the core, sent none, answers as for one payment; the whole total is still left.
  split->update(legs({}, 0), QStringLiteral("left"), QStringLiteral("rest"));
  // The rest is 0 here although nothing is allocated. The allocator must not read that 0 alone as
  // settled, or it would disable the buttons before the first leg is given.
  EXPECT_TRUE(split->row(MethodId(QStringLiteral("cash")))->restButton()->isButtonEnabled());
  EXPECT_FALSE(split->remainderSettled());
  // Cash takes 1000 of 1600 and 600 is left, so the card row can still take the rest.
  split->update(legs({{MethodId("cash"), 1000}}, 600), QStringLiteral("left"), QStringLiteral("rest"));
  EXPECT_TRUE(split->row(MethodId(QStringLiteral("card")))->restButton()->isButtonEnabled());
  EXPECT_FALSE(split->remainderSettled());
  // The button reports only which method should take the rest. The amount is filled in by the next
  // update, which gives card the missing 600.
  QTest::mouseClick(split->row(MethodId(QStringLiteral("card")))->restButton(), Qt::LeftButton);
  EXPECT_EQ(rests, QStringList{"card"});
  // 1000 and 600 make up the full 1600. With nothing left both rest buttons go off, the one on the
  // leg just filled included.
  split->update(legs({{MethodId("cash"), 1000}, {MethodId("card"), 600}}, 0), QStringLiteral("left"), QStringLiteral("rest"));
  EXPECT_FALSE(split->row(MethodId(QStringLiteral("cash")))->restButton()->isButtonEnabled());
  EXPECT_FALSE(split->row(MethodId(QStringLiteral("card")))->restButton()->isButtonEnabled());
  EXPECT_TRUE(split->remainderSettled());
  // The field shows 600 minor units as "6", without decimals, because the amount is whole.
  EXPECT_EQ(split->row(MethodId(QStringLiteral("card")))->field()->text(), QStringLiteral("6"));
}

// Clearing the field must report an amount of 0. If it reported nothing, the holder would keep the
// old 1000 for a leg that looks empty.
TEST_F(Allocator, AnEmptiedLegSendsZero) {
  place(600);
  split->update(legs({{MethodId("cash"), 1000}}, 600), QStringLiteral("left"), QStringLiteral("rest"));
  QLineEdit* cash = edit("cash");
  cash->setFocus();
  cash->selectAll();
  QTest::keyClick(cash, Qt::Key_Backspace);
  // An assertion, not an expectation, because last() on an empty list is invalid.
  ASSERT_FALSE(amounts.isEmpty());
  EXPECT_EQ(amounts.last(), (std::pair<QString, qint64>{"cash", 0}));
}

TEST_F(Allocator, TypingIntoOneLegWhileTheOtherIsFilledKeepsFocusAndCaret) {
  place(600);
  split->update(legs({}, 1600), QStringLiteral("left"), QStringLiteral("rest"));
  QLineEdit* cash = edit("cash");
  cash->setFocus();
  // Typing goes key by key with an update after each one, since a rewrite of the text between two
  // keys would lose the caret. The typed amount runs 100, 1200, 1200, 1250 and the card leg gets
  // 1500, 400, 400, 350.
  for (const char* key : {"1", "2", ".", "5"}) {
    QTest::keyClicks(cash, QString::fromLatin1(key));
    // The holder stores what was typed and fills the other leg; the sheet updates in place.
    const qint64 typed = amounts.last().second;
    split->update(legs({{MethodId("cash"), typed}, {MethodId("card"), 1600 - typed}}, 0), QStringLiteral("left"), QStringLiteral("rest"));
    EXPECT_EQ(QApplication::focusWidget(), cash);
  }
  // The focused field keeps the text as typed, "12.5" and not "12.50". The card field, which
  // nobody is typing in, gets the formatted "3.50" for 1600 - 1250 = 350.
  EXPECT_EQ(cash->text(), QStringLiteral("12.5"));
  // Position 4 is the end of "12.5", so the caret was not moved by any of the updates.
  EXPECT_EQ(cash->cursorPosition(), 4);
  EXPECT_EQ(split->row(MethodId(QStringLiteral("card")))->field()->text(), QStringLiteral("3.50"));
}

// ---- screens -------------------------------------------------------------------------------------

TEST(PaymentScreens, MethodRowsAndAllocator) {
  ScopedFakeClock clock;
  // This core supplies the real translated texts, so the screens are checked with the words of
  // each locale and not with keys.
  test::SimcoreCore sim;
  // A shot takes the first so many of these, so the order decides what it shows. The two-method
  // shots get cash and card, and "house" must stay seventh to be on offer in the shot that selects
  // it.
  const QList<PaymentMethodView> many{
      method("cash", "Cash", true, "cash"),          method("card", "Card", false, "card"),
      method("wallet", "Wallet", false, "wallet"),   method("qr", "QR pay", false, "qr_code"),
      method("voucher", "Gift voucher", false, "gift"), method("bank", "Bank transfer", false, "bank"),
      method("house", "House account", false, "")};
  // name goes into the picture's name and the failure messages, so a failing shot can be told from
  // the others.
  struct Shot {
    const char* name;
    int width;
    int methods;
    std::optional<MethodId> selected;
    bool split;
    checkout::SplitAmounts legs;
  };
  const std::vector<Shot> shots{
      {"methods_two", 640, 2, MethodId(QStringLiteral("card")), false, {}},
      {"methods_three", 640, 3, MethodId(QStringLiteral("wallet")), false, {}},
      {"methods_many", 640, 7, MethodId(QStringLiteral("house")), false, {}},
      {"allocator_wide_remainder", 640, 3, std::nullopt, true, {{MethodId(QStringLiteral("cash")), 500}}},
      {"allocator_narrow_settled", 400, 2, std::nullopt, true,
       {{MethodId(QStringLiteral("cash")), 1000}, {MethodId(QStringLiteral("card")), 600}}},
  };
  for (const test::Look& look : test::kLooks) {
    // The locale is set before any text is asked for. The tr lambda asks the bridge on each call,
    // so it follows this setting.
    sim.bridge().setLocale(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    const Translate tr = [&sim](const QString& key) { return sim.bridge().tr(key); };
    for (const Shot& shot : shots) {
      // A new window for each shot and look keeps widgets and theme from carrying over. The row
      // and the split are its children and go with it at the end of the pass.
      QWidget window;
      KavroThemeManager theme;
      theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
      theme.attach(&window);
      window.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
      window.resize(shot.width, 360);
      auto* column = new QVBoxLayout(&window);
      auto* row = new MethodsRow([](const MethodId&) {}, [] {}, &window);
      auto* split = new SplitAllocator([](const MethodId&, qint64) {}, [](const MethodId&) {}, &window);
      column->addWidget(row);
      column->addWidget(split);
      column->addStretch(1);
      CheckoutState s;
      s.target = ChargeTarget(kDefaultCartTarget);
      s.loaded = true;
      s.currency = QStringLiteral("SAR");
      s.paymentMethods = many.mid(0, shot.methods);
      s.selectedMethodId = shot.selected;
      s.splitMode = shot.split;
      s.splitAmounts = shot.legs;
      // The rest is worked out from the legs: 500 leaves 1100, and 1000 with 600 leaves 0. Without
      // a split the tender's rest is simply 0.
      qint64 allocated = 0;
      for (const auto& leg : shot.legs) allocated += leg.second;
      s.tender = TenderSummaryView({.chargeMinor = 1600,
                                    .cashDueMinor = 1600,
                                    .splitRestMinor = shot.split ? 1600 - allocated : 0,
                                    .labelKey = QStringLiteral("order.total"),
                                    .showsChange = true});
      row->update(s, tr);
      // Both widgets are always in the column, so the split is hidden when the shot does not use
      // it. The methods row is updated in either mode, since it carries the switch.
      split->setVisible(shot.split);
      if (shot.split) split->update(s, tr(QStringLiteral("order.split_remaining")), tr(QStringLiteral("charge.rest_here")));
      window.show();
      // Fake time moves on and queued events are delivered before the picture is taken, so it does
      // not catch the window halfway through a change.
      clock.advance(Millis{400});
      QCoreApplication::sendPostedEvents();
      const test::Shown shown =
          test::Shown::render(&window, QStringLiteral("payment_%1_%2").arg(QLatin1String(shot.name), QLatin1String(look.name)));
      // Each method by its name: a tile in the row, or a leg of the split with what remains.
      for (const PaymentMethodView& m : s.paymentMethods)
        EXPECT_TRUE(shown.whole({m.name()}, (shot.split ? QStringLiteral("split.") : QStringLiteral("method.")) + m.id().wire()))
            << shot.name << " " << look.name;
      // The expected text divides by 100 and appends ".00", so 1100 gives "11.00" and 0 gives
      // "0.00". A new shot must leave a whole amount, or this text will not match.
      if (shot.split) {
        EXPECT_TRUE(shown.whole({tr(QStringLiteral("order.split_remaining")),
                                 QStringLiteral("%1.00").arg((1600 - allocated) / 100)},
                                QStringLiteral("split.remaining")))
            << shot.name << " " << look.name;
      }
    }
  }
}

}  // namespace
}  // namespace kavro
