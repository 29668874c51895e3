#pragma once
// How the front-end reads the loyalty records: the unit word, a member's balance and progress, the
// charge sheet's loyalty row and reward rows with the balance left, and what an award answer says.
// Pure functions shared by the charge sheet, the done card and the order history's award sheet.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "core_bridge/function_ref.h"
#include "core_bridge/generated/api/loyalty.h"

namespace kavro::loyalty {

using TextLookup = FunctionRef<QString(const QString& key)>;

// The counted key of a unit: "visits" counts orders; any other unit is points.
QString unitKey(const QString& unitKind);
// "5 points", in the form the count takes in `locale`'s language.
QString balanceText(TextLookup tr, const QString& locale, const LoyaltyMemberView& member);
// "5 / 8", or "loyalty.reward_earned" once a goal above 0 is reached.
QString progressText(TextLookup tr, const LoyaltyMemberView& member);

// Whether the charge sheet shows its loyalty row: the programme is on and the sale is no online order.
bool showsLoyaltyRow(const std::optional<LoyaltyProgrammeView>& programme, bool onlineOrder);
// The loyalty row's caption: the programme's name, or "charge.member" when it is blank.
QString rowCaption(TextLookup tr, const LoyaltyProgrammeView& programme);
// The loyalty row with a member: "Huda Salem · 5 points".
QString memberLine(TextLookup tr, const QString& locale, const LoyaltyMemberView& member);

// One reward row of the charge sheet.
struct RewardRow {
  quint32 lineIndex = 0;  // what a tap sends to toggleReward
  QString title;          // the reward line's name
  bool selectable = false;
  bool ticked = false;
  std::optional<QString> count;  // "2/3": picked of the line's quantity, only above a quantity of 1
  bool free = false;             // the bold "charge.free" mark follows
  std::optional<QString> note;   // under the title
  QString trailing;
  friend bool operator==(const RewardRow&, const RewardRow&) = default;
};

// The rows the board shows, in its order: the states that are selectable or carry a note, each read
// with the reward line it names (a state naming no line is left out).
QList<RewardRow> rewardRows(const RewardBoardView& board, const QList<RewardLineInput>& lines);
// Under the rows: "3 points left" ("loyalty.left" around the counted balance), and " · " with the board's note. None when no row is shown (the sheet
// says "loyalty.nothing_claimable" instead).
std::optional<QString> balanceLeftLine(TextLookup tr, const QString& locale, const RewardBoardView& board,
                                       const QList<RewardRow>& rows, const QString& unitKind);

// What an award answer says: the first of queued, already collected, units added, no points.
QString awardHeadline(TextLookup tr, const LoyaltyAwardOutcome& outcome);
// "Huda Salem — 6 points · 6 / 8", or "loyalty.queued_hint" when the answer names no member.
QString awardDetail(TextLookup tr, const QString& locale, const LoyaltyAwardOutcome& outcome);

}  // namespace kavro::loyalty
