// The waste page against a recording fake core that speaks simcore's texts: what a kind switch and a
// pick reset, a quantity the page refuses asking no preview and recording nothing, each decision of
// the core (allow; needs approval approved through the real sheet or dismissed; refused; forbidden),
// the reset after a success, a second record while one runs; and the page rendered.
#include <gtest/gtest.h>

#include <QTest>

#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/field.h"
#include "design_system/list_row.h"
#include "design_system/sheet.h"
#include "feature_checkout/manager_approval.h"
#include "feature_till/till_scene.h"
#include "feature_till/waste_screen.h"
#include "harness/screens.h"
#include "harness/shown.h"

namespace kavro {
namespace {

using test::TillCore;
using test::TillScene;

// A pick takes the first size, so the expected texts below read "latte Small". The id also ends
// the row's object name, "waste.result.latte"; changing either breaks those tests.
const WasteItemView kLatte(QStringLiteral("latte"), QStringLiteral("Latte"), {"Small", "Medium", "Large"});
// No sizes at all: a pick leaves the size unset, which describe writes as "-".
const WasteItemView kCookie(QStringLiteral("cookie"), QStringLiteral("Cookie"), {});
// Two units, so the page offers unit chips; the first, ml, is the one a pick selects.
const WasteIngredientView kMilk(QStringLiteral("milk"), QStringLiteral("Milk"), QStringLiteral("ml"),
                                {QStringLiteral("ml"), QStringLiteral("l")});
// A single unit is still sent with the entry, but there is nothing to choose, so no chip is drawn
// for it.
const WasteIngredientView kBeans(QStringLiteral("beans"), QStringLiteral("Coffee beans"), QStringLiteral("g"),
                                 {QStringLiteral("g")});

// A shown waste page over a scripted core. The callbacks log into sent in the order they are
// called, so a test can check both what the page asked and when. The default size and look serve
// the TEST_F cases; the rendering test passes its own.
class WastePage : public ::testing::Test {
 public:
  explicit WastePage(QSize size = test::kTablet.size, const test::Look& look = test::kLooks[0])
      : scene(look, size) {}
  // Declared before core, which is a reference into it and is bound in declaration order.
  TillScene scene;
  TillCore& core = scene.core;
  // Read by the preview callback at each call, so a test may change it after SetUp, but has to do
  // so before filling the entry whose preview should carry it.
  QString decision = QStringLiteral("allow");
  QStringList sent;  // previews, approvals and records in order
  WasteScreen* page = nullptr;

  // Flattens an input to one comparable line: a missing size or note becomes "-", and the brackets
  // keep an empty reason visible. Two expired small lattes give "menu_item latte Small 2 pcs
  // [expired] [-]". The single arg call with several values fills the places in one pass, so a
  // "%1" inside a note would not be replaced in turn.
  static QString describe(const WasteInput& in) {
    return QStringLiteral("%1 %2 %3 %4 %5 [%6] [%7]")
        .arg(in.kind(), in.targetId(), in.size().value_or(QStringLiteral("-")), QString::number(in.quantity()),
             in.unit(), in.reason(), in.note().value_or(QStringLiteral("-")));
  }

  // The core is scripted before the page is shown, so whatever the page asks while it starts up
  // already meets these answers.
  void SetUp() override {
    // The search text is ignored: both items come back for every search, so typing "lat" does not
    // narrow the list.
    core.onWasteItems = [](const QString&) { return QList<WasteItemView>{kLatte, kCookie}; };
    core.onWasteIngredients = [](const QString&) { return QList<WasteIngredientView>{kMilk, kBeans}; };
    core.onWasteReasons = [] {
      return QList<WasteReasonView>{WasteReasonView(QStringLiteral("expired"), QStringLiteral("Expired")),
                                    WasteReasonView(QStringLiteral("spilled"), QStringLiteral("Spilled"))};
    };
    // Lines and value are the same for every input; only the decision varies. The text "Over the
    // write-off limit" goes along with each decision, and the Refused case expects it as the
    // banner.
    core.onPreviewWaste = [this](const WasteInput& in) {
      sent << QStringLiteral("preview ") + describe(in);
      return WastePreviewView({WasteLineView(QStringLiteral("Milk"), 1.5, QStringLiteral("l")),
                               WasteLineView(QStringLiteral("Cups"), 2.0, QStringLiteral("pcs"))},
                              1250, true, ActDecisionView(decision, QStringLiteral("Over the write-off limit")));
    };
    // The "apr-1" returned here is written out again by the record callback, which proves that the
    // approval given for the PIN is the one sent with the record.
    core.onApproveWaste = [this](const QString& pin, const WasteInput&) {
      sent << QStringLiteral("approve ") + pin;
      return ApprovalView({.auxText = QStringLiteral("apr-1"), .auxName = QStringLiteral("Mona")});
    };
    core.onRecordWaste = [this](const WasteInput& in, const std::optional<ApprovalView>& approval) {
      sent << QStringLiteral("record ") + describe(in) + QStringLiteral(" approval ") +
                  (approval ? approval->auxText() : QStringLiteral("none"));
      // Thrown after the call is logged, so a test of a failing record still finds it in sent.
      if (core.failing.contains(QStringLiteral("recordWaste"))) throw core.failure;
      return WasteRecordedView({.id = QStringLiteral("w-1"),
                                .summary = QStringLiteral("2 Latte"),
                                .quantity = 2,
                                .unit = QStringLiteral("pcs"),
                                .valueMinor = 1250});
    };
    // Comes last, once every answer above is in place.
    page = scene.show(new WasteScreen);
  }
  // filter keeps entries that contain the text anywhere, not only at the start; the scripted
  // preview and approval entries do not contain "record ".
  QStringList records() const { return sent.filter(QStringLiteral("record ")); }
  // A Latte, two of them, expired: ready to record.
  void fill() {
    // The pick also selects the size Small and the unit pcs, which is why neither is set here.
    page->pickItem(kLatte);
    page->quantityText()->setText(QStringLiteral("2"));
    page->setReason(QStringLiteral("expired"));
    // Lets the page ask for its preview, and so learn the core's decision, before the caller goes
    // on to record.
    scene.settle();
  }
  // Goes through the button as a user would, so a disabled button would stop it. Tests that want
  // to get past the button launch page->record() instead.
  void record() {
    QTest::mouseClick(page->recordButton(), Qt::LeftButton);
    scene.settle();
  }
};

// The search text is typed first so that the later check for an empty search has something to
// clear.
TEST_F(WastePage, SwitchingKindClearsThePickButKeepsQuantityReasonAndNote) {
  page->searchText()->setText(QStringLiteral("lat"));
  fill();
  page->noteText()->setText(QStringLiteral("left out overnight"));
  page->setKind(waste::kIngredient);
  scene.settle();
  EXPECT_FALSE(page->form().targetId);
  EXPECT_FALSE(page->form().size);
  // An ingredient brings its own units with the pick; until then the page falls back to pcs alone.
  EXPECT_EQ(page->units(), QStringList{"pcs"});
  EXPECT_EQ(page->form().unit, QStringLiteral("pcs"));
  EXPECT_TRUE(page->searchText()->text().isEmpty());
  EXPECT_EQ(page->quantityText()->text(), QStringLiteral("2"));
  EXPECT_EQ(page->form().reason, QStringLiteral("expired"));
  EXPECT_EQ(page->noteText()->text(), QStringLiteral("left out overnight"));
  // Quantity and reason are both still valid here, so the missing pick is the one thing left to
  // hold the button back.
  EXPECT_FALSE(page->recordButton()->isButtonEnabled()) << "nothing picked";
}

// One pick and the input it must lead to. pick gets the page with the right kind already set, and
// ingredient tells which kind that is.
struct PickCase {
  const char* name;
  bool ingredient;
  std::function<void(WasteScreen*)> pick;
  const char* expected;  // the input as described
  bool unitChips;
};
class WastePicks : public WastePage, public ::testing::WithParamInterface<PickCase> {};

TEST_P(WastePicks, APickSetsSizeAndUnit) {
  // The kind comes before the pick, because switching it clears what was picked.
  page->setKind(GetParam().ingredient ? waste::kIngredient : waste::kMenuItem);
  GetParam().pick(page);
  page->quantityText()->setText(QStringLiteral("2"));
  scene.settle();
  // The input exists without a reason, as the "[]" in each expected text shows; the reason matters
  // only for recording.
  ASSERT_TRUE(page->input());
  EXPECT_EQ(describe(*page->input()), QString::fromLatin1(GetParam().expected));
  // Looks for the chip of the unit in use, for example "waste.unit.ml" for milk. For an item or
  // for beans that chip must be absent even though a unit is set.
  EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("waste.unit.") + page->form().unit) != nullptr,
            GetParam().unitChips);
}

// The quantity is always 2, so the texts differ only in kind, target, size and unit. googletest
// builds the test names from the name field, so each has to be unique and made of plain letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Picks, WastePicks,
    ::testing::Values(
        PickCase{"ItemWithSizesTakesTheFirst", false, [](WasteScreen* p) { p->pickItem(kLatte); },
                 "menu_item latte Small 2 pcs [] [-]", false},
        PickCase{"ItemWithoutSizesSendsNone", false, [](WasteScreen* p) { p->pickItem(kCookie); },
                 "menu_item cookie - 2 pcs [] [-]", false},
        PickCase{"IngredientWithTwoUnitsShowsChips", true, [](WasteScreen* p) { p->pickIngredient(kMilk); },
                 "ingredient milk - 2 ml [] [-]", true},
        PickCase{"IngredientWithOneUnitShowsNone", true, [](WasteScreen* p) { p->pickIngredient(kBeans); },
                 "ingredient beans - 2 g [] [-]", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Pick and quantity are enough for the preview, while the button waits for the reason too.
TEST_F(WastePage, APreviewShowsWithoutAReasonButRecordingNeedsOne) {
  // Tapped as a user would: the row and the chip rebuild the page under their own taps.
  QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("waste.result.latte")), Qt::LeftButton);
  page->quantityText()->setText(QStringLiteral("2"));
  scene.settle();
  EXPECT_EQ(page->form().size, QStringLiteral("Small"));
  EXPECT_TRUE(page->previewCard()->isVisibleTo(page));
  EXPECT_FALSE(page->recordButton()->isButtonEnabled());
  QStringList lines;
  // The lines are collected in the order of the card's children, so the comparison below also
  // checks that the preview's order is kept.
  for (QWidget* w : page->previewCard()->findChildren<QWidget*>(QStringLiteral("waste.line"))) {
    auto* line = dynamic_cast<KavroSummaryLine*>(w);
    lines << line->data().label + QLatin1Char('=') + line->data().value.value_or(QString());
  }
  // U+2066 and U+2069 isolate the amount as left-to-right text, so that number and unit keep their
  // order inside an Arabic line. The amounts lose needless decimals: 2.0 reads "2", while 1.5
  // stays.
  EXPECT_EQ(lines, (QStringList{"Milk=\u20661.5 l\u2069", "Cups=\u20662 pcs\u2069"}));
  EXPECT_TRUE(page->previewCard()->findChild<QWidget*>(QStringLiteral("waste.partial")));
  QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("waste.reason.spilled")), Qt::LeftButton);
  scene.settle();
  EXPECT_EQ(page->form().reason, QStringLiteral("spilled"));
  EXPECT_TRUE(page->recordButton()->isButtonEnabled());
}

class WasteRefusedQuantity : public WastePage, public ::testing::WithParamInterface<const char*> {};

// Pick and reason are valid, so the quantity alone is what the page refuses.
TEST_P(WasteRefusedQuantity, AsksNoPreviewAndRecordsNothing) {
  page->pickItem(kLatte);
  page->setReason(QStringLiteral("expired"));
  page->quantityText()->setText(QString::fromUtf8(GetParam()));
  scene.settle();
  EXPECT_FALSE(page->previewCard()->isVisibleTo(page));
  EXPECT_FALSE(page->recordButton()->isButtonEnabled());
  // Called directly, past the disabled button, to show that record() checks the entry itself. The
  // empty sent then rules out a preview as well as a record.
  launch(page->record());
  scene.settle();
  EXPECT_TRUE(sent.isEmpty());
}

// Nothing typed, zero in two spellings, text that is no number, and a number that parses but is
// still refused for its size.
INSTANTIATE_TEST_SUITE_P(Quantities, WasteRefusedQuantity, ::testing::Values("", "0", "0.000", "abc", "200000"));

// One answer of the core and what must follow from it. approve matters only when the decision is
// needs_approval, since no sheet is answered otherwise.
struct DecisionCase {
  const char* name;
  const char* decision;
  bool approve;           // in the manager sheet; false: dismissed
  bool forbiddenRecord;   // the record call refused as forbidden
  QStringList calls;      // after the preview
  const char* error;      // the banner, or nullptr
  bool recorded;
};
class WasteDecisions : public WastePage, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(WasteDecisions, RecordFollowsTheCoresDecision) {
  const DecisionCase& c = GetParam();
  // Set before fill(), because the decision reaches the page with the preview.
  decision = QString::fromLatin1(c.decision);
  if (c.forbiddenRecord) {
    // failing names the call and failure is what it throws; the record callback reads both when it
    // runs.
    core.failing = {QStringLiteral("recordWaste")};
    core.failure = KavroError::forbidden(QStringLiteral("waste"), QStringLiteral("Only a manager may write this off"));
  }
  fill();
  // Drops the previews asked while the entry was being filled.
  sent.clear();
  record();
  // The record is waiting on the manager's sheet at this point. The PIN 9999 leads to the logged
  // "approve 9999"; no PIN dismisses the sheet.
  if (decision == QLatin1String("needs_approval")) {
    ASSERT_TRUE(test::answerPinSheet(scene, c.approve ? std::optional(QStringLiteral("9999")) : std::nullopt));
  }
  QStringList calls;  // the page asks previews as it draws: only what follows them counts
  for (const QString& call : sent)
    if (!call.startsWith(QLatin1String("preview "))) calls << call;
  // Compares order as well as content: the approval has to come before the record that carries it.
  EXPECT_EQ(calls, c.calls);
  EXPECT_FALSE(page->busy());
  // A missing banner is compared as an empty text, so it fails the check instead of being
  // dereferenced.
  if (c.error) EXPECT_EQ(page->error() ? page->error()->of(core) : QString(), QString::fromUtf8(c.error));
  else EXPECT_FALSE(page->error());
  EXPECT_EQ(page->recorded().has_value(), c.recorded);
  EXPECT_EQ(page->form().targetId.has_value(), !c.recorded) << "the entry stays unless recorded";
}

// The shared start of the expected record; each case adds "none" or the approval's "apr-1" to it.
const QString kRecorded = QStringLiteral("record menu_item latte Small 2 pcs [expired] [-] approval ");

// A refusal stops before any call and shows the decision's own reason. A dismissed sheet also
// sends nothing, but shows no error. In RecordForbidden the preview allowed it, so the record goes
// out and the banner comes from the failure.
INSTANTIATE_TEST_SUITE_P(
    Decisions, WasteDecisions,
    ::testing::Values(
        DecisionCase{"Allow", "allow", false, false, {kRecorded + "none"}, nullptr, true},
        DecisionCase{"ApprovedByAManager", "needs_approval", true, false, {"approve 9999", kRecorded + "apr-1"},
                     nullptr, true},
        DecisionCase{"ApprovalDismissed", "needs_approval", false, false, {}, nullptr, false},
        DecisionCase{"Refused", "refused", false, false, {}, "Over the write-off limit", false},
        DecisionCase{"RecordForbidden", "allow", false, true, {kRecorded + "none"},
                     "Only a manager may write this off", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WastePage, ASuccessEmptiesTheEntryAndTellsTheLabel) {
  page->searchText()->setText(QStringLiteral("lat"));
  fill();
  page->noteText()->setText(QStringLiteral("dropped"));
  record();
  // The part after the dot is the summary the fake core returned, not a text built from the form.
  EXPECT_EQ(page->recorded(), test::enText("waste.recorded") + QStringLiteral(" · 2 Latte"));
  for (KavroTextController* text : {page->searchText(), page->quantityText(), page->noteText()})
    EXPECT_TRUE(text->text().isEmpty());
  EXPECT_TRUE(page->form().reason.isEmpty());
  EXPECT_FALSE(page->recordButton()->isButtonEnabled());
  EXPECT_EQ(page->form().kind, waste::kMenuItem);
  page->pickItem(kCookie);
  EXPECT_FALSE(page->recorded()) << "the banner stays until the next pick";
}

TEST_F(WastePage, ASecondRecordWhileOneRunsSendsNothing) {
  // Keeps the first record unanswered, so the page is still busy when the second is asked for.
  core.hold(QStringLiteral("recordWaste"));
  fill();
  launch(page->record());
  // No settling between the two launches: the second must be turned away while the first is in
  // progress.
  launch(page->record());
  scene.settle();
  EXPECT_TRUE(page->busy());
  EXPECT_EQ(core.waiting(QStringLiteral("recordWaste")), 1);
  core.releaseAll(QStringLiteral("recordWaste"));
  scene.settle();
  // Counted after the release too, so a second record that had merely been queued would show up
  // here.
  EXPECT_EQ(records().size(), 1);
  EXPECT_FALSE(page->busy());
}

// The store is searched once for each new text or kind, never again for a keystroke elsewhere on the
// page; what it found is listed.
TEST_F(WastePage, TheSearchReadsTheStoreOnlyWhenItsTextOrKindChanges) {
  // These callbacks replace the ones from SetUp once the page is shown, so a search made at the
  // start is not counted.
  QStringList searched;
  core.onWasteItems = [&](const QString& text) {
    searched << QStringLiteral("items ") + text;
    return QList<WasteItemView>{kLatte};
  };
  core.onWasteIngredients = [&](const QString& text) {
    searched << QStringLiteral("ingredients ") + text;
    return QList<WasteIngredientView>{kMilk};
  };
  page->searchText()->setText(QStringLiteral("la"));
  scene.settle();
  // Two quantities and a reason redraw the page without touching the search; none of them may add
  // an entry to searched.
  page->quantityText()->setText(QStringLiteral("2"));
  page->quantityText()->setText(QStringLiteral("25"));
  page->setReason(QStringLiteral("expired"));
  scene.settle();
  EXPECT_EQ(searched, QStringList{QStringLiteral("items la")});
  EXPECT_TRUE(page->findChild<KavroListRow*>(QStringLiteral("waste.result.latte")));
  page->setKind(waste::kIngredient);
  scene.settle();
  // Switching the kind also clears the search text, so the second search has nothing after
  // "ingredients ".
  EXPECT_EQ(searched, (QStringList{QStringLiteral("items la"), QStringLiteral("ingredients ")}));
  EXPECT_TRUE(page->findChild<KavroListRow*>(QStringLiteral("waste.result.milk")));
}

TEST_F(WastePage, AFailingSearchReplacesThePage) {
  core.onWasteItems = [](const QString&) -> QList<WasteItemView> {
    throw KavroError::offline(QStringLiteral("no network"));
  };
  // The text must change for the page to search again and meet the failing answer.
  page->searchText()->setText(QStringLiteral("x"));
  scene.settle();
  EXPECT_TRUE(page->failurePage()->isVisibleTo(page));
  // The expected text is built from the same error through UiText, so the test does not depend on
  // its wording.
  EXPECT_EQ(page->failurePage()->findChild<NoticeBanner*>()->text(),
            UiText::fromError(KavroError::offline(QStringLiteral("no network"))).of(core));
}

TEST(WasteScreens, RenderForPeopleToLookAt) {
  // One picture: setUp brings a fresh page into the state, and shows holds the text keys the
  // picture is checked for.
  struct ScreenCase {
    const char* name;
    QSize size;
    std::function<void(WastePage&)> setUp;
    test::Shown::Sees shows;
  };
  const QList<ScreenCase> cases{
      {"empty_phone", test::kPhone.size, [](WastePage&) {}, {{"", "waste.title"}}},
      {"item_with_sizes_tablet", test::kTablet.size,
       [](WastePage& t) {
         t.page->searchText()->setText(QStringLiteral("l"));
         t.page->pickItem(kLatte);
       },
       {{"", "waste.size"}}},
      {"ingredient_preview_phone", test::kPhone.size,
       [](WastePage& t) {
         // Kind first, then the pick, as the switch would otherwise clear it.
         t.page->setKind(waste::kIngredient);
         t.page->pickIngredient(kMilk);
         t.page->quantityText()->setText(QStringLiteral("1.5"));
         t.page->setReason(QStringLiteral("spilled"));
       },
       {{"", "waste.kind_ingredient"}}},
      {"recorded_tablet", test::kTablet.size,
       [](WastePage& t) {
         t.fill();
         t.record();
       },
       {{"", "waste.recorded"}}},
      {"refused_tablet", test::kTablet.size,
       [](WastePage& t) {
         // Has to precede fill(), whose preview brings the refusal to the page.
         t.decision = QStringLiteral("refused");
         t.fill();
         t.record();
       },
       {{"", "waste.title"}}},
      {"search_failed_phone", test::kPhone.size, [](WastePage& t) {
         t.core.onWasteItems = [](const QString&) -> QList<WasteItemView> {
           throw KavroError::offline(QStringLiteral("no network"));
         };
         t.page->searchText()->setText(QStringLiteral("x"));
       },
       {{"", "history.retry"}}}};
  for (const test::Look& look : test::kLooks) {
    for (const ScreenCase& row : cases) {
      // A fixture made by hand: googletest does not call SetUp for it, so the constructor does,
      // and TestBody is defined only because the base leaves it pure virtual. Each look and case
      // gets its own page, so no state carries over.
      struct Page : WastePage {
        Page(QSize size, const test::Look& look) : WastePage(size, look) { SetUp(); }
        void TestBody() override {}
      } t(row.size, look);
      row.setUp(t);
      t.scene.settle();
      // The look is part of the name, so pictures of different looks do not overwrite each other.
      // Right-to-left looks are checked against the Arabic texts, the others against the English
      // ones.
      EXPECT_TRUE(test::Shown::render(&t.scene.page, QStringLiteral("waste_%1_%2")
                                                           .arg(QLatin1StringView(row.name), QLatin1StringView(look.name)))
                      .whole(row.shows, test::textsOf(QString::fromLatin1(look.rtl ? "ar" : "en"))))
          << row.name;
    }
  }
}

}  // namespace
}  // namespace kavro
