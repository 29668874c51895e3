/*
 * Decides how till rows, cash movements and the open-bills notice read on screen. rowStatus and
 * the movement functions turn record fields into text keys, tones and titles. openBillsText builds
 * its sentence from the smaller notice rules, with openBillsWarn deciding whether the old-bills
 * part is added. withOwnOpenTill completes a list of tills with the caller's own open one, as a
 * row that rowStatus reads like the others.
 */
#include "records/till_rules.h"

#include <algorithm>

namespace kavro::till {

namespace {

constexpr QChar kLeftToRightIsolate{0x2066};
constexpr QChar kFirstStrongIsolate{0x2068};
constexpr QChar kPopIsolate{0x2069};
const QString kJoin = QStringLiteral(" \u00b7 ");

QString ltr(const QString& text) {
  return kLeftToRightIsolate + text + kPopIsolate;
}

QString isolate(const QString& text) {
  return kFirstStrongIsolate + text + kPopIsolate;
}

QString withValue(QString text, const QString& placeholder, const QString& value) {
  return text.replace(placeholder, value);
}

}  // namespace

// The order matters: an open till reads as open whatever its status, and a forced close hides any
// difference. A closed till with no recorded difference is plain closed, which is not the same as
// balanced, where the difference is 0.
RowStatus rowStatus(const TillSummaryView& till) {
  if (till.open()) return {QStringLiteral("tills.open_now"), Tone::accent};
  if (till.status() == TillStatus::forceClosed) return {QStringLiteral("tills.force_closed"), Tone::danger};
  const std::optional<qint64> difference = till.differenceMinor();
  if (!difference) return {QStringLiteral("tills.closed"), Tone::neutral};
  if (*difference < 0) return {QStringLiteral("tills.short"), Tone::danger};
  if (*difference > 0) return {QStringLiteral("tills.over"), Tone::warning};
  return {QStringLiteral("tills.balanced"), Tone::success};
}

QString movementTitleKey(const CashMovementView& movement) {
  // An unreadable kind falls back on the sign: -500 reads as a pay-out, 0 and above as a pay-in. A
  // recognised kind wins over the sign.
  switch (cashMovementKindFromWire(movement.kind()).value_or(
      movement.amountMinor() < 0 ? CashMovementKind::payOut : CashMovementKind::payIn)) {
    case CashMovementKind::safeDrop: return QStringLiteral("cash.kind.safe_drop");
    case CashMovementKind::correction: return QStringLiteral("cash.kind.correction");
    case CashMovementKind::payIn: return QStringLiteral("cash.pay_in");
    // An expense advance has no title of its own and shares the pay-out's.
    case CashMovementKind::payOut:
    case CashMovementKind::expenseAdvance: break;
  }
  return QStringLiteral("cash.pay_out");
}

QString movementTitle(const CashMovementView& movement, TextLookup tr) {
  const QString title = tr(movementTitleKey(movement));
  if (movement.note().trimmed().isEmpty()) return title;
  return title + kJoin + movement.note();
}

// Amounts are signed, so 2000 in and 500 out leave 1500; an empty list gives 0.
qint64 ledgerNetMinor(const QList<CashMovementView>& movements) {
  qint64 net = 0;
  for (const CashMovementView& m : movements) net += m.amountMinor();
  return net;
}

bool showsOpenBills(const OpenBillsNoticeView& notice) {
  return notice.billCount() > 0;
}

bool openBillsWarn(const OpenBillsNoticeView& notice) {
  return notice.oldBillCount() > 0;
}

std::optional<QString> openBillsSince(const OpenBillsNoticeView& notice) {
  return notice.since() ? notice.since() : notice.sinceFallback();
}

QString openBillsText(const OpenBillsNoticeView& notice, TextLookup tr, FunctionRef<QString(const QString&)> stamp) {
  const std::optional<QString> since = openBillsSince(notice);
  QString text = withValue(tr(QStringLiteral("till.open_bills_notice")), QStringLiteral("{count}"),
                           ltr(QString::number(notice.billCount())));
  // With neither stamp the placeholder becomes a dash, so the sentence doesn't show a raw
  // "{since}".
  text = withValue(text, QStringLiteral("{since}"), since ? isolate(stamp(*since)) : QStringLiteral("\u2014"));
  if (!openBillsWarn(notice)) return text;
  QString old = withValue(tr(QStringLiteral("till.old_bills")), QStringLiteral("{count}"),
                          ltr(QString::number(notice.oldBillCount())));
  old = withValue(old, QStringLiteral("{hours}"), ltr(QString::number(notice.oldHours())));
  return text + kJoin + old;
}

// Prefers name and code together, then whichever one exists, then the general device text. Each
// part is isolated so that its direction can't reorder its neighbour.
QString elsewhereDeviceLabel(const TillElsewhereView& elsewhere, TextLookup tr) {
  const std::optional<QString>& name = elsewhere.deviceName();
  const std::optional<QString>& code = elsewhere.deviceCode();
  if (name && code) return isolate(*name) + kJoin + ltr(*code);
  if (name) return isolate(*name);
  if (code) return isolate(*code);
  return isolate(tr(QStringLiteral("till.z_device")));
}

// Returns the rows unchanged when there is no own till, when it is closed, or when its id is
// already listed, so this call can't list a till twice. Otherwise the own till goes first and the
// rest keep their order.
QList<TillSummaryView> withOwnOpenTill(const QList<TillSummaryView>& rows, const std::optional<TillView>& own) {
  if (!own || !own->open()) return rows;
  const bool listed = std::any_of(rows.begin(), rows.end(),
                                  [&](const TillSummaryView& row) { return row.tillId() == own->tillId(); });
  if (listed) return rows;
  QList<TillSummaryView> out;
  out.reserve(rows.size() + 1);
  out << TillSummaryView({.tillId = own->tillId(),
                          .tellerName = own->tellerName(),
                          .openedAt = own->openedAt(),
                          .openingFloatMinor = own->openingFloatMinor(),
                          .status = own->status(),
                          .open = own->open(),
                          .auxLabel = own->tillLabel(),
                          .auxCode = own->auxCode(),
                          .auxFlag = own->auxFlag()});
  out << rows;
  return out;
}

}  // namespace kavro::till
