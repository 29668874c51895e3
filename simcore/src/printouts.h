#pragma once
// What the core prints: receipts, kitchen chits and recipe chits laid out on a Slip, and where a
// line's kitchen chit goes (its item's kitchen station). Layout only; the operations in
// printing_operations.cpp feed it from the areas and the session.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/api/printing.h"
#include "core_bridge/generated/api/till_review.h"
#include "kitchen_area.h"
#include "slip.h"

namespace simcore {

class SessionCore;
class Store;

// The texts and settings a slip is written with.
struct SlipContext {
  std::function<QString(const QString&)> tr;  // the session's language
  bool rtl = false;
  int width = 32;
  QString locale{};  // the session's language: amounts with a currency are written as its screens write them
};

// A slip `width` characters wide in the session's language.
SlipContext slipContext(const SessionCore& session, qint32 width);

struct ReceiptExtras {
  QString branchName;
  QString currency;
  QString createdAt;  // the sale's time as the receipt shows it
  QString footer;     // empty: none
  bool stub = false;  // the brand line at the foot
};

Slip receiptSlip(const kavro::ReceiptView& receipt, const ReceiptExtras& extras, const SlipContext& context);

// What a till report prints besides the report: stamps as the session shows them, and labels.
struct TillReportExtras {
  QString branchName;
  QString currency;
  std::function<QString(const QString& stamp)> dateTime;
  std::function<QString(const QString& stamp)> time;
  std::function<QString(const QString& methodId)> methodLabel;
  QString printedAt;  // already formatted
};

// The Z-report: header, badges, payment methods, tax, the drawer (the cash sales in place of all
// payments, so its lines add up to the expected cash), reconciliation, cash movements, the orders
// when given, and when it was printed.
Slip tillReportSlip(const kavro::TillReportView& report, const QList<kavro::OrderSummaryView>& orders,
                    const TillReportExtras& extras, const SlipContext& context);

// The cash sales of a report: its payment lines of the cash method (flagged as such).
qint64 reportCashSalesMinor(const kavro::TillReportView& report);
Slip kitchenChitSlip(const kavro::KitchenChit& chit, const SlipContext& context);
Slip kitchenSlip(const kavro::KitchenSlip& slip, const SlipContext& context);

// Reads of the kitchen's set-up that chits need, from the kitchen's and the menu's areas.
class KitchenPrintArea {
 public:
  explicit KitchenPrintArea(Store& store) : store_(store) {}
  // The item's station, else the branch's default one, else none.
  std::optional<Station> stationFor(const QString& itemId) const;
  // The item's recipe lines for a size ("18 g Coffee beans"), lines without a size included.
  QStringList recipeLines(const QString& itemId, const std::optional<QString>& size) const;
  QStringList recipeSteps(const QString& itemId) const;

 private:
  Store& store_;
};

// The chits of one cart line: one for a plain line, one per part for a combo.
QList<kavro::KitchenChit> lineKitchenChits(const kavro::CartLineView& line,
                                           const std::optional<QString>& tableLabel,
                                           const std::optional<QString>& ticketRef, const QString& time,
                                           const KitchenPrintArea& kitchen);

// The modifiers a kitchen reads for a line or part: add-ons ("Oat milk x2"), then optionals.
QStringList kitchenModifiers(const QList<kavro::CartAddonView>& addons,
                             const QList<kavro::CartOptionalView>& optionals);

kavro::ChitPrinterTarget targetOf(const std::optional<Station>& station);

}  // namespace simcore
