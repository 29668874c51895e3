// The discount labels, the bill picker and the cart discount sheet: the kinds a user is offered, the
// sheet's start from the stored discount, the decision -> manager -> apply road with its refusals and
// failures, clearing; the same road through simcore with the demo manager's PIN; and the sheets
// rendered for people to look at.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

#include "app_core/app_state_support.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/kavro_error_message.h"
#include "design_system/amount_field.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/field.h"
#include "design_system/format.h"
#include "design_system/looks.h"
#include "design_system/theme.h"
#include "feature_checkout/discount_sheets.h"
#include "feature_checkout/manager_approval.h"
#include "feature_checkout/overlay_host.h"
#include "harness/screens.h"
#include "records/catalog_rules.h"
#include "simcore/test_control.h"
#include "test_support/fake_kavro_bridge.h"
#include "test_support/haptic_recorder.h"
#include "test_support/wire_of.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

using OptText = std::optional<QString>;
using OptMinor = std::optional<qint64>;
using Answer = std::optional<std::optional<bool>>;

// A percentage is held as a fraction: 0.125 is 12.5%, or 1250 basis points. This one has a half
// percent, so labels that round to whole numbers are caught.
const DiscountView kRegular({.id = QStringLiteral("disc-regular"),
                             .name = QStringLiteral("Regular"),
                             .kind = QStringLiteral("percentage"),
                             .value = 0.125,
                             .active = true});
const DiscountView kTen({.id = QStringLiteral("disc-10"),
                         .name = QStringLiteral("Ten"),
                         .kind = QStringLiteral("percentage"),
                         .value = 0.1,
                         .active = true});
// For an amount the value is in minor units, so 500 is 5.00 and not 500.
const DiscountView kFive({.id = QStringLiteral("disc-5"),
                          .name = QStringLiteral("Five off"),
                          .kind = QStringLiteral("amount"),
                          .value = 500,
                          .active = true});

// Builds the discount a cart already has. An empty kind stands for no discount. approvedBy goes
// into auxText, where the sheet looks for the name of the manager who approved it.
CartDiscountView stored(const char* kind, OptText preset = std::nullopt, OptMinor amount = std::nullopt,
                        OptMinor bps = std::nullopt, OptText approvedBy = std::nullopt) {
  return CartDiscountView({.kind = QString::fromLatin1(kind),
                           .presetId = preset,
                           .amountMinor = amount,
                           .percentBps = bps,
                           .auxText = approvedBy});
}

// The approval the scripted core hands out. Tests rebuild it with the same id and compare by
// value, which shows that it travelled unchanged from the manager's sheet to the apply call.
ApprovalView approval(const char* id) {
  return ApprovalView({.auxText = QStringLiteral("discount"),
                       .auxRef = QString::fromLatin1(id),
                       .auxName = QStringLiteral("Layla")});
}

// ---- labels ---------------------------------------------------------------------------------------

struct PctCase {
  // One rate in basis points and the text expected for it, without the percent sign.
  const char* name;
  qint64 bps;
  const char* text;
};
class Pct : public ::testing::TestWithParam<PctCase> {};

// 100 basis points are one percent, and trailing zeros are dropped: 1250 is 12.50 and reads
// "12.5", 1200 reads "12". The zero inside 1205 must stay, giving "12.05", and 5 must come out as
// "0.05", not "0.5".
TEST_P(Pct, KeepsTwoDecimalsAtMost) { EXPECT_EQ(pct(GetParam().bps), QString::fromLatin1(GetParam().text)); }

INSTANTIATE_TEST_SUITE_P(Bps, Pct,
                         ::testing::Values(PctCase{"Whole", 1200, "12"}, PctCase{"Tenths", 1250, "12.5"},
                                           PctCase{"Hundredths", 1205, "12.05"}, PctCase{"BelowOne", 5, "0.05"},
                                           PctCase{"ATenth", 10, "0.1"}, PctCase{"Zero", 0, "0"},
                                           PctCase{"All", 10000, "100"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stored discount and its label; nullopt means that no label is to be shown, which is not the
// same as an empty text.
struct LabelCase {
  const char* name;
  CartDiscountView discount;
  OptText label;
};
class CartLabel : public ::testing::TestWithParam<LabelCase> {};

// Gives the label function two presets to look ids up in, kTen and kRegular. The core is needed
// for its words alone, and translation returns the key, so manual kinds show theirs.
TEST_P(CartLabel, ByKind) {
  test::FakeKavroBridge core;
  core.onTr = [](const QString& key) { return key; };
  EXPECT_EQ(cartDiscountLabel(core, GetParam().discount, {kTen, kRegular}), GetParam().label);
}

// A preset takes its name and rate from the list, so an id no longer listed has no label. Manual
// kinds read their own field: 123450 minor units become 1,234.50, and a missing amount is shown as
// 0.00 instead of dropping the label.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CartLabel,
    ::testing::Values(
        LabelCase{"Preset", stored("preset", QStringLiteral("disc-regular")), QStringLiteral("Regular 12.5%")},
        LabelCase{"PresetNoLongerListed", stored("preset", QStringLiteral("disc-gone")), std::nullopt},
        LabelCase{"Amount", stored("manual_amount", std::nullopt, 123450),
                  QStringLiteral("discount.manual_amount ") + KavroFormat::ltr(u"1,234.50")},
        LabelCase{"AmountMissing", stored("manual_amount"), QStringLiteral("discount.manual_amount ") + KavroFormat::ltr(u"0.00")},
        LabelCase{"Percent", stored("manual_percent", std::nullopt, std::nullopt, 1205),
                  QStringLiteral("discount.manual_percent 12.05%")},
        LabelCase{"NoDiscount", stored(""), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the sheets against a scripted core -----------------------------------------------------------

// A core whose apply can be held in flight.
class GatedCore : public test::FakeKavroBridge {
 public:
  // Empty by default, and then an apply goes straight through. A test that wants one in flight
  // puts a gate here before applying and completes it later.
  std::optional<Completer<>> applyGate;
  QCoro::Task<void> applyDiscount(const std::optional<CartId>& cartId, const QString& kind,
                                  const std::optional<QString>& presetId, const std::optional<qint64>& amountMinor,
                                  const std::optional<qint64>& percentBps,
                                  const std::optional<ApprovalView>& approval) override {
    // The base call is made before the wait, while the caller's reference arguments are certain to
    // be alive. Awaiting it afterwards passes on any error the call ended with.
    QCoro::Task<void> call = FakeKavroBridge::applyDiscount(cartId, kind, presetId, amountMinor, percentBps, approval);
    if (applyGate) {
      Future<void> wait = applyGate->future();
      co_await wait;
    }
    co_await std::move(call);
  }
};

// What one apply call carried. Comparing whole records also checks the fields that must be empty,
// such as an amount sent along with a percentage.
struct Applied {
  QString kind;
  OptText preset;
  OptMinor amount;
  OptMinor bps;
  std::optional<ApprovalView> approval;
  friend bool operator==(const Applied&, const Applied&) = default;
};

// Fixture for both sheets against the scripted core. Its handlers read the members below when they
// are called, so a test sets these members before the step that needs them. By default the user
// may give presets alone and the manual kinds through a manager, so all three kinds are offered.
class DiscountSheets : public ::testing::Test {
 protected:
  ScopedFakeClock clock;
  std::shared_ptr<GatedCore> core = std::make_shared<GatedCore>();
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core))}};
  test::OverlayHost host{container};
  WidgetRef ref{container, [] {}};
  QStringList own{QStringLiteral("orders.discount.preset")};
  QStringList byManager{QStringLiteral("orders.discount.manual_amount"), QStringLiteral("orders.discount.manual_percent")};
  CartDiscountView current = stored("");
  // Allow with no reason, so tests that do not care about the decision go straight to the apply.
  ActDecisionView decision{QStringLiteral("allow"), QString()};
  // Applies that succeeded; a failing one throws before it is recorded, so the size counts
  // successes and not attempts.
  QList<Applied> applied;
  QStringList pins;
  std::optional<KavroError> applyFails;
  int clears = 0;
  std::optional<KavroError> clearFails;
  // Empty while the sheet is open. Afterwards it is true when a discount was applied or cleared,
  // and false when the sheet was dismissed or never opened.
  std::optional<std::optional<bool>> result;  // what showCartDiscountSheet answered, once it has

  DiscountSheets() {
    core->onTr = [](const QString& key) { return key; };
    core->onCan = [this](const QString& key) { return own.contains(key); };
    core->onCanAskManager = [this](const QString& key) { return byManager.contains(key); };
    core->onCartDiscount = [this](const std::optional<CartId>&) { return current; };
    core->onDecideDiscount = [this](const std::optional<CartId>&, const QString&, const OptText&, const OptMinor&, const OptMinor&) {
      return decision;
    };
    core->onApproveDiscount = [this](const QString& pin, const std::optional<CartId>&, const QString&, const OptText&,
                                     const OptMinor&, const OptMinor&) {
      // Records the PIN as the core received it, so trimming done on the way shows up here.
      pins << pin;
      return approval("apv-1");
    };
    core->onApplyDiscount = [this](const std::optional<CartId>& cartSent, const QString& kind, const OptText& preset,
                                   const OptMinor& amount, const OptMinor& bps,
                                   const std::optional<ApprovalView>& given) {
      // Checked inside the handler, so every apply in these tests has to name the cart that open()
      // passed, T4, without each test repeating the check.
      const std::optional<QString> cart = test::wireOf(cartSent);
      EXPECT_EQ(cart, QStringLiteral("T4"));
      if (applyFails) throw *applyFails;
      applied << Applied{kind, preset, amount, bps, given};
    };
    core->onCartClearDiscount = [this](const std::optional<CartId>&) {
      // Counted before the failure is thrown, so a clear that fails is still seen as having
      // reached the core.
      ++clears;
      if (clearFails) throw *clearFails;
    };
    clock.advance(Millis{500});
  }
  // Runs in the order that lets waiting work end: first an apply still held by the gate, then the
  // open sheets, then what their closing left on the clock. A test may have completed the gate
  // itself, so a second completion must be accepted.
  ~DiscountSheets() override {
    if (core->applyGate) core->applyGate->complete();
    host.close();
    clock.flush();
  }

  // Opens the cart sheet for T4 and returns it, or null when it did not open. The sheet's answer
  // comes later, through result.
  CartDiscountSheet* open(QList<DiscountView> discounts = {kRegular, kTen}) {
    // The coroutine lambda captures nothing on purpose. Captures would live in the lambda object,
    // which is gone at the end of this statement, while the coroutine goes on waiting for the
    // sheet; parameters are kept in the coroutine's own frame. The pointers refer to fixture
    // members, which outlast it.
    launch([](QWidget* home, WidgetRef* ref, QList<DiscountView> discounts, auto* out) -> QCoro::Task<> {
      const bool changed = co_await showCartDiscountSheet(home, *ref, QStringLiteral("SAR"), discounts,
                                                          CartId(QStringLiteral("T4")));
      *out = changed;
    }(host.home, &ref, std::move(discounts), &result));
    clock.advance(Millis{600});
    return host.find<CartDiscountSheet>("cart-discount-sheet");
  }
  // Null while no manager's sheet is open, which the tests use to show that none was asked for.
  ApprovalSheet* managerSheet() const { return host.find<ApprovalSheet>("approval-sheet"); }
  // Clears the field first, since a stored rate may be in it already and the keys would be added
  // to that. The text goes in as key presses, the way a user enters it.
  void typePercent(CartDiscountSheet* sheet, const QString& text) {
    sheet->percentField()->controller()->clear();
    QTest::keyClicks(sheet->percentField()->input(), text);
  }
  QStringList kindLabels(CartDiscountSheet* sheet) {
    QStringList labels;
    for (KavroChip* chip : sheet->kindChips()) labels << chip->labelPiece().text();
    return labels;
  }
};

// The picker has three different outcomes: a discount, an empty pick that means no discount, and
// no pick at all when it is dismissed. The caller must be able to tell the last two apart, since
// one removes the bill's discount and the other changes nothing.
TEST_F(DiscountSheets, TheBillPickerGivesAPickAnEmptyPickOrNothing) {
  // The outer optional says whether the picker has finished, the inner one whether anything was
  // picked.
  std::optional<std::optional<DiscountPick>> picked;
  const auto pick = [&](int chip) {
    picked.reset();
    launch([](QWidget* home, std::optional<std::optional<DiscountPick>>* out) -> QCoro::Task<> {
      const QList<DiscountView> offered{kTen, kRegular};
      const std::optional<QString> currentId = QString::fromLatin1("disc-regular");
      *out = co_await showDiscountSheet(home, offered, currentId);
    }(host.home, &picked));
    clock.advance(Millis{600});
    DiscountSheet* sheet = host.find<DiscountSheet>("discount-sheet");
    EXPECT_NE(sheet, nullptr);
    if (!sheet) return;
    // One chip for no discount, followed by the two offered. The current id is that of kRegular,
    // so the last chip is the selected one.
    EXPECT_EQ(sheet->chips().size(), 3);
    EXPECT_FALSE(sheet->chips()[0]->isSelected());
    EXPECT_TRUE(sheet->chips()[2]->isSelected());
    EXPECT_EQ(sheet->chips()[1]->labelPiece().text(), QStringLiteral("Ten 10%"));
    // A negative index stands for leaving the picker by going back, without touching a chip.
    if (chip < 0) host.nav->maybePop();
    else QTest::mouseClick(sheet->chips()[chip], Qt::LeftButton);
    clock.advance(Millis{800});
  };
  pick(1);
  using Picked = std::optional<std::optional<DiscountPick>>;
  EXPECT_EQ(picked, Picked(DiscountPick{kTen}));
  pick(0);
  EXPECT_EQ(picked, Picked(DiscountPick{}));
  pick(-1);
  // The inner value is spelled out: this is a finished picker with no pick. A plain Picked() would
  // be empty on the outside and mean that the picker had not answered.
  EXPECT_EQ(picked, Picked(std::optional<DiscountPick>()));
}

// A user's permissions, whether the catalogue has presets, and the stored kind, followed by what
// the sheet should offer and which buttons it should show.
struct KindsCase {
  const char* name;
  QStringList own;
  QStringList byManager;
  bool presets;
  const char* current;
  QStringList kinds;
  const char* startKind;
  bool apply;
  bool clear;
};
class OfferedKinds : public DiscountSheets, public ::testing::WithParamInterface<KindsCase> {};

TEST_P(OfferedKinds, ByPermissionAndCatalog) {
  const KindsCase& c = GetParam();
  // Permissions and the stored discount are set before open(), because the sheet works out its
  // kinds and its starting kind while opening.
  own = c.own;
  byManager = c.byManager;
  current = stored(c.current);
  CartDiscountSheet* sheet = open(c.presets ? QList<DiscountView>{kRegular} : QList<DiscountView>{});
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->kinds(), c.kinds);
  EXPECT_EQ(sheet->kind(), QString::fromLatin1(c.startKind));
  // The row of kinds appears only when there is a choice: three kinds give three chips, while a
  // single kind gives none and is simply the one shown.
  EXPECT_EQ(sheet->kindChips().size(), c.kinds.size() >= 2 ? c.kinds.size() : 0);
  EXPECT_EQ(sheet->noneAllowed()->isVisible(), c.kinds.isEmpty());
  EXPECT_EQ(sheet->applyButton()->isVisible(), c.apply);
  EXPECT_EQ(sheet->clearButton()->isVisible(), c.clear);
  // The starting kind alone is not enough, since a sheet that offers nothing still reports one;
  // the second condition keeps the field hidden there.
  EXPECT_EQ(sheet->percentField()->isVisible(), sheet->kind() == QLatin1String("manual_percent") && !c.kinds.isEmpty());
}

// Two families of words that are easy to mix up: the keys are permissions asked of the core, the
// kinds are what is stored on the cart and sent with an apply.
const QString kPresetKey = QStringLiteral("orders.discount.preset");
const QString kAmountKey = QStringLiteral("orders.discount.manual_amount");
const QString kPercentKey = QStringLiteral("orders.discount.manual_percent");
const QString kPresetKind = QStringLiteral("preset");
const QString kAmountKind = QStringLiteral("manual_amount");
const QString kPercentKind = QStringLiteral("manual_percent");

// Presets have no apply button, because tapping one applies it. A stored kind decides where the
// sheet starts, even if another is listed first. Preset permission is worth nothing with no
// presets to offer. A user who may give no discount can still clear one that is there, but with
// none stored there is no clear button.
INSTANTIATE_TEST_SUITE_P(
    Users, OfferedKinds,
    ::testing::Values(
        KindsCase{"AllThree", {kPresetKey}, {kAmountKey, kPercentKey}, true, "", {kPresetKind, kAmountKind, kPercentKind},
                  "preset", false, false},
        KindsCase{"StoredKindComesFirst", {kPresetKey, kAmountKey}, {}, true, "manual_amount", {kPresetKind, kAmountKind},
                  "manual_amount", true, true},
        KindsCase{"OnlyPercentByManager", {}, {kPercentKey}, true, "", {kPercentKind}, "manual_percent", true, false},
        KindsCase{"NoPresetWithoutActiveDiscounts", {kPresetKey, kAmountKey}, {}, false, "", {kAmountKind},
                  "manual_amount", true, false},
        KindsCase{"NoneKeepsTheClearButton", {}, {}, true, "preset", {}, "preset", false, true},
        KindsCase{"NoneWithoutADiscount", {}, {}, true, "", {}, "preset", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored rate makes a full round trip: 1205 basis points open as "12.05" and go back as 1205,
// with nothing lost to rounding. The stored manager's name is shown but does not count as an
// approval, so that field is sent empty.
TEST_F(DiscountSheets, AStoredPercentOpensInTheFieldAndIsSentUnchanged) {
  current = stored("manual_percent", std::nullopt, std::nullopt, 1205, QStringLiteral("Layla"));
  CartDiscountSheet* sheet = open();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->kind(), kPercentKind);
  EXPECT_EQ(sheet->percentField()->text(), QStringLiteral("12.05"));
  EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("discount.approved_by"))->isVisible());
  QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
  clock.advance(Millis{800});
  EXPECT_EQ(applied, (QList<Applied>{{kPercentKind, std::nullopt, std::nullopt, 1205, std::nullopt}}));
  EXPECT_EQ(result, Answer(true));
}

struct NothingCase {
  const char* name;
  const char* kind;
  const char* typed;  // the percent text, or nothing typed in the amount field
};
class NothingToApply : public DiscountSheets, public ::testing::WithParamInterface<NothingCase> {};

// With no usable value, apply() has to stop before the core is asked, without an error and with
// the sheet still open. The percent field is filled in for the amount case too, which must not
// matter there because another kind is selected.
TEST_P(NothingToApply, AsksNoDecision) {
  int decided = 0;
  core->onDecideDiscount = [&](const std::optional<CartId>&, const QString&, const OptText&, const OptMinor&, const OptMinor&) {
    ++decided;
    return decision;
  };
  CartDiscountSheet* sheet = open();
  sheet->selectKind(QString::fromLatin1(GetParam().kind));
  typePercent(sheet, QString::fromLatin1(GetParam().typed));
  sheet->apply();
  clock.advance(Millis{800});
  EXPECT_EQ(decided, 0);
  EXPECT_FALSE(sheet->error());
  EXPECT_FALSE(result);
}

// "0" can be read but gives nothing off, "abc" and the single space cannot be read as numbers, and
// the amount field is left empty. All four end the same way.
INSTANTIATE_TEST_SUITE_P(Values, NothingToApply,
                         ::testing::Values(NothingCase{"EmptyAmount", "manual_amount", ""},
                                           NothingCase{"ZeroPercent", "manual_percent", "0"},
                                           NothingCase{"UnreadablePercent", "manual_percent", "abc"},
                                           NothingCase{"EmptyPercent", "manual_percent", " "}),
                         [](const auto& info) { return std::string(info.param.name); });

// A tapped preset is applied at once and sent by id alone, without its rate. A percentage typed
// with a comma means the same as one with a point: "12,5" becomes 1250 basis points.
TEST_F(DiscountSheets, ACommaPercentAndAPresetTapAreSentAsTheyMean) {
  CartDiscountSheet* sheet = open();
  // open() lists kRegular first by default, so index 1 is kTen.
  QTest::mouseClick(sheet->presetChips()[1], Qt::LeftButton);
  clock.advance(Millis{800});
  EXPECT_EQ(applied, (QList<Applied>{{kPresetKind, QStringLiteral("disc-10"), std::nullopt, std::nullopt, std::nullopt}}));
  applied.clear();
  // The first sheet closed with its successful apply, so the pointer has to be fetched again from
  // a newly opened one.
  sheet = open();
  sheet->selectKind(kPercentKind);
  typePercent(sheet, QStringLiteral("12,5"));
  // Submitting the field is a second way to apply, beside the button.
  sheet->percentField()->submit();
  clock.advance(Millis{800});
  EXPECT_EQ(applied, (QList<Applied>{{kPercentKind, std::nullopt, std::nullopt, 1250, std::nullopt}}));
}

// A word the core may decide with, other than the two that let a discount go on.
struct RefusedCase {
  const char* name;
  const char* decision;
};
class RefusedDecision : public DiscountSheets, public ::testing::WithParamInterface<RefusedCase> {};

// Only "allow" and "needs_approval" lead further. A plain denial, an unknown word and an empty one
// are all treated as refusals: nothing is applied, no manager is asked, and the reason that came
// with the decision is shown.
TEST_P(RefusedDecision, ShowsTheReasonAndAppliesNothing) {
  decision = ActDecisionView(QString::fromLatin1(GetParam().decision), QStringLiteral("Over your limit"));
  CartDiscountSheet* sheet = open();
  sheet->selectKind(kPercentKind);
  typePercent(sheet, QStringLiteral("30"));
  sheet->apply();
  clock.advance(Millis{800});
  EXPECT_TRUE(applied.isEmpty());
  EXPECT_EQ(managerSheet(), nullptr);
  EXPECT_EQ(sheet->error(), UiText::fromText(QStringLiteral("Over your limit")));
  EXPECT_TRUE(sheet->banner()->isVisible());
  // The refusal was about the percentage, so it must not stay on screen next to another kind.
  sheet->selectKind(kAmountKind);
  EXPECT_FALSE(sheet->error()) << "another kind clears the refusal";
}

INSTANTIATE_TEST_SUITE_P(Words, RefusedDecision,
                         ::testing::Values(RefusedCase{"Deny", "deny"}, RefusedCase{"UnknownWord", "maybe"},
                                           RefusedCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole road with a manager: the decision asks for approval, the manager's sheet takes a PIN,
// the core turns it into an approval, and the apply carries that approval. 12.50 typed in the
// amount field is sent as 1250 minor units.
TEST_F(DiscountSheets, AManagersApprovalGoesWithTheDiscount) {
  decision = ActDecisionView(QStringLiteral("needs_approval"), QStringLiteral("A manager must approve this discount."));
  CartDiscountSheet* sheet = open();
  sheet->selectKind(kAmountKind);
  EXPECT_EQ(sheet->amountField()->field()->input()->accessibleName(), QStringLiteral("discount.manual_amount"));
  QTest::keyClicks(sheet->amountField()->field()->input(), QStringLiteral("12.50"));
  sheet->apply();
  clock.advance(Millis{800});
  ApprovalSheet* manager = managerSheet();
  ASSERT_NE(manager, nullptr);
  // Waiting for a manager does not count as busy; that state is for an apply in flight.
  EXPECT_FALSE(sheet->busy());
  // The spaces around the PIN must be gone by the time the core gets it, as the check on pins
  // shows.
  manager->pinField()->controller()->setText(QStringLiteral(" 9999 "));
  manager->approve();
  clock.advance(Millis{1200});
  EXPECT_EQ(pins, QStringList{QStringLiteral("9999")});
  EXPECT_EQ(applied, (QList<Applied>{{kAmountKind, std::nullopt, 1250, std::nullopt, approval("apv-1")}}));
  EXPECT_EQ(result, Answer(true));
}

// Leaving the manager's sheet is neither a refusal nor a failure: no error, nothing applied, and
// no answer from the cart sheet, which stays open for another try.
TEST_F(DiscountSheets, ACancelledApprovalLeavesTheSheetAsItWas) {
  decision = ActDecisionView(QStringLiteral("needs_approval"), QStringLiteral("A manager must approve this discount."));
  CartDiscountSheet* sheet = open();
  sheet->selectKind(kPercentKind);
  typePercent(sheet, QStringLiteral("15"));
  sheet->apply();
  clock.advance(Millis{800});
  ASSERT_NE(managerSheet(), nullptr);
  host.nav->maybePop();
  clock.advance(Millis{800});
  EXPECT_EQ(managerSheet(), nullptr);
  // Compares pointers, so the sheet must be the very one opened before, not a new one that would
  // have lost the typed 15.
  EXPECT_EQ(host.find<CartDiscountSheet>("cart-discount-sheet"), sheet);
  EXPECT_TRUE(applied.isEmpty());
  EXPECT_FALSE(sheet->busy());
  EXPECT_FALSE(sheet->error());
  EXPECT_FALSE(result);
}

// An error the core answers an apply with, and whose words the sheet should show.
struct FailureCase {
  const char* name;
  KavroError error;
  bool literal;  // the core's action text, else the human message
};
class ApplyFails : public DiscountSheets, public ::testing::WithParamInterface<FailureCase> {};

// A failed apply gives one warning haptic, shows why and leaves the sheet open and enabled. The
// second try then succeeds, and the count of 1 covers it alone, since the failed call was never
// recorded.
TEST_P(ApplyFails, WarnsShowsWhyAndStaysUsable) {
  // Made before the sheet acts, so that it hears the warning.
  test::HapticRecorder haptics;
  applyFails = GetParam().error;
  CartDiscountSheet* sheet = open();
  sheet->apply(QStringLiteral("disc-10"));
  clock.advance(Millis{800});
  EXPECT_EQ(haptics.events, std::vector<std::string>{"warning"});
  ASSERT_TRUE(sheet->error());
  EXPECT_EQ(*sheet->error(), GetParam().literal ? UiText::fromText(QStringLiteral("You may not give this discount."))
                                                : UiText::fromError(GetParam().error));
  EXPECT_FALSE(sheet->busy());
  EXPECT_TRUE(sheet->presetChips()[0]->isChipEnabled());
  EXPECT_FALSE(result);
  applyFails.reset();
  sheet->apply(QStringLiteral("disc-10"));
  clock.advance(Millis{800});
  EXPECT_EQ(applied.size(), 1);
}

// A forbidden error carries a text written for the user, which is shown as it is. An offline error
// carries a technical one, so the sheet shows the general message for that error instead.
INSTANTIATE_TEST_SUITE_P(
    Errors, ApplyFails,
    ::testing::Values(FailureCase{"Forbidden",
                                  KavroError::forbidden(QStringLiteral("ORDERS_DISCOUNT_PRESET"),
                                                        QStringLiteral("You may not give this discount.")),
                                  true},
                      FailureCase{"Offline", KavroError::offline(QStringLiteral("no link")), false}),
    [](const auto& info) { return std::string(info.param.name); });

// While the first apply is held by the gate, the sheet is busy and its field disabled. Two more
// applies, one of them for a preset, must be dropped and not queued, so exactly one is recorded
// after the gate opens.
TEST_F(DiscountSheets, OneApplyAtATime) {
  core->applyGate.emplace();
  CartDiscountSheet* sheet = open();
  sheet->selectKind(kPercentKind);
  typePercent(sheet, QStringLiteral("10"));
  sheet->apply();
  clock.advance(Millis{100});
  EXPECT_TRUE(sheet->busy());
  EXPECT_FALSE(sheet->percentField()->isFieldEnabled());
  sheet->apply();
  sheet->apply(QStringLiteral("disc-10"));
  core->applyGate->complete();
  clock.advance(Millis{800});
  EXPECT_EQ(applied.size(), 1);
}

// A failed clear reaches the core, as the count shows, but leaves no error and the sheet open.
// When the retry succeeds the sheet closes with true, the same answer as for an applied discount,
// since the cart changed.
TEST_F(DiscountSheets, ClearClosesWithTrueAndAFailedClearStaysQuiet) {
  current = stored("preset", QStringLiteral("disc-10"));
  clearFails = KavroError::offline(QStringLiteral("no link"));
  CartDiscountSheet* sheet = open();
  QTest::mouseClick(sheet->clearButton(), Qt::LeftButton);
  clock.advance(Millis{800});
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(host.find<CartDiscountSheet>("cart-discount-sheet"), sheet);
  EXPECT_FALSE(sheet->error());
  clearFails.reset();
  sheet->clear();
  clock.advance(Millis{800});
  EXPECT_EQ(result, Answer(true));
}

// The stored discount is read before the sheet is shown. When that fails there is no sheet, and
// the caller gets false at once instead of waiting for an answer that cannot come.
TEST_F(DiscountSheets, AnUnreadableCartDiscountOpensNothing) {
  core->onCartDiscount = [](const std::optional<CartId>&) -> CartDiscountView { throw KavroError::offline(QStringLiteral("x")); };
  EXPECT_EQ(open(), nullptr);
  EXPECT_EQ(result, Answer(false));
}

// Dismissing must still end the wait, with false, so that the caller knows the cart is unchanged.
TEST_F(DiscountSheets, ADismissedSheetAnswersFalse) {
  ASSERT_NE(open(), nullptr);
  host.nav->maybePop();
  clock.advance(Millis{800});
  EXPECT_EQ(result, Answer(false));
}

// ---- through simcore ------------------------------------------------------------------------------

class DiscountSheetsSimcore : public ::testing::Test {
 protected:
  // Fixture for the same road with simulated answers in place of scripted ones. Both the clock and
  // the core's deliveries have to be driven by hand here, which is what pump() is for.
  ScopedFakeClock clock;
  test::SimcoreCore sim;
  // Replaces the core as a whole, where the scripted fixture replaces just the bridge, so the
  // sheets and the direct calls through sim.bridge() work on the same cart.
  ProviderContainer container{{coreProvider.overrideWithValue(sim.core())}};
  test::OverlayHost host{container};
  WidgetRef ref{container, [] {}};
  std::optional<std::optional<bool>> result;

  // Signs in by PIN and, unless fill is false, puts two croissants in the cart so that a discount
  // has something to act on. Each call is settled before the next, since adding to the cart needs
  // the signed-in user.
  void signIn(const char* pin, bool fill = true) {
    auto in = sim.bridge().signIn(LoginRequest(
        {.mode = LoginMode::pin, .pin = QString::fromLatin1(pin), .branchId = QStringLiteral("br-olaya")}));
    settle(in);
    if (!fill) return;
    auto added = sim.bridge().cartAdd(std::nullopt, QStringLiteral("it-croissant"), QString(), 2);  // 1800
    settle(added);
  }
  template <class T>
  T settle(QCoro::Task<T>& task) {
    // The core's answer is queued until delivered, so this must come before the result is taken;
    // without it the task would not be finished yet.
    test::deliver();
    return test::takeResult(task);
  }
  // Takes 12 steps of 100 ms, 1.2 seconds on the fake clock, with a delivery after each. They
  // alternate because one leads to the other: a timer may start a request, and its answer may
  // start an animation. One long step would miss such chains.
  void pump() {
    for (int i = 0; i < 12; ++i) {
      clock.advance(Millis{100});
      test::deliver();
    }
  }
  // Closes the sheets and lets the closing run while the core and the container still exist.
  ~DiscountSheetsSimcore() override {
    host.close();
    pump();
  }
  // Reads the presets from the core first, as the sheet takes them as an argument, then opens it
  // on the current cart. As above, the coroutine takes its inputs as parameters so that they
  // outlive this statement.
  CartDiscountSheet* open() {
    auto presets = sim.bridge().listDiscounts();
    const QList<DiscountView> discounts = settle(presets);
    launch([](QWidget* home, WidgetRef* ref, QList<DiscountView> discounts, auto* out) -> QCoro::Task<> {
      *out = co_await showCartDiscountSheet(home, *ref, QStringLiteral("SAR"), discounts, std::nullopt);
    }(host.home, &ref, discounts, &result));
    pump();
    return host.find<CartDiscountSheet>("cart-discount-sheet");
  }
  // Asks the core and not the sheet, so the checks see what was really stored.
  CartDiscountView cartDiscount() {
    auto d = sim.bridge().cartDiscount(std::nullopt);
    return settle(d);
  }
  // A percent the teller may not give alone, through the manager's sheet with `pin`.
  ApprovalSheet* askForPercent(CartDiscountSheet* sheet, const QString& percent, const QString& pin) {
    sheet->selectKind(kPercentKind);
    QTest::keyClicks(sheet->percentField()->input(), percent);
    sheet->apply();
    pump();
    auto* manager = host.find<ApprovalSheet>("approval-sheet");
    if (!manager) return nullptr;
    manager->pinField()->controller()->setText(pin);
    manager->approve();
    pump();
    // Looks the manager's sheet up again after the approval: still there means that the PIN was
    // refused, null that it closed. Null also comes back earlier when no manager was asked.
    return host.find<ApprovalSheet>("approval-sheet");
  }
};

// 25% is more than the teller may give alone. The wrong PIN leaves the manager's sheet open with
// an error, an emptied field and no discount on the cart. The right PIN in the same sheet finishes
// the first request, so the percentage is not typed again.
TEST_F(DiscountSheetsSimcore, AWrongManagerPinIsRefusedAndTheRightOneAppliesTheDiscount) {
  signIn("1111");
  CartDiscountSheet* sheet = open();
  ASSERT_NE(sheet, nullptr);
  ApprovalSheet* manager = askForPercent(sheet, QStringLiteral("25"), QStringLiteral("0000"));
  ASSERT_NE(manager, nullptr) << "a wrong PIN leaves the manager's sheet open";
  ASSERT_TRUE(manager->error());
  EXPECT_TRUE(manager->pinField()->text().isEmpty());
  EXPECT_EQ(cartDiscount().kind(), QString());

  manager->pinField()->controller()->setText(QStringLiteral("9999"));
  manager->approve();
  pump();
  EXPECT_EQ(result, Answer(true));
  const CartDiscountView d = cartDiscount();
  EXPECT_EQ(d.kind(), kPercentKind);
  EXPECT_EQ(d.percentBps(), 2500);
  EXPECT_EQ(d.auxText(), QStringLiteral("Layla Mansour")) << "the approving manager";

  // Opened again, the sheet says who approved it.
  result.reset();
  // The earlier answer was reset first, since this second sheet writes to the same place when it
  // closes.
  sheet = open();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("discount.approved_by"))->isVisible());
}

// 5%, or 500 basis points, is within what the teller may give, so the apply goes through with no
// manager's sheet and the stored discount names no approver.
TEST_F(DiscountSheetsSimcore, ASmallPercentNeedsNoManager) {
  signIn("1111");
  CartDiscountSheet* sheet = open();
  ASSERT_NE(sheet, nullptr);
  sheet->selectKind(kPercentKind);
  QTest::keyClicks(sheet->percentField()->input(), QStringLiteral("5"));
  sheet->apply();
  pump();
  EXPECT_EQ(host.find<ApprovalSheet>("approval-sheet"), nullptr);
  EXPECT_EQ(result, Answer(true));
  EXPECT_EQ(cartDiscount().percentBps(), 500);
  EXPECT_EQ(cartDiscount().auxText(), std::nullopt);
}

// The label adds a percentage's rate to its name, so the demo's names must not carry it as well.
TEST_F(DiscountSheetsSimcore, TheDemoPresetsNameTheirRateOnce) {
  signIn("1111", false);
  auto listed = sim.bridge().listDiscounts();
  QStringList labels;
  // The label puts the rate after the name, so a preset called "Staff" becomes "Staff 20%"; with
  // the rate in the name too it would be there twice. An amount gets no rate added, so "SAR 5 off"
  // is its name as it stands.
  for (const DiscountView& d : settle(listed)) labels << catalog::discountLabel(d);
  EXPECT_EQ(labels, QStringList({QStringLiteral("Staff 20%"), QStringLiteral("Regular guest 10%"),
                                 QStringLiteral("SAR 5 off")}));
}

TEST_F(DiscountSheetsSimcore, ARoleWithoutThePermissionIsRefusedByTheCoreToo) {
  signIn("5555", false);  // the kitchen account gives no discounts
  // These two checks apply if the sheet opens for this account; the direct call below does not
  // depend on it.
  if (CartDiscountSheet* sheet = open()) {
    EXPECT_TRUE(sheet->kinds().isEmpty());
    EXPECT_TRUE(sheet->noneAllowed()->isVisible());
  }
  // Even a sheet that offered the kind would get the core's refusal.
  auto given = sim.bridge().applyDiscount(std::nullopt, QStringLiteral("preset"), QStringLiteral("disc-regular"),
                                          std::nullopt, std::nullopt, std::nullopt);
  test::deliver();
  // takeResult throws the error the task ended with, so the line after it is reached only if the
  // discount was accepted. The tag is checked because another error, such as a missing preset,
  // would not prove that the permission was tested.
  try {
    test::takeResult(given);
    ADD_FAILURE() << "applied";
  } catch (const KavroError& e) {
    EXPECT_EQ(e.tag(), KavroError::Tag::forbidden);
  }
}

// ---- screens --------------------------------------------------------------------------------------

QJsonObject texts(bool ar) {
  // As in the other galleries, a table that cannot be opened gives an empty object, and the
  // screens are then drawn with keys in place of words.
  QFile file(ar ? QStringLiteral(":/simcore/data/texts.ar.json") : QStringLiteral(":/simcore/data/texts.en.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Draws the bill picker and four states of the cart sheet, at phone and tablet size and in each
// look. The pictures are for people to judge; the code checks just that each cart sheet opened.
TEST(DiscountSheetsGallery, PickerAndCartSheetByKind) {
  ScopedFakeClock clock;
  struct Form {
    const char* size;
    QSize window;
  };
  for (const Form& form : {Form{"phone", {390, 760}}, Form{"tablet", {1024, 720}}}) {
    for (const test::Look& look : test::kLooks) {
      const QJsonObject text = texts(look.rtl);
      auto core = std::make_shared<test::FakeKavroBridge>();
      core->onTr = [text](const QString& key) { return text.value(key).toString(key); };
      // Every permission is granted, so the cart sheet offers all three kinds and each can be
      // selected for its picture without a manager.
      core->onCan = [](const QString&) { return true; };
      core->onCanAskManager = [](const QString&) { return false; };
      // Denies whatever is asked, but a decision is asked for only in the case that applies, so
      // the other pictures show no refusal.
      core->onDecideDiscount = [look](const std::optional<CartId>&, const QString&, const OptText&, const OptMinor&, const OptMinor&) {
        return ActDecisionView(QStringLiteral("deny"),
                               look.rtl ? QStringLiteral("الخصم أكبر من حدك") : QStringLiteral("This is over your limit."));
      };
      ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core))}};
      WidgetRef ref(container, [] {});
      // Takes one picture: a new host for each, the theme and direction set before anything is
      // shown, then show() opens the sheet. The wait lets the opening animation end before
      // rendering. The wait after close() lets the sheet finish closing while its host still
      // exists.
      const auto shoot = [&](const QString& name, const std::function<void(test::OverlayHost&)>& show) {
        test::OverlayHost host(container, form.window);
        KavroThemeManager theme;
        theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
        theme.attach(&host.window);
        host.window.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
        show(host);
        clock.advance(Millis{800});
        // The name is made of the view, the window and the look, so no picture overwrites another:
        // the amount sheet on a phone starts with discount_cart_amount_phone.
        test::renderScreen(&host.window, QStringLiteral("discount_%1_%2_%3").arg(name, QLatin1String(form.size),
                                                                                QLatin1String(look.name)));
        host.close();
        clock.advance(Millis{800});
      };
      shoot(QStringLiteral("bill_picker"), [&](test::OverlayHost& host) {
        launch(showDiscountSheet(host.home, {kTen, kRegular, kFive}, QStringLiteral("disc-10")));
      });
      struct CartCase {
        const char* name;
        CartDiscountView current;
        const char* kind;
        // When true, a percentage is applied and denied before the picture, so that the banner
        // with the reason is on it.
        bool refuse;
      };
      for (const CartCase& c :
           {CartCase{"cart_preset", stored("preset", QStringLiteral("disc-regular")), "preset", false},
            CartCase{"cart_amount", stored(""), "manual_amount", false},
            CartCase{"cart_percent_approved",
                     stored("manual_percent", std::nullopt, std::nullopt, 1205, QStringLiteral("Layla Mansour")),
                     "manual_percent", false},
            CartCase{"cart_percent_refused", stored(""), "manual_percent", true}}) {
        // Set before the sheet opens, because the stored discount is read during opening. The case
        // is captured by value, so the handler, which stays in the core, does not refer to a loop
        // element that is gone.
        core->onCartDiscount = [c](const std::optional<CartId>&) { return c.current; };
        shoot(QString::fromLatin1(c.name), [&](test::OverlayHost& host) {
          launch(showCartDiscountSheet(host.home, ref, QStringLiteral("SAR"), {kTen, kRegular, kFive}, std::nullopt));
          // The sheet has to be open before it can be found and its kind selected; the wait in
          // shoot() comes after this function and would be too late.
          clock.advance(Millis{600});
          auto* sheet = host.find<CartDiscountSheet>("cart-discount-sheet");
          // A failure here returns from this function alone, so the picture is still rendered and
          // the remaining cases still run.
          ASSERT_NE(sheet, nullptr);
          sheet->selectKind(QString::fromLatin1(c.kind));
          if (c.refuse) {
            sheet->percentField()->controller()->setText(QStringLiteral("40"));
            sheet->apply();
          }
        });
      }
    }
  }
}

}  // namespace
}  // namespace kavro
