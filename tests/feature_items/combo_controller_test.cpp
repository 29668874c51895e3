// The combo sheet's flows without a widget: the controller over the hub on simcore's demo combos, its
// nudge, item sheet and close answered by a script. Taps a slot has no room for, a customise-on-pick
// whose answer lands on its own pick only, and a save that closes once or stays open when refused.
#include <gtest/gtest.h>

#include <optional>

#include "feature_items/combo_controller.h"
#include "feature_items/combo_lookup.h"
#include "order_hub/simcore_hub.h"
#include "simcore/runtime.h"
#include "simcore/test_control.h"
#include "state/widget_ref.h"

namespace kavro {
namespace {

using test::answered;

constexpr qint32 kCartAddCombo = 32;

ComboPickInput pick(const QString& slotId, const char* itemId, qint64 qty = 1) {
  return ComboPickInput({.slotId = slotId, .itemId = QString::fromLatin1(itemId), .qty = qty});
}

class ComboFlows : public test::ControllerFixture {
 protected:
  void dropController() override { controller.reset(); }
  ComboDetail detail(const char* comboId) { return test::comboDetailOf(*core, comboId); }
  static QString slotId(const ComboDetail& d, const char* name) { return test::comboSlotId(d, name); }
  // A controller whose nudge, item sheet and close answer from the script below and say so in `seen`.
  ComboController& make(const ComboDetail& d, QList<ComboPickInput> picks) {
    ComboViews v;
    v.refuse = [this] { seen << QStringLiteral("nudge"); };
    v.customise = [this](ItemSheetArgs args) {
      seen << QStringLiteral("customise ") + args.item.id();
      if (whileCustomising) whileCustomising();
      std::optional<ComboPickInput> result;
      if (customised) result = args.pick->withAddons(*customised);
      return answered(result);
    };
    v.close = [this] { seen << QStringLiteral("close"); };
    controller.emplace(*ref, d, ComboDraft({.comboId = d.id(), .qty = 1, .picks = std::move(picks)}),
                       CartPlace::counter(), std::move(v), [this] { ++changes; });
    controller->start();
    pump();
    return *controller;
  }
  QStringList picked(const QString& slot) const {
    QStringList out;
    for (const ComboPickInput& p : controller->picks())
      if (p.slotId() == slot) out << p.itemId() + QLatin1Char('x') + QString::number(p.qty());
    return out;
  }
  quint64 serialOf(const char* itemId) const {
    for (const ComboPick& p : controller->pickList())
      if (p.input.itemId() == QLatin1String(itemId)) return p.serial;
    return 0;
  }
  qint64 boxesInCart() {
    const QList<CartLineView> lines = container->read(cartProvider(CartPlace::counter())).lines;
    return std::count_if(lines.begin(), lines.end(),
                         [](const CartLineView& l) { return l.itemId() == QLatin1String("it-pastry-box"); });
  }

  std::optional<ComboController> controller;
  int changes = 0;
  QStringList seen;
  std::optional<QList<AddonSelection>> customised;
  std::function<void()> whileCustomising;
};

// What a slot with no room does: the view nudges, the picks and the quote stay as they were.
struct RefusedRow {
  const char* name;
  bool more;  // else a tap on a choice not yet picked
};

class ComboRefused : public ComboFlows, public ::testing::WithParamInterface<RefusedRow> {};

TEST_P(ComboRefused, OnlyNudges) {
  const ComboDetail box = detail("it-pastry-box");
  const QString pastries = slotId(box, "Pastries");
  make(box, {pick(pastries, "it-croissant", 2), pick(pastries, "it-date-muffin"), pick(slotId(box, "Coffee"), "it-americano")});
  const int asked = controller->quoteRequests();
  const int changed = changes;
  if (GetParam().more)
    controller->more(serialOf("it-croissant"));
  else
    controller->tapChoice(pastries, QStringLiteral("it-brownie"));
  pump();
  EXPECT_EQ(seen, QStringList{QStringLiteral("nudge")});
  EXPECT_EQ(picked(pastries), (QStringList{"it-croissantx2", "it-date-muffinx1"}));
  EXPECT_EQ(controller->quoteRequests(), asked);
  EXPECT_EQ(changes, changed);
}

INSTANTIATE_TEST_SUITE_P(Cases, ComboRefused,
                         ::testing::Values(RefusedRow{"ANewChoiceInAFullSlot", false}, RefusedRow{"MoreOfAPickInAFullSlot", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComboFlows, CustomiseOnPickAsksTheViewAndItsAnswerLandsOnThatPick) {
  const ComboDetail box = detail("it-pastry-box");
  const QString coffee = slotId(box, "Coffee");
  make(box, {pick(slotId(box, "Pastries"), "it-croissant", 3), pick(coffee, "it-americano")});
  const QList<AddonSelection> oat{AddonSelection(QStringLiteral("ad-milk-oat"), 1)};

  customised = oat;
  controller->tapChoice(coffee, QStringLiteral("it-latte"));
  pump();
  EXPECT_EQ(seen, QStringList{QStringLiteral("customise it-latte")});
  EXPECT_EQ(picked(coffee), (QStringList{"it-lattex1"}));
  EXPECT_EQ(QList<AddonSelection>(controller->picks().last().addons()), oat);
  EXPECT_EQ(controller->addonNames(QStringLiteral("it-latte")).isEmpty(), false) << "the names come with the sheet";
  EXPECT_TRUE(controller->quoteFresh()) << "the customised pick is priced again";

  // Dismissed: the plain pick stays.
  customised.reset();
  controller->tapChoice(coffee, QStringLiteral("it-americano"));
  controller->tapChoice(coffee, QStringLiteral("it-latte"));
  pump();
  EXPECT_EQ(picked(coffee), (QStringList{"it-lattex1"}));
  EXPECT_TRUE(controller->picks().last().addons().isEmpty());

  // The pick swapped for another while its sheet was open: the answer has no pick to land on.
  customised = oat;
  whileCustomising = [&] { controller->tapChoice(coffee, QStringLiteral("it-americano")); };
  controller->tapChoice(coffee, QStringLiteral("it-americano"));
  controller->tapChoice(coffee, QStringLiteral("it-latte"));
  pump();
  EXPECT_EQ(picked(coffee), (QStringList{"it-americanox1"}));
  EXPECT_TRUE(controller->picks().last().addons().isEmpty());
}

TEST_F(ComboFlows, ASaveRunsOnceAndClosesTheSheet) {
  const ComboDetail box = detail("it-pastry-box");
  make(box, {pick(slotId(box, "Pastries"), "it-croissant", 3), pick(slotId(box, "Coffee"), "it-americano")});
  ASSERT_TRUE(controller->actionEnabled());
  controller->save(QStringLiteral("  "));
  controller->save(QStringLiteral("  "));
  EXPECT_TRUE(controller->saving());
  EXPECT_FALSE(controller->actionEnabled());
  pump();
  EXPECT_EQ(boxesInCart(), 1);
  EXPECT_EQ(seen, QStringList{QStringLiteral("close")});
}

TEST_F(ComboFlows, ARefusedSaveKeepsTheSheetOpenAndTheButtonOn) {
  const ComboDetail box = detail("it-pastry-box");
  make(box, {pick(slotId(box, "Pastries"), "it-croissant", 3), pick(slotId(box, "Coffee"), "it-americano")});
  simcore::TestControl::failWith(kCartAddCombo, simcore::CoreError::offline(QStringLiteral("no route")));
  controller->save(QString());
  pump();
  EXPECT_TRUE(seen.isEmpty()) << seen.join(u',').toStdString();
  EXPECT_FALSE(controller->saving());
  EXPECT_TRUE(controller->actionEnabled());
  EXPECT_EQ(boxesInCart(), 0);
}

}  // namespace
}  // namespace kavro
