// The loyalty records as the front-end reads them: a member's balance and progress, the charge sheet's
// loyalty row and reward rows with the balance left, and the award answer's headline and detail.
#include <gtest/gtest.h>

#include <QHash>

#include "records/loyalty_rules.h"
#include "toolkit/bidi_text.h"

namespace kavro::loyalty {
namespace {

// Texts answer their keys, so a test sees which key was asked for; the counted units and the balance
// left answer in their forms.
const auto keys = [](const QString& key) {
  // Built on the first call and shared by later ones. The plain and ".one" forms differ in
  // wording, so a wrong plural choice shows up in the compared text.
  static const QHash<QString, QString> forms{
      {QStringLiteral("loyalty.unit_points"), QStringLiteral("{count} points")},
      {QStringLiteral("loyalty.unit_points.one"), QStringLiteral("{count} point")},
      {QStringLiteral("loyalty.unit_orders"), QStringLiteral("{count} orders")},
      {QStringLiteral("loyalty.unit_orders.one"), QStringLiteral("{count} order")},
      {QStringLiteral("loyalty.left"), QStringLiteral("{units} left")}};
  // A key with no form comes back as itself, which is why expected values below can be bare keys
  // such as "loyalty.reward_earned".
  return forms.value(key, key);
};
const QString kEn = QStringLiteral("en");

// A count as a text shows it: its digits kept left to right.
QString n(qint64 count) {
  // Expected figures pass through the same helper the expectations use for "3 / 8", so a
  // comparison also covers whatever direction marks it adds, not just the digits.
  return bidi::ltr(QString::number(count));
}
const QString kHuda = bidi::isolate(u"Huda Salem");

// The id and name stay fixed so that kHuda fits the lines built from any member made here. Balance
// and goal are independent, so a balance may pass its goal.
LoyaltyMemberView member(qint64 balance, qint64 goal, QString unitKind = QStringLiteral("points")) {
  return LoyaltyMemberView({.id = QStringLiteral("lm-1"),
                            .name = QStringLiteral("Huda Salem"),
                            .unitKind = unitKind,
                            .balance = balance,
                            .goal = goal});
}

struct MemberCase {
  const char* name;
  LoyaltyMemberView member;
  QString balance;
  QString progress;
};

class MemberText : public ::testing::TestWithParam<MemberCase> {};

TEST_P(MemberText, BalanceAndProgress) {
  // The balance needs the language and the progress does not, so the two are checked separately
  // from the same member.
  EXPECT_EQ(balanceText(keys, kEn, GetParam().member), GetParam().balance);
  EXPECT_EQ(progressText(keys, GetParam().member), GetParam().progress);
}

// Progress turns into the reward text once the balance reaches the goal: 3 of 8 stays as figures,
// while 10 of 10 and 12 of 10 do not. A goal of 0 is the exception, since 5 would otherwise count
// as beyond it. For units, "visits" reads as orders and an unknown kind such as "stamps" falls
// back to points; a balance of 1 takes the ".one" form.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemberText,
    ::testing::Values(
        MemberCase{"NoGoalShowsTheFigures", member(5, 0), n(5) + " points", bidi::ltr(u"5 / 0")},
        MemberCase{"BelowTheGoal", member(3, 8), n(3) + " points", bidi::ltr(u"3 / 8")},
        MemberCase{"GoalReached", member(10, 10), n(10) + " points", "loyalty.reward_earned"},
        MemberCase{"BeyondTheGoal", member(12, 10), n(12) + " points", "loyalty.reward_earned"},
        MemberCase{"OneOrderIsSingular", member(1, 8, QStringLiteral("visits")), n(1) + " order",
                   bidi::ltr(u"1 / 8")},
        MemberCase{"OnePointIsSingular", member(1, 8), n(1) + " point", bidi::ltr(u"1 / 8")},
        MemberCase{"VisitsCountOrders", member(2, 8, QStringLiteral("visits")), n(2) + " orders",
                   bidi::ltr(u"2 / 8")},
        MemberCase{"AnyOtherUnitIsPoints", member(2, 8, QStringLiteral("stamps")), n(2) + " points",
                   bidi::ltr(u"2 / 8")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoyaltyRow, ShownForAProgrammeThatIsOnAndNoOnlineOrder) {
  // The blank name is two spaces rather than empty, so the caption has to treat whitespace as no
  // name at all.
  const LoyaltyProgrammeView on(true, QString(), QStringLiteral("  "), QString());
  const LoyaltyProgrammeView off(false, QString(), QStringLiteral("Coffee card"), QString());
  EXPECT_TRUE(showsLoyaltyRow(on, false));
  EXPECT_FALSE(showsLoyaltyRow(on, true));
  EXPECT_FALSE(showsLoyaltyRow(off, false));
  // With no programme loaded the row stays hidden, the same answer as for one that is off.
  EXPECT_FALSE(showsLoyaltyRow(std::nullopt, false));

  EXPECT_EQ(rowCaption(keys, on), QStringLiteral("charge.member"));
  // The caption looks at the name alone: a programme that is off still gives its own name, as
  // showsLoyaltyRow is what decides visibility.
  EXPECT_EQ(rowCaption(keys, off), QStringLiteral("Coffee card"));
  // The goal of 8 leaves no trace here; progress joins the name and balance only in the award
  // detail.
  EXPECT_EQ(memberLine(keys, kEn, member(5, 8)), kHuda + " · " + n(5) + " points");
}

// --- reward rows ---------------------------------------------------------------------------------------

RewardLineInput line(const char* name, qint32 quantity) {
  return RewardLineInput({.name = QString::fromUtf8(name), .quantity = quantity});
}

// The index is a position in kLines, not an id. The note and the flag that hides it are separate,
// so a case can carry a note that must not be shown.
RewardLineState state(quint32 index, bool selectable, qint32 picked, std::optional<QString> note = std::nullopt,
                      bool hideNote = false) {
  return RewardLineState({.lineIndex = index,
                          .selectable = selectable,
                          .picked = picked,
                          .hideNote = hideNote,
                          .note = note,
                          .trailingLabel = QStringLiteral("8 pts")});
}

// The balance defaults to 3, which is where the repeated "3 points left" in the cases comes from.
RewardBoardView board(QList<RewardLineState> states, qint64 left = 3, std::optional<QString> note = std::nullopt) {
  return RewardBoardView({.lines = states, .balanceLeft = left, .note = note});
}

// The ticked flag fills two fields, the tick itself and the free mark after the count, so an
// expected row built here has both or neither. The trailing label must match the one state() sets.
RewardRow row(quint32 index, const char* title, bool selectable, bool ticked, std::optional<QString> count = {},
              std::optional<QString> note = {}) {
  return RewardRow{index, QString::fromUtf8(title), selectable, ticked, count, ticked, note, QStringLiteral("8 pts")};
}

// Valid indexes run from 0 to 3. The quantities matter as well: a single Americano shows no count
// when picked, while Croissant with 3 and Muffin with 2 show one.
const QList<RewardLineInput> kLines{line("Americano", 1), line("Croissant", 3), line("Latte", 1), line("Muffin", 2)};

struct BoardCase {
  const char* name;
  RewardBoardView board;
  QList<RewardRow> rows;
  // Null means no balance line is drawn, which differs from a line with empty text.
  std::optional<QString> balanceLine;
};

class RewardBoard : public ::testing::TestWithParam<BoardCase> {};

TEST_P(RewardBoard, RowsAndBalanceLeft) {
  // The computed rows are passed on to the balance line, because that line disappears when there
  // are no rows. A mistake in the rows can therefore fail both expectations.
  const QList<RewardRow> rows = rewardRows(GetParam().board, kLines);
  EXPECT_EQ(rows, GetParam().rows);
  EXPECT_EQ(balanceLeftLine(keys, kEn, GetParam().board, rows, QStringLiteral("points")), GetParam().balanceLine);
}

const QString kNote = QStringLiteral("This item is in a deal, so it can't also be a reward.");

// A row that can't be selected survives only if it has a note, even a hidden one: the two noteless
// states in NothingClaimableHasNoBalanceLine vanish and take the balance line with them. The count
// is picked over the line's quantity, so 2 of 3 Croissants give "2/3". A balance of 0 still gets
// its line, and the board's own note is joined after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RewardBoard,
    ::testing::Values(
        BoardCase{"SelectableRowUnpicked", board({state(0, true, 0)}), {row(0, "Americano", true, false)},
                  n(3) + " points left"},
        BoardCase{"PickedSingleShowsTheFreeMarkWithoutACount", board({state(0, true, 1)}),
                  {row(0, "Americano", true, true)}, n(3) + " points left"},
        BoardCase{"PickedTwoOfThreeShowsTheCount", board({state(1, true, 2)}),
                  {row(1, "Croissant", true, true, QStringLiteral("2/3"))},
                  n(3) + " points left"},
        BoardCase{"UnselectableWithANoteIsShownWithIt", board({state(2, false, 0, kNote)}),
                  {row(2, "Latte", false, false, std::nullopt, kNote)},
                  n(3) + " points left"},
        BoardCase{"AHiddenNoteStillShowsTheRow", board({state(2, false, 0, kNote, true)}),
                  {row(2, "Latte", false, false)}, n(3) + " points left"},
        BoardCase{"APickedRowDropsItsNote", board({state(3, true, 1, kNote)}),
                  {row(3, "Muffin", true, true, QStringLiteral("1/2"))},
                  n(3) + " points left"},
        BoardCase{"TheBoardsNoteFollowsTheBalance", board({state(0, true, 0)}, 0, QStringLiteral("Earned twice")),
                  {row(0, "Americano", true, false)},
                  n(0) + " points left · Earned twice"},
        BoardCase{"NothingClaimableHasNoBalanceLine", board({state(0, false, 0), state(1, false, 0)}), {},
                  std::nullopt},
        // A state naming a line the sheet does not hold is left out rather than read past the list.
        BoardCase{"AStateBeyondTheLinesIsLeftOut", board({state(4, true, 0), state(0, true, 0)}),
                  {row(0, "Americano", true, false)}, n(3) + " points left"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- award -------------------------------------------------------------------------------------------

LoyaltyAwardOutcome outcome(bool queued, bool collected, qint64 units,
                            std::optional<LoyaltyMemberView> who = std::nullopt) {
  // The flags and units are set independently, so a case can raise two conditions at once and show
  // which one wins.
  return LoyaltyAwardOutcome(
      {.member = who, .queued = queued, .alreadyCollected = collected, .units = units});
}

struct AwardCase {
  const char* name;
  LoyaltyAwardOutcome outcome;
  QString headline;
  QString detail;
};

class AwardText : public ::testing::TestWithParam<AwardCase> {};

TEST_P(AwardText, HeadlineAndDetail) {
  EXPECT_EQ(awardHeadline(keys, GetParam().outcome), GetParam().headline);
  EXPECT_EQ(awardDetail(keys, kEn, GetParam().outcome), GetParam().detail);
}

// Queued is decided first, then already collected, and only then do the units count. Any change
// other than 0 reads as points added, so -2 does too. A queued award shows the hint in place of
// member details; the others join name, balance and progress, so 8 of 8 visits gives "8 orders"
// followed by the reward text.
INSTANTIATE_TEST_SUITE_P(
    Cases, AwardText,
    ::testing::Values(
        AwardCase{"QueuedWinsOverCollected", outcome(true, true, 1), "loyalty.points_queued", "loyalty.queued_hint"},
        AwardCase{"AlreadyCollected", outcome(false, true, 1, member(6, 8)), "loyalty.already_collected",
                  kHuda + " — " + n(6) + " points · " + bidi::ltr(u"6 / 8")},
        AwardCase{"UnitsAdded", outcome(false, false, 1, member(8, 8, QStringLiteral("visits"))),
                  "loyalty.points_added", kHuda + " — " + n(8) + " orders · loyalty.reward_earned"},
        AwardCase{"UnitsTakenAwayAreStillAChange", outcome(false, false, -2, member(4, 8)), "loyalty.points_added",
                  kHuda + " — " + n(4) + " points · " + bidi::ltr(u"4 / 8")},
        AwardCase{"NoUnits", outcome(false, false, 0, member(4, 8)), "loyalty.no_points",
                  kHuda + " — " + n(4) + " points · " + bidi::ltr(u"4 / 8")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro::loyalty
