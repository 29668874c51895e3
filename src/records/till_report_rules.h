#pragma once
// How the front-end reads the close and report records: the till report as the report sheet lays it
// out (each line under its own condition, in the sheet's order), the close page's method checks, count
// status, validation and last-till question, and the reconciliation entries a close sends. Pure
// functions over the decoded records; texts come through `tr`, money stays in minor units.

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/drawer.h"
#include "core_bridge/generated/api/till.h"
#include "core_bridge/generated/api/till_review.h"
#include "records/till_rules.h"

namespace kavro::till {

using StampText = FunctionRef<QString(const QString& stamp)>;
using MoneyText = FunctionRef<QString(qint64 minor)>;

// ---- the report sheet ------------------------------------------------------------------------------

// A labelled amount: a stat card, a tax line or a drawer line. `amountMinor` is shown as it is (a
// line that takes money out carries it negated already).
struct AmountLine {
  QString key;    // the text key that names the line
  QString label;  // as shown
  qint64 amountMinor = 0;
  bool emphasised = false;
  std::optional<RowStatus> status;  // the counted cash's card and the difference line
  bool operator==(const AmountLine&) const = default;
};

struct ReconciliationRow {
  MethodId key;   // the method
  QString label;  // the label, then " · " and the trimmed note when there is one
  qint64 systemMinor = 0;
  std::optional<qint64> amountMinor;  // none shows "—"
  RowStatus status;
  bool operator==(const ReconciliationRow&) const = default;
};

struct CashRow {
  QString key;   // `at`, the amount and the note joined
  QString note;  // the teller's name when the note is blank
  QString teller;
  QString at;
  qint64 amountMinor = 0;
  bool operator==(const CashRow&) const = default;
};

struct PaymentRow {
  MethodId method;  // shown through the core's paymentMethodLabel
  qint64 orderCount = 0;
  qint64 totalMinor = 0;
  bool operator==(const PaymentRow&) const = default;
};

// A till report in the report sheet's order; an empty list or none is a part the sheet leaves out.
struct ReportSheet {
  QString subtitle;     // the teller, " · ", "till.open_since" and the stamp
  bool offline = false;  // the "chrome.offline" pill
  QList<RowStatus> badges;  // flagged, unverified
  std::optional<QString> deviceLine;
  std::optional<QString> oldBillsLine;
  QList<AmountLine> stats;  // payments, expected cash, counted cash (with its status)
  QList<PaymentRow> payments;  // empty: "till.report_no_sales"
  QList<AmountLine> tax;  // empty: no "order.tax" section
  QList<ReconciliationRow> reconciliation;
  QList<CashRow> cash;
  QList<AmountLine> drawer;
  bool operator==(const ReportSheet&) const = default;
};

ReportSheet reportSheet(const TillReportView& report, TextLookup tr, StampText stamp);

// How a report's till ended, as far as whoever opened the report knows.
struct TillEnd {
  std::optional<QString> closedAt;  // the close's stamp, from the core's record of the till when there is one
  QString takenAt;                  // else the report's own time, said as such
};
// The report sheet's subtitle: the teller, " · ", then while the till is open (no end) "till.open_since"
// and the opening; once it closed "till.opened_at" and the opening, " · ", and "till.closed_at" and the
// close, or "till.closed_report_at" and the report's own time. A closed till never reads as open.
QString reportSubtitle(const TillReportView& report, const std::optional<TillEnd>& end, TextLookup tr, StampText stamp);

// The counted cash against the expected: short (danger), over (warning), balanced (success).
RowStatus countStatus(qint64 countedMinor, qint64 expectedMinor);

// "checked" (success), "disagreed" (danger), anything else unreviewed (neutral).
RowStatus reconciliationStatus(const QString& status);

// ---- the close page --------------------------------------------------------------------------------

// The methods the user checks before closing: every one but cash.
QList<CloseTillMethodView> methodsToCheck(const QList<CloseTillMethodView>& methods);

// The blind count field of a method.
QString countedFieldKey(const CloseTillMethodView& method);

// A method check row's second line: "till.reconcile_system", then (not blind) " · " and
// `ordersText` of the count ("till.orders" counted).
QString checkRowDetail(const CloseTillMethodView& method, bool blind, TextLookup tr,
                       FunctionRef<QString(qint64 count)> ordersText);

// The drawer's status beside the counted cash; none without a count.
struct CountStatus {
  RowStatus status;
  qint64 absMinor = 0;
  bool reasonRequired = false;
  bool operator==(const CountStatus&) const = default;
};
std::optional<CountStatus> countCheckStatus(const CloseCountCheck& check);

// What the user said about one method: a status ("checked", "counted", "disagreed"), an amount and a
// note as typed.
struct MethodCheck {
  QString status;
  std::optional<qint64> amountMinor;
  QString note;
  bool operator==(const MethodCheck&) const = default;
};
using MethodChecks = QHash<MethodId, MethodCheck>;

// One entry per method to check that has a status, in the methods' order: "checked" sends no amount
// and no note, "counted" the amount, "disagreed" the amount and the trimmed note.
QList<ReconciliationInput> reconciliationInputs(const QList<CloseTillMethodView>& methods, const MethodChecks& checks);

// The close form as the page holds it when the user presses close.
struct CloseForm {
  std::optional<qint64> countedMinor;
  QString note;
  bool blind = false;
  std::optional<qint64> expectedCashMinor;  // the loaded report's; none while not loaded
  QList<CloseTillMethodView> methods;       // the preview's
  MethodChecks checks;
};

// First failure wins: "till.count_required", "till.closing_reason_required",
// "till.reconcile_note_required"; none when the close may go.
std::optional<QString> closeValidation(const CloseForm& form);

// The closing note as sent: trimmed, none when blank.
std::optional<QString> closingReason(const QString& note);

// Whether pressing close asks the last-till question.
bool asksLastTill(const std::optional<LastTillWarningView>& warning, bool busy, const CloseForm& form);

// "till.last_till_body" with its bills, amount and tables.
QString lastTillBody(const LastTillWarningView& warning, TextLookup tr, MoneyText money);

}  // namespace kavro::till
