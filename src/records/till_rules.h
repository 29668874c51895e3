#pragma once
// How the front-end reads the till area's records: a till row's status, a cash movement's title and
// the ledger's net, the open-bills banner, the label of a till open on another device, and the till
// history's own open till. Pure functions over the decoded records; texts come through `tr`.

#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/function_ref.h"
#include "core_bridge/generated/api/drawer.h"
#include "core_bridge/generated/api/till.h"
#include "core_bridge/generated/api/types.h"

namespace kavro::till {

using TextLookup = FunctionRef<QString(const QString& key)>;

// The tone a status is drawn in.
enum class Tone { neutral, accent, success, warning, danger };

struct RowStatus {
  QString key;
  Tone tone = Tone::neutral;
  bool operator==(const RowStatus&) const = default;
};
// First match wins: open, forced close, no difference, short, over, balanced.
RowStatus rowStatus(const TillSummaryView& till);

// "cash.kind.safe_drop", "cash.kind.correction", "cash.pay_in", "cash.pay_out"; any other kind by
// the amount's sign (out below zero).
QString movementTitleKey(const CashMovementView& movement);
// The kind's text, then " · " and the note when it is not blank.
QString movementTitle(const CashMovementView& movement, TextLookup tr);
qint64 ledgerNetMinor(const QList<CashMovementView>& movements);

// The banner shows only for open bills; old ones make it a warning.
bool showsOpenBills(const OpenBillsNoticeView& notice);
bool openBillsWarn(const OpenBillsNoticeView& notice);
// The stamp for "{since}": `since`, else `sinceFallback`; none shows "—".
std::optional<QString> openBillsSince(const OpenBillsNoticeView& notice);
// "till.open_bills_notice" with the count and the formatted stamp (isolated), then " · " and
// "till.old_bills" with the old count and hours when there are old bills; numbers left to right.
QString openBillsText(const OpenBillsNoticeView& notice, TextLookup tr, FunctionRef<QString(const QString&)> stamp);

// The other device's label: its name (isolated), then " · " and its code (left to right) when both
// are known; the code alone; else "till.z_device".
QString elsewhereDeviceLabel(const TillElsewhereView& elsewhere, TextLookup tr);

// The till history's rows: the listed ones, after a row built from the caller's open till when no
// listed row has its id.
QList<TillSummaryView> withOwnOpenTill(const QList<TillSummaryView>& rows, const std::optional<TillView>& own);

}  // namespace kavro::till
