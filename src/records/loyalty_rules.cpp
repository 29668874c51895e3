/*
 * Turns loyalty members, reward boards and award answers into the words and rows to display. Every
 * counted amount goes through one helper, which picks the plural form for the locale from the
 * unit's key. rewardRows runs before balanceLeftLine, which takes its rows to decide whether there
 * is a line at all. Nothing is kept between calls.
 */
#include "records/loyalty_rules.h"

#include "core_bridge/counted_text.h"
#include "toolkit/bidi_text.h"

namespace kavro::loyalty {

namespace {

const QString kDot = QStringLiteral(" · ");

}  // namespace

QString unitKey(const QString& unitKind) {
  return unitKind == LoyaltyUnit::visits ? QStringLiteral("loyalty.unit_orders") : QStringLiteral("loyalty.unit_points");
}

namespace {

// "1 order", "5 orders": the unit takes its count's form.
QString counted(TextLookup tr, const QString& locale, qint64 count, const QString& unitKind) {
  return PluralText::read(locale, [&tr](const QString& key) { return tr(key); }, unitKey(unitKind)).counted(count);
}

}  // namespace

QString balanceText(TextLookup tr, const QString& locale, const LoyaltyMemberView& member) {
  return counted(tr, locale, member.balance(), member.unitKind());
}

QString progressText(TextLookup tr, const LoyaltyMemberView& member) {
  // Without the test for a goal above 0, a member with no goal and a balance of 0 would count as
  // having earned a reward. A balance of 8 with a goal of 8 is earned; 7 reads "7 / 8".
  if (member.goal() > 0 && member.balance() >= member.goal()) return tr(QStringLiteral("loyalty.reward_earned"));
  // Between right-to-left words "5 / 8" would read backwards.
  return bidi::ltr(QStringLiteral("%1 / %2").arg(member.balance()).arg(member.goal()));
}

bool showsLoyaltyRow(const std::optional<LoyaltyProgrammeView>& programme, bool onlineOrder) {
  return programme && programme->enabled() && !onlineOrder;
}

QString rowCaption(TextLookup tr, const LoyaltyProgrammeView& programme) {
  const QString name = programme.name().trimmed();
  return name.isEmpty() ? tr(QStringLiteral("charge.member")) : name;
}

QString memberLine(TextLookup tr, const QString& locale, const LoyaltyMemberView& member) {
  // The name may run in the other direction from the words after it, so it is isolated before the
  // dot and the balance are joined on.
  return bidi::isolate(member.name()) + kDot + balanceText(tr, locale, member);
}

QList<RewardRow> rewardRows(const RewardBoardView& board, const QList<RewardLineInput>& lines) {
  QList<RewardRow> rows;
  for (const RewardLineState& state : board.lines()) {
    // The test looks at the note itself, not at hideNote: a state that can't be selected but has a
    // hidden note still gets a row, shown without the note.
    if (!state.selectable() && !state.note()) continue;
    // The index comes from the board, so it is checked against the list before it is used to read
    // from it.
    if (state.lineIndex() >= quint32(lines.size())) continue;
    const RewardLineInput& line = lines[qsizetype(state.lineIndex())];
    RewardRow row;
    // This is the position in `lines`, not in the returned rows; the two differ as soon as a state
    // is skipped.
    row.lineIndex = state.lineIndex();
    row.title = line.name();
    row.selectable = state.selectable();
    row.ticked = state.picked() > 0;
    row.free = row.ticked;
    // Two picked of a quantity of 3 gives "2/3"; with a quantity of 1 the tick alone says it.
    if (row.ticked && line.quantity() > 1)
      row.count = QStringLiteral("%1/%2").arg(state.picked()).arg(line.quantity());
    // A ticked row drops its note even when the board doesn't hide it.
    if (!state.hideNote() && !row.ticked) row.note = state.note();
    row.trailing = state.trailingLabel();
    rows.append(row);
  }
  return rows;
}

std::optional<QString> balanceLeftLine(TextLookup tr, const QString& locale, const RewardBoardView& board,
                                       const QList<RewardRow>& rows, const QString& unitKind) {
  if (rows.isEmpty()) return std::nullopt;
  QString line = tr(QStringLiteral("loyalty.left"))
                     .replace(QStringLiteral("{units}"), counted(tr, locale, board.balanceLeft(), unitKind));
  if (board.note()) line += kDot + *board.note();
  return line;
}

QString awardHeadline(TextLookup tr, const LoyaltyAwardOutcome& outcome) {
  // The order decides when several hold: a queued answer reads as queued whatever units it
  // carries.
  if (outcome.queued()) return tr(QStringLiteral("loyalty.points_queued"));
  if (outcome.alreadyCollected()) return tr(QStringLiteral("loyalty.already_collected"));
  if (outcome.units() != 0) return tr(QStringLiteral("loyalty.points_added"));
  return tr(QStringLiteral("loyalty.no_points"));
}

QString awardDetail(TextLookup tr, const QString& locale, const LoyaltyAwardOutcome& outcome) {
  // The hint depends on the missing member, not on queued(), so headline and detail are chosen
  // independently. With a member at 8 of 8, the last part becomes the reward text instead of the
  // fraction.
  if (!outcome.member()) return tr(QStringLiteral("loyalty.queued_hint"));
  const LoyaltyMemberView& member = *outcome.member();
  return bidi::isolate(member.name()) + QStringLiteral(" — ") + balanceText(tr, locale, member) + kDot +
         progressText(tr, member);
}

}  // namespace kavro::loyalty
