#pragma once
// Sales as the store holds them: the payment methods and preset discounts offered, the tender
// arithmetic of the charge sheet, the charge of a cart into an order with its payments, and the
// receipt of a stored order. An area over the store.
//
// A charge is one write: the order, its lines, deals and payments, the outbox item that sends it and
// the emptied cart are kept together or not at all. The cart remembers the sale it was charged into
// and what the charge sent, so the same charge sent again answers that sale instead of making another.
//
// An order line's `config` is JSON of what its receipt line shows: "size", "modifiers" and "extras"
// (lists of {"name", "priceMinor"}, prices per unit of the line), "parts" (a combo's: "name", "qty",
// "size", "extraMinor", "modifiers", "extras"), "staffCompLabel" and "staffCompMinor".

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/orders.h"

class QJsonObject;
class QJsonValue;

namespace simcore {

class Site;
class Store;

// Who sells: the signed-in person and their open till.
struct Seller {
  QString staffId;
  QString tillId;
};

// A sale as it is stored: its lines, figures and what it is for. A line's `config` is the JSON its
// receipt line is read from (see the file comment).
struct SaleLine {
  std::optional<QString> itemId;
  QString name;
  QString kind;
  qint64 qty = 0;
  qint64 unitMinor = 0;
  qint64 totalMinor = 0;
  QJsonObject config;
  std::optional<QString> note;
};

struct Sale {
  QString orderType;  // "dine_in", "pickup" (at the counter), "delivery" (any online order)
  // An online order the customer paid on the ordering platform: it takes the online tender only.
  bool paidOnline = false;
  std::optional<QString> ticketId;
  std::optional<QString> tableId;
  std::optional<QString> customerId;
  std::optional<QString> note;
  qint64 subtotalMinor = 0;  // after the deals
  qint64 discountMinor = 0;
  qint64 taxMinor = 0;
  qint64 serviceChargeMinor = 0;
  qint64 deliveryFeeMinor = 0;
  qint64 totalMinor = 0;
  double taxRate = 0;
  bool taxInclusive = true;
  QList<SaleLine> lines;
  QList<kavro::AppliedDealView> deals;
};

// The receipt config of a cart's line.
QJsonObject saleLineConfig(Store& store, const kavro::CartLineView& line);

class CheckoutArea {
 public:
  // `tr`: texts in the session's language, for the refusals a person reads (the key itself without).
  explicit CheckoutArea(Site& site, std::function<QString(const QString&)> tr = {});

  // The active methods, in the order the branch lists them.
  QList<kavro::PaymentMethodView> paymentMethods() const;
  // Whether the method is the online tender (see record).
  bool onlineTender(const QString& methodId) const;
  // Every preset, active or not; a percentage's value is a fraction, an amount's in minor units.
  static QList<kavro::DiscountView> presets(Store& store);

  // The open till of `staffId` (by the tills' "open" status), if any.
  std::optional<QString> openTillOf(const QString& staffId) const;

  // Charges the cart; see the class comment. KavroError.validation for an empty cart, an unknown
  // method, a tender that does not cover the sale, split legs that do not add up to it.
  kavro::ReceiptView checkout(const std::optional<QString>& cartId, const kavro::CheckoutInput& input,
                              const Seller& seller);
  // Stores the sale with its payments as `input` tenders them (its method, tender, tip and splits, the
  // customer's name and loyalty member) and the outbox item
  // of `outboxKind` that sends it; the new order's id. Refused as checkout is, before anything is
  // kept. The online tender (a method marked "online": the money was taken on the ordering platform,
  // none at the till) settles exactly the sales paid there and nothing else, whole: a sale paid online
  // on any other method would take the money twice, any other sale on it would record money that
  // never came in (KavroError.validation in the session's words).
  QString record(const Sale& sale, const kavro::CheckoutInput& input, const Seller& seller, const QString& outboxKind);
  // The order waits in the outbox.
  bool queued(const QString& orderId) const;
  // The order's reference as its receipt shows it ("0001"), if it has one.
  std::optional<QString> displayRef(const QString& orderId) const;

  // KavroError.validation when no order has this id. The outbox first follows the service's
  // reachability, so a sale read again once the service is back has been sent. The receipt says whose
  // the sale was: an online order's reference and its customer's block, or the bill it settled (its
  // table and reference); its methods are named in the session's language.
  kavro::ReceiptView receipt(const QString& orderId);

 private:
  // `key` in the session's language, the key itself without a language.
  QString text(const QString& key) const;
  // A payment method by the core's own text for it, else as the branch named it.
  QString methodName(const QString& methodId, const QString& stored) const;

  Site& site_;
  Store& store_;
  std::function<QString(const QString&)> tr_;
};

// What an approval of a table bill's preset discount is for (its thing acted on): the charge of the
// bill takes the approval back for the same.
QString billDiscountRef(const QString& ticketId, const QString& discountId, const QString& kind, double value);

// What an order line's `config` holds, read back: a list of modifier rows, a text (none when absent).
namespace line_config {
QList<kavro::ReceiptModifierView> modifiers(const QJsonValue& value);
std::optional<QString> text(const QJsonObject& config, const char* key);
}  // namespace line_config

// The tender arithmetic, the same for every branch. Amounts in minor units; nothing here fails.
namespace tender {

kavro::TenderSummaryView summary(qint64 dueMinor, qint64 tipMinor, bool tipIsCash, qint64 tenderedMinor,
                                 const QList<kavro::CheckoutSplit>& legs, bool hasBillTotals, bool extrasOnTop);
// The round amounts above `amountMinor` that a customer is likely to hand over, smallest first.
QList<kavro::CashQuickTenderView> quickTenders(qint64 amountMinor);
// The leg the core fills once the user typed into one: the first method in list order that the user
// has not filled takes what the filled legs leave of the amount due.
std::optional<kavro::CheckoutSplit> autoFill(qint64 dueMinor, const QList<kavro::CheckoutSplit>& legs,
                                             const QStringList& touched, const QString& methodId);
// What `methodId` must take so that the legs cover the amount due (never below 0).
qint64 restHere(qint64 dueMinor, const QList<kavro::CheckoutSplit>& legs, const QString& methodId);
// Whether a past sale's total held its tax (the total is the net without the tax added on top).
bool taxInclusive(qint64 subtotalMinor, qint64 discountMinor, qint64 serviceChargeMinor, qint64 deliveryFeeMinor,
                  qint64 taxMinor, qint64 totalMinor);

}  // namespace tender

}  // namespace simcore
