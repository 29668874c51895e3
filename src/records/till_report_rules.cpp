/*
 * Turns till records into rows, labels and tones for the report sheet, and checks the close form
 * before a till closes. reportSheet gathers the sheet from helpers such as taxLines and
 * drawerLines, which decide for themselves what to leave out. On the close side, methodsToCheck
 * picks the methods that closeValidation and reconciliationInputs both walk, so validation and
 * sending cover the same set. Amounts stay integers in minor units, and translated texts, stamps
 * and money come from the callbacks passed in.
 */
#include "records/till_report_rules.h"

namespace kavro::till {

namespace {

// Unicode direction marks. Each opener needs the pop after its text, or the isolate runs on into
// what follows.
constexpr QChar kLeftToRightIsolate{0x2066};
constexpr QChar kFirstStrongIsolate{0x2068};
constexpr QChar kPopIsolate{0x2069};
const QString kJoin = QStringLiteral(" \u00b7 ");

// For numbers and codes, which must keep their left-to-right order even inside a right-to-left
// sentence.
QString ltr(const QString& text) {
  return kLeftToRightIsolate + text + kPopIsolate;
}

QString isolate(const QString& text) {
  return kFirstStrongIsolate + text + kPopIsolate;
}

// The label, then " · " and the extra when it is not blank after trimming.
QString joined(const QString& label, const std::optional<QString>& extra) {
  if (!extra || extra->trimmed().isEmpty()) return label;
  return label + kJoin + extra->trimmed();
}

AmountLine line(TextLookup tr, const char* key, qint64 amountMinor) {
  const QString k = QString::fromLatin1(key);
  return AmountLine{k, tr(k), amountMinor, false, std::nullopt};
}

// No device code means no line at all. Code "A1" with numbers 1 and 40 adds "A1-1…A1-40"; the
// range needs both ends, so a single number is left out.
std::optional<QString> deviceLine(const TillReportView& r, TextLookup tr) {
  if (!r.deviceCode()) return std::nullopt;
  const QString& code = *r.deviceCode();
  QString text = tr(QStringLiteral("till.z_device")) + QLatin1Char(' ') + ltr(code);
  if (r.firstNumber() && r.lastNumber())
    text += kJoin + ltr(code + QLatin1Char('-') + QString::number(*r.firstNumber()) + QStringLiteral("\u2026") + code +
                        QLatin1Char('-') + QString::number(*r.lastNumber()));
  return text;
}

QList<AmountLine> taxLines(const TillReportView& r, TextLookup tr) {
  QList<AmountLine> out;
  // With no tax, no service and no waived service the list stays empty. Otherwise the tax line
  // comes even at 0, as when only service was charged.
  if (r.taxMinor() == 0 && r.serviceMinor() == 0 && r.serviceWaivedCount() <= 0) return out;
  out << line(tr, "till.total_tax", r.taxMinor());
  if (r.serviceMinor() != 0) out << line(tr, "till.total_service", r.serviceMinor());
  if (r.serviceWaivedCount() > 0) {
    AmountLine waived = line(tr, "till.service_waived", r.serviceWaivedMinor());
    waived.label += QStringLiteral(" (") + ltr(QString::number(r.serviceWaivedCount())) + QLatin1Char(')');
    out << waived;
  }
  return out;
}

QList<AmountLine> drawerLines(const TillReportView& r, TextLookup tr) {
  QList<AmountLine> out;
  out << line(tr, "till.opening_cash", r.openingFloatMinor());
  // Needs both the flag and a suggested amount, as the line shows their difference: opening with
  // 9500 where 10000 was suggested gives -500.
  if (r.openingMismatch() && r.suggestedOpeningMinor()) {
    AmountLine mismatch = line(tr, "till.opening_mismatch", r.openingFloatMinor() - *r.suggestedOpeningMinor());
    mismatch.label = joined(mismatch.label, r.openingReason());
    out << mismatch;
  }
  out << line(tr, "till.payments", r.paymentsMinor());
  if (r.cashInMinor() > 0) out << line(tr, "till.cash_in", r.cashInMinor());
  // Outflows are read as positive amounts and negated for the line: 2000 paid out shows as -2000.
  if (r.cashOutMinor() > 0) out << line(tr, "till.cash_out", -r.cashOutMinor());
  if (r.voidedMinor() > 0) out << line(tr, "history.voided", -r.voidedMinor());
  if (r.refundsMinor() > 0) {
    AmountLine refunds = line(tr, "till.refunds", -r.refundsMinor());
    refunds.label += kJoin + ltr(QString::number(r.refundCount()));
    out << refunds;
    // The cash part gets its own line only when it differs from the whole: 5000 refunded with 3000
    // in cash gives -5000, then -3000.
    if (r.refundsCashMinor() != r.refundsMinor()) out << line(tr, "till.refunds_cash", -r.refundsCashMinor());
  }
  if (r.cashInRefundedMinor() > 0) out << line(tr, "till.cash_in_refunded", r.cashInRefundedMinor());
  AmountLine expected = line(tr, "till.expected_cash", r.expectedCashMinor());
  expected.emphasised = true;
  out << expected;
  if (r.countedCashMinor()) {
    out << line(tr, "till.counted_cash", *r.countedCashMinor());
    // Counted minus expected, so a shortage is negative and agrees with the "short" status set
    // below.
    AmountLine difference = line(tr, "till.difference", *r.countedCashMinor() - r.expectedCashMinor());
    difference.status = countStatus(*r.countedCashMinor(), r.expectedCashMinor());
    out << difference;
  }
  return out;
}

}  // namespace

// Equality is exact: a single minor unit off is already short or over.
RowStatus countStatus(qint64 countedMinor, qint64 expectedMinor) {
  if (countedMinor < expectedMinor) return {QStringLiteral("tills.short"), Tone::danger};
  if (countedMinor > expectedMinor) return {QStringLiteral("tills.over"), Tone::warning};
  return {QStringLiteral("tills.balanced"), Tone::success};
}

RowStatus reconciliationStatus(const QString& status) {
  if (status == ReconcileStatus::checked) return {QStringLiteral("till.reconcile_checked"), Tone::success};
  if (status == ReconcileStatus::disagreed) return {QStringLiteral("till.reconcile_disagree"), Tone::danger};
  return {QStringLiteral("till.reconcile_unreviewed"), Tone::neutral};
}

// Whether the till reads as open depends on `end` alone, not on the report's fields, so a caller
// showing a closed till must pass an end.
QString reportSubtitle(const TillReportView& r, const std::optional<TillEnd>& end, TextLookup tr, StampText stamp) {
  const auto said = [&](const char* key, const QString& at) {
    return tr(QString::fromLatin1(key)) + QLatin1Char(' ') + stamp(at);
  };
  const QString teller = isolate(r.tellerName());
  if (!end) return teller + kJoin + said("till.open_since", r.openedAt());
  return teller + kJoin + said("till.opened_at", r.openedAt()) + kJoin +
         (end->closedAt ? said("till.closed_at", *end->closedAt) : said("till.closed_report_at", end->takenAt));
}

ReportSheet reportSheet(const TillReportView& r, TextLookup tr, StampText stamp) {
  ReportSheet sheet;
  // No end is passed, so this subtitle takes the open form; the closed form needs a separate
  // reportSubtitle call.
  sheet.subtitle = reportSubtitle(r, std::nullopt, tr, stamp);
  sheet.offline = !r.online();
  if (r.flagged()) sheet.badges << RowStatus{QStringLiteral("till.flagged_badge"), Tone::warning};
  if (r.verification() == TillVerification::unverified)
    sheet.badges << RowStatus{QStringLiteral("till.unverified_badge"), Tone::warning};
  sheet.deviceLine = deviceLine(r, tr);
  // A missing count is taken as 0, so the value is dereferenced only when it is there.
  if (r.oldBillCount().value_or(0) > 0)
    sheet.oldBillsLine = tr(QStringLiteral("till.z_old_bills")) + QLatin1Char(' ') + ltr(QString::number(*r.oldBillCount()));

  sheet.stats << line(tr, "till.payments", r.paymentsMinor());
  sheet.stats << line(tr, "till.expected_cash", r.expectedCashMinor());
  if (r.countedCashMinor()) {
    AmountLine counted = line(tr, "till.counted_cash", *r.countedCashMinor());
    counted.status = countStatus(*r.countedCashMinor(), r.expectedCashMinor());
    sheet.stats << counted;
  }
  for (const TillReportPaymentLine& p : r.payments()) sheet.payments << PaymentRow{p.method(), p.orderCount(), p.totalMinor()};
  sheet.tax = taxLines(r, tr);
  for (const ReconciliationLineView& l : r.reconciliation())
    sheet.reconciliation << ReconciliationRow{l.methodId(), joined(l.label(), l.note()), l.systemMinor(), l.amountMinor(),
                                              reconciliationStatus(l.status())};
  for (const TillReportCashLine& c : r.cashLines())
    sheet.cash << CashRow{c.at() + QString::number(c.amountMinor()) + c.note(),
                          c.note().trimmed().isEmpty() ? c.tellerName() : c.note(), c.tellerName(), c.at(),
                          c.amountMinor()};
  sheet.drawer = drawerLines(r, tr);
  return sheet;
}

QList<CloseTillMethodView> methodsToCheck(const QList<CloseTillMethodView>& methods) {
  QList<CloseTillMethodView> out;
  for (const CloseTillMethodView& m : methods)
    if (!m.isCash()) out << m;
  return out;
}

QString countedFieldKey(const CloseTillMethodView& method) {
  return QStringLiteral("counted-") + method.methodId().wire();
}

// In a blind close the order count is withheld and ordersText isn't called.
QString checkRowDetail(const CloseTillMethodView& method, bool blind, TextLookup tr,
                       FunctionRef<QString(qint64 count)> ordersText) {
  const QString system = tr(QStringLiteral("till.reconcile_system"));
  if (blind) return system;
  return system + kJoin + ordersText(method.orderCount());
}

std::optional<CountStatus> countCheckStatus(const CloseCountCheck& check) {
  if (!check.hasCount()) return std::nullopt;
  // The tones match countStatus, but the keys are the drawer's own. A difference of -500 gives
  // short with an amount of 500, since the status already tells the sign.
  const qint64 d = check.differenceMinor();
  RowStatus status{QStringLiteral("till.drawer_matches"), Tone::success};
  if (d < 0) status = {QStringLiteral("till.drawer_short"), Tone::danger};
  if (d > 0) status = {QStringLiteral("till.drawer_over"), Tone::warning};
  return CountStatus{status, d < 0 ? -d : d, check.reasonRequired()};
}

// Walks the methods and not the hash, whose order isn't defined; a check stored for cash or for an
// unlisted method is therefore ignored.
QList<ReconciliationInput> reconciliationInputs(const QList<CloseTillMethodView>& methods, const MethodChecks& checks) {
  QList<ReconciliationInput> out;
  for (const CloseTillMethodView& m : methodsToCheck(methods)) {
    const auto it = checks.constFind(m.methodId());
    // No entry and an empty status are treated alike: the method is left out of what is sent.
    if (it == checks.constEnd() || it->status.isEmpty()) continue;
    const QString& status = it->status;
    if (status == ReconcileStatus::checked) {
      // An amount or note still held in the form is dropped once the method is marked as checked.
      out << ReconciliationInput(m.methodId(), status, std::nullopt, std::nullopt);
    } else if (status == ReconcileStatus::disagreed) {
      out << ReconciliationInput(m.methodId(), status, it->amountMinor, it->note.trimmed());
    } else {
      out << ReconciliationInput(m.methodId(), status, it->amountMinor, std::nullopt);
    }
  }
  return out;
}

// A count that differs from the expected cash needs a note, except in a blind close or while the
// expected amount is unknown. Counted 9500 against 10000 with a blank note is refused; the same
// count passes this test with a note.
std::optional<QString> closeValidation(const CloseForm& form) {
  if (!form.countedMinor) return QStringLiteral("till.count_required");
  if (!form.blind && form.expectedCashMinor && *form.countedMinor != *form.expectedCashMinor &&
      form.note.trimmed().isEmpty())
    return QStringLiteral("till.closing_reason_required");
  for (const CloseTillMethodView& m : methodsToCheck(form.methods)) {
    const auto it = form.checks.constFind(m.methodId());
    if (it == form.checks.constEnd() || it->status != ReconcileStatus::disagreed) continue;
    // Only a disagreement needs both an amount and a note. The amount is tested for presence, so 0
    // counts as given.
    if (!it->amountMinor || it->note.trimmed().isEmpty()) return QStringLiteral("till.reconcile_note_required");
  }
  return std::nullopt;
}

std::optional<QString> closingReason(const QString& note) {
  const QString trimmed = note.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// Stays false until a count exists and, unless the close is blind, the expected cash is loaded. It
// doesn't run closeValidation, so true doesn't mean that the form is valid.
bool asksLastTill(const std::optional<LastTillWarningView>& warning, bool busy, const CloseForm& form) {
  return warning && !busy && form.countedMinor && (form.blind || form.expectedCashMinor);
}

// A placeholder that the translation lacks is simply not filled, and its figure doesn't appear.
QString lastTillBody(const LastTillWarningView& warning, TextLookup tr, MoneyText money) {
  QString text = tr(QStringLiteral("till.last_till_body"));
  text.replace(QStringLiteral("{bills}"), ltr(QString::number(warning.billCount())));
  text.replace(QStringLiteral("{amount}"), money(warning.amountMinor()));
  text.replace(QStringLiteral("{tables}"), ltr(QString::number(warning.tableCount())));
  return text;
}

}  // namespace kavro::till
