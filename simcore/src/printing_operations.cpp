// Printer bytes and kitchen chits: receipts, chits and recipe chits rendered for either command set,
// the drawer kick, and the cart's kitchen notes.

#include <algorithm>

#include "checkout_area.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/error.h"
#include "printing_operations.h"
#include "printouts.h"
#include "selling_access.h"
#include "sim_instance.h"
#include "simcore/device_store.h"
#include "simcore/sim_clock.h"

namespace simcore {

using namespace kavro;

namespace {

// Formats the simulator's clock, not a time passed in, so a chit carries the moment it is
// rendered. The session does the formatting, in its time-only style.
QString timeNow(SimInstance& sim) {
  return sim.session.formatTime(SimClock::now().toString(Qt::ISODateWithMs), format::TimeStyle::Time);
}

// Finds the line by its key and returns a copy. The callers pass the temporary list that lines()
// gives them, so a reference into it would dangle once the statement ends. A key that matches
// nothing throws a validation error on line_key, so callers never go on with an empty line.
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
    // The item name goes in with the last arg() and the size is appended by concatenation, so a
    // "%1" inside either prints as it stands instead of being taken for a placeholder. The
    // quantity is the part's own within one combo: two combos with one drink each read "1x" here,
    // under an item whose quantity is 2.
    out << QStringLiteral("%1x %2").arg(part.qty()).arg(part.itemName()) +
               (part.sizeLabel() ? QStringLiteral(" (") + *part.sizeLabel() + QLatin1Char(')') : QString());
    for (const QString& m : kitchenModifiers(part.addons(), part.optionals()))
      out << QStringLiteral("  + ") + m;
  }
  return out;
}

// Turns one cart line into an item of the slip. The station's name becomes the label only when the
// kitchen setup gives the item a station; otherwise the label is left unset. The line's own note
// travels here, apart from the cart's note, which slipOf takes.
KitchenSlipItem slipItem(const CartLineView& line, const KitchenPrintArea& kitchen) {
  const std::optional<Station> station = kitchen.stationFor(line.itemId());
  return KitchenSlipItem({.name = line.name(),
                          .qty = line.qty(),
                          .sizeName = line.sizeLabel(),
                          .modifiers = kitchenModifiers(line.addons(), line.optionals()),
                          .auxNote = line.kitchenNote(),
                          .auxLabel = station ? std::optional<QString>(station->name) : std::nullopt,
                          .auxLines = partLines(line)});
}

// The frame shared by the cart's chits: callers choose the title, the cart note and the items,
// while the time is added here as the single entry of auxLines.
KitchenSlip slipOf(SimInstance& sim, const QString& title, const std::optional<QString>& tableLabel,
                   const std::optional<QString>& ticketRef, const std::optional<QString>& note,
                   const QList<KitchenSlipItem>& items) {
  return KitchenSlip({.auxLabel = tableLabel,
                      .auxRef = ticketRef,
                      .auxTitle = title,
                      .auxNote = note,
                      .auxLines = {timeNow(sim)},
                      .items = items});
}

}  // namespace

QByteArray PrintingOperations::renderReceipt(Instance& instance, const ReceiptView& receipt,
                                             const QString& branchName, const QString& currency, qint32 width,
                                             PrinterBrand brand) {
  SimInstance& sim = simInstance(instance);
  const DeviceConfigView device = DeviceStore(sim.store()).config();
  // The date is the receipt's own creation time, not timeNow(), so printing an old receipt again
  // still shows when it was made.
  const ReceiptExtras extras{
      branchName, currency, sim.session.formatTime(receipt.createdAt(), format::TimeStyle::Receipt),
      simInstance(instance).session.tr(QStringLiteral("receipt.footer")), device.receiptStub()};
  return receiptSlip(receipt, extras, slipContext(sim.session, Slip::boundedWidth(width))).bytes(brand);
}

QByteArray PrintingOperations::renderOrderReceipt(Instance& instance, const QString& orderId,
                                                  const QString& branchName, const QString& currency,
                                                  qint32 width, PrinterBrand brand) {
  // Comes before the site is touched, so the order is looked up only after the sign-in check. From
  // there the stored receipt takes the same path as one handed to renderReceipt directly, and both
  // print alike.
  signedIn(instance);
  SimInstance& sim = simInstance(instance);
  const ReceiptView receipt =
      CheckoutArea(sim.site(), [&sim](const QString& key) { return sim.session.tr(key); }).receipt(orderId);
  return renderReceipt(instance, receipt, branchName, currency, width, brand);
}

// Renders a chit that is already built, such as one from kitchenChitsForLine, and reads no cart
// for it. Only the session, the width and the command set shape the result.
QByteArray PrintingOperations::renderKitchenChit(Instance& instance, const KitchenChit& chit, qint32 width,
                                                 PrinterBrand brand) {
  return kitchenChitSlip(chit, slipContext(simInstance(instance).session, Slip::boundedWidth(width))).bytes(brand);
}

// The kick depends on the command set alone, which is why the instance is left unnamed.
QByteArray PrintingOperations::cashDrawerKick(Instance&, PrinterBrand brand) {
  return Slip::drawerKick(brand);
}

// The line comes from the caller and is not looked up in a cart, so no line key is checked here.
// The time is read once, so all chits made for the line get the same one.
QList<KitchenChit> PrintingOperations::kitchenChitsForLine(Instance& instance, const CartLineView& line,
                                                           const std::optional<QString>& tableLabel,
                                                           const std::optional<QString>& ticketRef) {
  SimInstance& sim = simInstance(instance);
  return lineKitchenChits(line, tableLabel, ticketRef, timeNow(sim), KitchenPrintArea(sim.store()));
}

CartKitchenChit PrintingOperations::cartKitchenChit(Instance& instance, const std::optional<QString>& cartId,
                                                    const std::optional<QString>& tableLabel,
                                                    const std::optional<QString>& ticketRef, qint32 width,
                                                    PrinterBrand brand) {
  SimInstance& sim = simInstance(instance);
  const CartArea cart = cartReading(instance);
  const QList<CartLineView> lines = cart.lines(cartId);
  // An empty cart is refused here, before any slip is built, so no chit goes out with a heading
  // and no items.
  if (lines.isEmpty()) throw KavroError::validation(QStringLiteral("cart"), QStringLiteral("cart is empty"));
  const KitchenPrintArea kitchen(sim.store());
  QList<KitchenSlipItem> items;
  for (const CartLineView& line : lines) items << slipItem(line, kitchen);
  const std::optional<QString> note = cart.kitchenNote(cartId);
  const KitchenSlip k =
      slipOf(sim, sim.session.tr(QStringLiteral("chit.kitchen")), tableLabel, ticketRef, note, items);
  // Both the bytes and the preview come from this one slip, so what the screen shows and what the
  // printer gets have the same content.
  const Slip slip = kitchenSlip(k, slipContext(sim.session, width));
  return CartKitchenChit(k, note, slip.bytes(brand), slip.preview());
}

CartLineChit PrintingOperations::cartLineChit(Instance& instance, const std::optional<QString>& cartId,
                                              const QString& lineKey,
                                              const std::optional<QString>& tableLabel,
                                              const std::optional<QString>& ticketRef, qint32 width,
                                              PrinterBrand brand) {
  SimInstance& sim = simInstance(instance);
  const CartLineView line = lineOf(cartReading(instance).lines(cartId), lineKey);
  const KitchenPrintArea kitchen(sim.store());
  const std::optional<Station> station = kitchen.stationFor(line.itemId());
  // The station's name is the title, with the general kitchen title when the item has no station.
  // The cart's note is passed as none, since this chit covers a single line; the line's own note
  // still prints through slipItem.
  const KitchenSlip k = slipOf(sim, station ? station->name : sim.session.tr(QStringLiteral("chit.kitchen")),
                               tableLabel, ticketRef, std::nullopt, {slipItem(line, kitchen)});
  const Slip slip = kitchenSlip(k, slipContext(sim.session, width));
  return CartLineChit(k, slip.preview(), slip.bytes(brand), targetOf(station));
}

CartLineChit PrintingOperations::cartLineRecipeChit(Instance& instance, const std::optional<QString>& cartId,
                                                    const QString& lineKey,
                                                    const std::optional<QString>& tableLabel,
                                                    const std::optional<QString>& ticketRef, qint32 width,
                                                    PrinterBrand brand) {
  SimInstance& sim = simInstance(instance);
  const CartLineView line = lineOf(cartReading(instance).lines(cartId), lineKey);
  const KitchenPrintArea kitchen(sim.store());
  // A combo's recipe is its parts' recipes.
  struct Made {
    QString itemId, name;
    std::optional<QString> size;
    qint64 qty;
  };
  QList<Made> made;
  // A combo that lists no parts falls to the other branch and is looked up under its own item id,
  // like a plain item.
  if (line.kind() == ItemKind::combo && !line.parts().isEmpty()) {
    // Part quantities are per combo, so they are multiplied by the line's: 2 combos with 3 wings
    // each ask the kitchen to make 6.
    for (const CartPartView& p : line.parts())
      made.append({p.itemId(), p.itemName(), p.sizeLabel(), p.qty() * line.qty()});
  } else {
    made.append({line.itemId(), line.name(), line.sizeLabel(), line.qty()});
  }
  QList<KitchenSlipItem> items;
  for (const Made& m : made) {
    // The ingredients depend on the size sold, while the steps are looked up by item alone.
    const QStringList recipe = kitchen.recipeLines(m.itemId, m.size);
    const QStringList steps = kitchen.recipeSteps(m.itemId);
    // A part with neither ingredients nor steps is left out, so a combo with a bottled drink still
    // prints the recipes of its other parts. Having just one of the two is enough to be kept.
    if (recipe.isEmpty() && steps.isEmpty()) continue;
    items << KitchenSlipItem(
        {.name = m.name, .qty = m.qty, .sizeName = m.size, .auxLines = recipe, .auxExtraLines = steps});
  }
  // Reached with nothing only when every part was skipped, or the single item was; then the call
  // fails instead of giving a blank chit.
  if (items.isEmpty())
    throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("has no recipe"));
  // The station is that of the line's own item, even for a combo: the parts share one chit and so
  // go to one target, whatever stations they have themselves.
  const std::optional<Station> station = kitchen.stationFor(line.itemId());
  const KitchenSlip k =
      slipOf(sim, sim.session.tr(QStringLiteral("chit.recipe")), tableLabel, ticketRef, std::nullopt, items);
  const Slip slip = kitchenSlip(k, slipContext(sim.session, width));
  return CartLineChit(k, slip.preview(), slip.bytes(brand), targetOf(station));
}

// Only reads, so it goes through cartReading; the operations below change the cart and go through
// cartChanging instead. Unlike cartKitchenChit, it does not check here that the cart has lines.
std::optional<QString> PrintingOperations::cartKitchenNote(Instance& instance,
                                                           const std::optional<QString>& cartId) {
  return cartReading(instance).kitchenNote(cartId);
}

void PrintingOperations::cartSetKitchenNote(Instance& instance, const std::optional<QString>& cartId,
                                            const std::optional<QString>& note) {
  cartChanging(instance).setKitchenNote(cartId, note);
}

// The key goes straight to the cart, without the lineOf check that the chit operations make first.
void PrintingOperations::cartSetLineKitchenNote(Instance& instance, const std::optional<QString>& cartId,
                                                const QString& lineKey, const std::optional<QString>& note) {
  cartChanging(instance).setLineKitchenNote(cartId, lineKey, note);
}

void PrintingOperations::cartClearLineKitchenNote(Instance& instance, const std::optional<QString>& cartId,
                                                  const QString& lineKey) {
  cartChanging(instance).clearLineKitchenNote(cartId, lineKey);
}

void PrintingOperations::cartClearAllKitchenNotes(Instance& instance, const std::optional<QString>& cartId) {
  cartChanging(instance).clearAllKitchenNotes(cartId);
}

// Rendering a chit marks nothing, so the caller has to call this for the lines it printed. It
// passes on the caller's list and does not read the cart again to build one, so a line added since
// that list was taken is not in it.
void PrintingOperations::cartMarkLinesPrinted(Instance& instance, const std::optional<QString>& cartId,
                                              const QList<CartLineView>& lines) {
  cartChanging(instance).markPrinted(cartId, lines);
}

}  // namespace simcore
