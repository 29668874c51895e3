// Printer bytes and kitchen chits: receipts, chits and recipe chits rendered for either command set,
// the drawer kick, and the cart's kitchen notes.

#include <algorithm>

#include "cart_area.h"
#include "core_bridge/generated/api/error.h"
#include "printouts.h"
#include "sim_instance.h"
#include "sim_operations.h"
#include "simcore/device_store.h"
#include "simcore/sim_clock.h"

namespace simcore {

using namespace kavro;

namespace {

SessionInfo signedInFor(Instance& instance) {
  const std::optional<SessionInfo> session = simInstance(instance).session.current();
  if (!session) throw KavroError::unauthenticated(QStringLiteral("not signed in"));
  return *session;
}

// Reading a cart's notes and chits needs someone signed in; changing its notes, a role that takes orders.
CartArea kitchenCart(Instance& instance, bool changes) {
  SimInstance& sim = simInstance(instance);
  const SessionInfo session = signedInFor(instance);
  if (changes && !sim.session.can(QStringLiteral("orders.create")))
    throw KavroError::forbidden(QStringLiteral("ORDERS_CREATE"), QString());
  return CartArea(sim.store(), session.userId, [&sim](const QString& key) { return sim.session.tr(key); });
}

SlipContext contextFor(SimInstance& sim, qint32 width) {
  return SlipContext{[&sim](const QString& key) { return sim.session.tr(key); }, sim.session.isRtl(),
                     int(width)};
}

QString timeNow(SimInstance& sim) {
  return sim.session.formatTime(SimClock::now().toString(Qt::ISODateWithMs), format::TimeStyle::Time);
}

CartLineView lineOf(const QList<CartLineView>& lines, const QString& lineKey) {
  const auto it =
      std::find_if(lines.begin(), lines.end(), [&](const CartLineView& l) { return l.lineKey() == lineKey; });
  if (it == lines.end())
    throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("is not in this cart"));
  return *it;
}

// What the kitchen reads of a combo's parts under the combo's name.
QStringList partLines(const CartLineView& line) {
  QStringList out;
  for (const CartPartView& part : line.parts()) {
    out << QStringLiteral("%1x %2").arg(part.qty()).arg(part.itemName()) +
               (part.sizeLabel() ? QStringLiteral(" (") + *part.sizeLabel() + QLatin1Char(')') : QString());
    for (const QString& m : kitchenModifiers(part.addons(), part.optionals()))
      out << QStringLiteral("  + ") + m;
  }
  return out;
}

KitchenSlipItem slipItem(const CartLineView& line, const KitchenPrintArea& kitchen) {
  const std::optional<Station> station = kitchen.stationFor(line.itemId());
  return KitchenSlipItem(line.name(), line.qty(), line.sizeLabel(),
                         kitchenModifiers(line.addons(), line.optionals()), line.kitchenNote(),
                         station ? std::optional<QString>(station->name) : std::nullopt, partLines(line), {});
}

KitchenSlip slipOf(SimInstance& sim, const QString& title, const std::optional<QString>& tableLabel,
                   const std::optional<QString>& ticketRef, const std::optional<QString>& note,
                   const QList<KitchenSlipItem>& items) {
  return KitchenSlip(tableLabel, ticketRef, title, note, {timeNow(sim)}, items);
}

}  // namespace

QByteArray SimOperations::renderReceipt(Instance& instance, const ReceiptView& receipt,
                                        const QString& branchName, const QString& currency, qint32 width,
                                        PrinterBrand brand) {
  SimInstance& sim = simInstance(instance);
  const DeviceConfigView device = DeviceStore(sim.store()).config();
  const ReceiptExtras extras{branchName, currency,
                             sim.session.formatTime(receipt.createdAt(), format::TimeStyle::Receipt),
                             receiptFooter(instance), device.receiptStub()};
  return receiptSlip(receipt, extras, contextFor(sim, width)).bytes(brand);
}

QByteArray SimOperations::renderTillReport(Instance& instance, const TillReportView& report, const QString& branchName,
                                            const QString& currency, qint32 width, PrinterBrand brand,
                                            const QList<OrderSummaryView>& orders) {
  SimInstance& sim = simInstance(instance);
  SessionCore& session = sim.session;
  const TillReportExtras extras{
      branchName, currency,
      [&session](const QString& stamp) { return session.formatTime(stamp, format::TimeStyle::Receipt); },
      [&session](const QString& stamp) { return session.formatTime(stamp, format::TimeStyle::Time); },
      [&session](const QString& methodId) { return session.paymentMethodLabel(methodId); },
      session.formatTime(SimClock::now().toString(Qt::ISODateWithMs), format::TimeStyle::Receipt)};
  return tillReportSlip(report, orders, extras, contextFor(sim, width)).bytes(brand);
}

qint64 SimOperations::tillCashSalesMinor(Instance&, const TillReportView& report) {
  return reportCashSalesMinor(report);
}

QByteArray SimOperations::renderOrderReceipt(Instance& instance, const QString& orderId,
                                             const QString& branchName, const QString& currency, qint32 width,
                                             PrinterBrand brand) {
  return renderReceipt(instance, orderReceiptView(instance, orderId), branchName, currency, width, brand);
}

QByteArray SimOperations::renderKitchenChit(Instance& instance, const KitchenChit& chit, qint32 width,
                                            PrinterBrand brand) {
  return kitchenChitSlip(chit, contextFor(simInstance(instance), width)).bytes(brand);
}

QByteArray SimOperations::cashDrawerKick(Instance&, PrinterBrand brand) {
  return Slip::drawerKick(brand);
}

QList<KitchenChit> SimOperations::kitchenChitsForLine(Instance& instance, const CartLineView& line,
                                                      const std::optional<QString>& tableLabel,
                                                      const std::optional<QString>& ticketRef) {
  SimInstance& sim = simInstance(instance);
  return lineKitchenChits(line, tableLabel, ticketRef, timeNow(sim), KitchenPrintArea(sim.store()));
}

CartKitchenChit SimOperations::cartKitchenChit(Instance& instance, const std::optional<QString>& cartId,
                                               const std::optional<QString>& tableLabel,
                                               const std::optional<QString>& ticketRef, qint32 width,
                                               PrinterBrand brand) {
  SimInstance& sim = simInstance(instance);
  const CartArea cart = kitchenCart(instance, false);
  const QList<CartLineView> lines = cart.lines(cartId);
  if (lines.isEmpty()) throw KavroError::validation(QStringLiteral("cart"), QStringLiteral("cart is empty"));
  const KitchenPrintArea kitchen(sim.store());
  QList<KitchenSlipItem> items;
  for (const CartLineView& line : lines) items << slipItem(line, kitchen);
  const std::optional<QString> note = cart.kitchenNote(cartId);
  const KitchenSlip k =
      slipOf(sim, sim.session.tr(QStringLiteral("chit.kitchen")), tableLabel, ticketRef, note, items);
  const Slip slip = kitchenSlip(k, contextFor(sim, width));
  return CartKitchenChit(k, note, slip.bytes(brand), slip.preview());
}

CartLineChit SimOperations::cartLineChit(Instance& instance, const std::optional<QString>& cartId,
                                         const QString& lineKey, const std::optional<QString>& tableLabel,
                                         const std::optional<QString>& ticketRef, qint32 width,
                                         PrinterBrand brand) {
  SimInstance& sim = simInstance(instance);
  const CartLineView line = lineOf(kitchenCart(instance, false).lines(cartId), lineKey);
  const KitchenPrintArea kitchen(sim.store());
  const std::optional<Station> station = kitchen.stationFor(line.itemId());
  const KitchenSlip k = slipOf(sim, station ? station->name : sim.session.tr(QStringLiteral("chit.kitchen")),
                               tableLabel, ticketRef, std::nullopt, {slipItem(line, kitchen)});
  const Slip slip = kitchenSlip(k, contextFor(sim, width));
  return CartLineChit(k, slip.preview(), slip.bytes(brand), targetOf(station));
}

CartLineChit SimOperations::cartLineRecipeChit(Instance& instance, const std::optional<QString>& cartId,
                                               const QString& lineKey,
                                               const std::optional<QString>& tableLabel,
                                               const std::optional<QString>& ticketRef, qint32 width,
                                               PrinterBrand brand) {
  SimInstance& sim = simInstance(instance);
  const CartLineView line = lineOf(kitchenCart(instance, false).lines(cartId), lineKey);
  const KitchenPrintArea kitchen(sim.store());
  // A combo's recipe is its parts' recipes.
  struct Made {
    QString itemId, name;
    std::optional<QString> size;
    qint64 qty;
  };
  QList<Made> made;
  if (line.kind() == QLatin1String("combo") && !line.parts().isEmpty()) {
    for (const CartPartView& p : line.parts())
      made.append({p.itemId(), p.itemName(), p.sizeLabel(), p.qty() * line.qty()});
  } else {
    made.append({line.itemId(), line.name(), line.sizeLabel(), line.qty()});
  }
  QList<KitchenSlipItem> items;
  for (const Made& m : made) {
    const QStringList recipe = kitchen.recipeLines(m.itemId, m.size);
    const QStringList steps = kitchen.recipeSteps(m.itemId);
    if (recipe.isEmpty() && steps.isEmpty()) continue;
    items << KitchenSlipItem(m.name, m.qty, m.size, {}, std::nullopt, std::nullopt, recipe, steps);
  }
  if (items.isEmpty())
    throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("has no recipe"));
  const std::optional<Station> station = kitchen.stationFor(line.itemId());
  const KitchenSlip k =
      slipOf(sim, sim.session.tr(QStringLiteral("chit.recipe")), tableLabel, ticketRef, std::nullopt, items);
  const Slip slip = kitchenSlip(k, contextFor(sim, width));
  return CartLineChit(k, slip.preview(), slip.bytes(brand), targetOf(station));
}

std::optional<QString> SimOperations::cartKitchenNote(Instance& instance,
                                                      const std::optional<QString>& cartId) {
  return kitchenCart(instance, false).kitchenNote(cartId);
}

void SimOperations::cartSetKitchenNote(Instance& instance, const std::optional<QString>& cartId,
                                       const std::optional<QString>& note) {
  kitchenCart(instance, true).setKitchenNote(cartId, note);
}

void SimOperations::cartSetLineKitchenNote(Instance& instance, const std::optional<QString>& cartId,
                                           const QString& lineKey, const std::optional<QString>& note) {
  kitchenCart(instance, true).setLineKitchenNote(cartId, lineKey, note);
}

void SimOperations::cartClearLineKitchenNote(Instance& instance, const std::optional<QString>& cartId,
                                             const QString& lineKey) {
  kitchenCart(instance, true).clearLineKitchenNote(cartId, lineKey);
}

void SimOperations::cartClearAllKitchenNotes(Instance& instance, const std::optional<QString>& cartId) {
  kitchenCart(instance, true).clearAllKitchenNotes(cartId);
}

}  // namespace simcore
