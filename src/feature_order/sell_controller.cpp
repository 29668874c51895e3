/*
 * Turns taps on the selling screen into cart changes, sheets, rounds and charges, as coroutines
 * that can outlive the controller. A public entry starts a detached task that runs either through
 * `once`, which holds the busy mark, or straight through `saying`, which turns exceptions into
 * toasts. The flows below them read state through `ref_`, change the cart through its notifier and
 * reach the person through the views. Since a screen can close during an await, they take an alive
 * token beforehand and test it before touching members again.
 */
#include "feature_order/sell_controller.h"

#include <QPointer>

#include <stdexcept>

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/uitext.h"
#include "feature_order/sell_cta.h"
#include "order_hub/catalog_state.h"
#include "order_hub/menu_item_functions.h"
#include "order_hub/order_providers.h"
#include "order_hub/tickets_state.h"
#include "platform/crash_scrubber.h"
#include "records/cart_rules.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"
#include "toolkit/failure.h"

namespace kavro {

namespace {

// How long one action runs before further taps are answered with a toast. With 1500 ms, a second
// tap at 800 ms is dropped without a word, while one at 2000 ms is told the screen is still busy.
constexpr Millis kSlowTap{1500};
const char* const kLibrary = "feature_order";
const char* const kTapContext = "while answering a tap on the Sell screen";

}  // namespace

// The `changed` and `flyToCart` views may be left empty, as they are tested before use. The flows
// call `fast`, `itemSheet`, `comboSheet` and `charge` untested, so those must be set.
SellController::SellController(WidgetRef& ref, CartPlace place, SellViews views)
    : ref_(ref), place_(std::move(place)), views_(std::move(views)) {}

CartNotifier& SellController::cartNotifier() { return ref_.notifier(cartProvider(place_)); }
OrderNotifier& SellController::hub() { return ref_.notifier(orderProvider); }
QString SellController::text(const QString& key) { return trKey(*ref_.read(bridgeProvider), key); }

void SellController::changed() {
  if (views_.changed) views_.changed();
}

std::function<QString()> SellController::failedOn(const QString& key, const QString& item) {
  // The text is translated and filled in now, and the closure holds only the finished string, so
  // calling it later needs neither the controller nor the catalogue entry.
  const QString said = text(key).replace(QStringLiteral("{item}"), item);
  return [said] { return said; };
}

void SellController::forgetSheetAnswers() {
  needsSheet_.clear();
  // Raising the generation covers reads still in flight: one begun at generation 3 that ends at 4
  // still answers its own tap, but `itemNeedsSheet` does not store it.
  ++needsGeneration_;
}

// ---- serialised taps -----------------------------------------------------------------------------------

QCoro::Task<> SellController::once(std::function<QCoro::Task<>()> action, std::function<QString()> failed) {
  if (busy_) {
    // Dropped silently at first; a tap after the slow mark is told the screen is still busy.
    if (slowTap_) hub().showToast(text(QStringLiteral("order.still_busy")), {.icon = QStringLiteral("clock")});
    co_return;
  }
  const AliveToken alive = alive_.token();
  busy_ = true;
  slowTimer_ = clock().after(kSlowTap, [this] { slowTap_ = true; });
  QCoro::Task<> said = saying(std::move(action), std::move(failed));
  co_await std::move(said);
  // Once the controller is gone, its timer and flags are gone too, so nothing after this may run.
  if (!alive) co_return;
  slowTimer_.cancel();
  slowTap_ = false;
  busy_ = false;
}

QCoro::Task<> SellController::saying(std::function<QCoro::Task<>()> action, std::function<QString()> failed) {
  const AliveToken alive = alive_.token();
  // The hub and the core are fetched before the await, because `ref_` must not be reached through
  // a controller that may have been destroyed meanwhile. The QPointer turns null if the hub goes
  // first.
  const QPointer<OrderNotifier> hubNow = &hub();
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  std::exception_ptr unexpected;
  try {
    QCoro::Task<> running = action();
    co_await std::move(running);
    co_return;
  } catch (const KavroError& error) {
    // A `KavroError` is an expected refusal: the person gets its own message and it is not
    // reported as unhandled, unlike the exceptions caught last.
    if (alive && hubNow) {
      hubNow->showToast(KavroErrorMessage::humanMessage(*core, error),
                        {.icon = QStringLiteral("xmark.circle"), .tone = ChipTone::danger});
    }
    co_return;
  } catch (const OwnerGone&) {
    // The owner has gone, so there is nobody to tell; the exception passes on without a toast or a
    // report.
    throw;
  } catch (...) {
    unexpected = std::current_exception();
  }
  if (alive && hubNow) {
    // An action without its own text, such as the call to action, and one whose text comes out
    // empty both fall back to the generic error.
    const QString said = failed ? failed() : trKey(*core, QStringLiteral("err.generic"));
    hubNow->showToast(said.isEmpty() ? trKey(*core, QStringLiteral("err.generic")) : said,
                      {.icon = QStringLiteral("xmark.circle"), .tone = ChipTone::danger});
  }
  // The text may name a customer or a phone number: it is scrubbed before anything logs it.
  const QString scrubbed = scrubText(describeException(unexpected));
  // Reached even when the screen has gone, so the failure is still reported. Only the scrubbed
  // description travels on, in a new exception, not the original one.
  reportUnhandled(std::make_exception_ptr(std::runtime_error(scrubbed.toStdString())), kLibrary, kTapContext);
}

void SellController::onTileTap(const MenuItemView& item, QPointF origin) {
  // The item is captured by value because the task goes on after the caller's reference may have
  // ended.
  launch(once([this, item, origin] { return tileTap(item, origin); }, failedOn(QStringLiteral("order.add_failed"), item.name())),
         "tile tap");
}

void SellController::onTileLongPress(const MenuItemView& item) {
  // Goes through `saying` and not `once`, so a long press is neither blocked by a running action
  // nor blocks the next tap.
  launch(saying([this, item] { return openItemSheet(item, std::nullopt); },
                failedOn(QStringLiteral("order.add_failed"), item.name())),
         "tile long press");
}

void SellController::editLine(const CartLineView& line) {
  launch(once([this, line] { return editLineOnce(line); }, failedOn(QStringLiteral("order.edit_failed"), line.name())),
         "edit line");
}

void SellController::terminal() {
  launch(once([this] { return terminalOnce(); }, nullptr), "sell action");
}

QCoro::Task<> SellController::tileTap(MenuItemView item, QPointF origin) {
  const AliveToken alive = alive_.token();
  const QPointer<CartNotifier> cart = &cartNotifier();
  if (item.kind() == ItemKind::combo) {
    // A draft means the combo can be saved as it stands; without one the choices have to be made
    // in the sheet.
    const std::optional<ComboDraft> draft = ref_.read(bridgeProvider)->comboOneTapDraft(item.id());
    if (!draft) {
      QCoro::Task<> sheet = openComboSheet(item.id(), std::nullopt);
      co_await std::move(sheet);
      co_return;
    }
    QCoro::Task<bool> saving = cart->saveCombo(item.id(), draft->note(), draft->picks(), draft->qty());
    const bool saved = co_await std::move(saving);
    // The flight plays only for a combo that was really saved and a screen that is still there.
    if (saved && alive && views_.flyToCart) views_.flyToCart(origin);
    co_return;
  }
  QCoro::Task<std::optional<bool>> asking = itemNeedsSheet(item);
  const std::optional<bool> needs = co_await std::move(asking);
  // No answer means the modifier groups could not be read: the item is neither added nor opened,
  // since it may have required choices.
  if (!needs || !alive) co_return;
  if (*needs) {
    QCoro::Task<> sheet = openItemSheet(item, std::nullopt);
    co_await std::move(sheet);
    co_return;
  }
  QCoro::Task<> adding = quickAdd(item);
  co_await std::move(adding);
  if (alive && views_.flyToCart) views_.flyToCart(origin);
}

QCoro::Task<std::optional<bool>> SellController::itemNeedsSheet(MenuItemView item) {
  if (auto it = needsSheet_.constFind(item.id()); it != needsSheet_.constEnd()) co_return *it;
  // Settled from the item alone, so no groups are read for it.
  if (sizeMustBePicked(item)) {
    needsSheet_.insert(item.id(), true);
    co_return true;
  }
  const AliveToken alive = alive_.token();
  const int generation = needsGeneration_;
  QCoro::Task<std::optional<QList<ModifierGroupView>>> reading = hub().tryLoadItemModifierGroups(item.id());
  const std::optional<QList<ModifierGroupView>> groups = co_await std::move(reading);
  // A failed read remembers nothing: the next tap asks again.
  if (!groups) co_return std::nullopt;
  // One group that demands a pick is enough. Groups with minimums 0 and 1 give true; a single
  // optional group with minimum 0, or no groups at all, gives false and leads to the quick add.
  const bool needs = std::any_of(groups->begin(), groups->end(), [](const ModifierGroupView& group) {
    return group.required() || group.minPicks() > 0;
  });
  // An answer read before the menu changed is not kept.
  if (alive && generation == needsGeneration_) needsSheet_.insert(item.id(), needs);
  co_return needs;
}

QCoro::Task<> SellController::quickAdd(MenuItemView item) {
  const QPointer<CartNotifier> cart = &cartNotifier();
  const std::optional<QString> milk = item.defaultMilkId();
  const std::optional<QString> size = baseSizeLabel(item);
  // With neither a default milk nor a base size there is nothing to configure and the plain add
  // does. Otherwise the line is added configured: a default milk alone gives one addon of quantity
  // 1, no size, and a line quantity of 1.
  if (!milk && !size) {
    QCoro::Task<QStringList> adding = cart->add(item);
    co_await std::move(adding);
    co_return;
  }
  QList<AddonSelection> addons;
  if (milk) addons << AddonSelection(*milk, 1);
  QCoro::Task<bool> adding = cart->addConfigured(item.id(), size, addons, {}, 1);
  co_await std::move(adding);
}

QCoro::Task<> SellController::openItemSheet(MenuItemView item, std::optional<CartLineView> edit) {
  if (item.kind() == ItemKind::combo) {
    QCoro::Task<> sheet = openComboSheet(item.id(), std::nullopt);
    co_await std::move(sheet);
    co_return;
  }
  const AliveToken alive = alive_.token();
  QCoro::Task<QList<ItemAddonView>> readingAddons = hub().loadItemAddons(item.id());
  const QList<ItemAddonView> addons = co_await std::move(readingAddons);
  // Tested after each of the two reads, so that no sheet is opened for a screen that closed while
  // they ran.
  if (!alive) co_return;
  QCoro::Task<QList<ModifierGroupView>> readingGroups = hub().loadItemModifierGroups(item.id());
  const QList<ModifierGroupView> groups = co_await std::move(readingGroups);
  if (!alive) co_return;
  ItemSheetArgs args = ItemSheetArgs::make(std::nullopt, place_, item, addons, groups, edit);
  // From the fast layout's row: a panel page beside the cart, where long extras groups get their page.
  QCoro::Task<std::optional<ItemSheetResult>> sheet = views_.itemSheet(std::move(args));
  const std::optional<ItemSheetResult> result = co_await std::move(sheet);
  if (!alive || !result) co_return;
  // A meal upgrade hands its draft on to the combo sheet.
  if (const ComboDraft* draft = std::get_if<ComboDraft>(&*result)) {
    QCoro::Task<> combo = openComboSheet(draft->comboId(), *draft);
    co_await std::move(combo);
  }
}

QCoro::Task<> SellController::openComboSheet(QString comboId, std::optional<ComboDraft> draft) {
  QCoro::Task<> sheet = views_.comboSheet(std::move(comboId), std::move(draft));
  // The fast layout takes the next tap while the sheet is open.
  if (views_.fast()) {
    launch(std::move(sheet), "combo sheet");
    co_return;
  }
  co_await std::move(sheet);
}

QCoro::Task<> SellController::editLineOnce(CartLineView line) {
  const AliveToken alive = alive_.token();
  if (cart::isComboLine(line)) {
    // The combo's draft is read back from the core by cart and line key, so the sheet starts from
    // the choices the line already has.
    QCoro::Task<ComboDraft> reading = ref_.read(bridgeProvider)->cartComboDraft(place_.cart(), line.lineKey());
    const ComboDraft draft = co_await std::move(reading);
    if (!alive) co_return;
    QCoro::Task<> sheet = openComboSheet(line.itemId(), draft);
    co_await std::move(sheet);
    co_return;
  }
  const std::optional<MenuItemView> item = ref_.read(catalogProvider).menuItemById(line.itemId());
  // The line may refer to an item that the catalogue does not hold now; then there is nothing to
  // fill the sheet with, and a warning is shown instead.
  if (!item) {
    hub().showToast(failedOn(QStringLiteral("order.edit_failed"), line.name())(),
                    {.icon = QStringLiteral("exclamationmark.triangle"), .tone = ChipTone::warning});
    co_return;
  }
  QCoro::Task<> sheet = openItemSheet(*item, line);
  co_await std::move(sheet);
}

QCoro::Task<> SellController::terminalOnce() {
  const AliveToken alive = alive_.token();
  const OrderState order = ref_.read(orderProvider);
  const CartState cart = ref_.read(cartProvider(place_));
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  const bool tillOpen = ref_.read(shellProvider).ownTill.has_value();
  // Decided from one snapshot of order, tickets, cart and till. A disabled result ends here, a
  // firing one sends the round, and the remaining case is the charge.
  const SellCta cta = sellCtaFor(order, ref_.read(ticketsProvider), cart, *core, tillOpen);
  if (!cta.enabled) co_return;
  if (cta.fire) {
    QCoro::Task<bool> firing = cartNotifier().fireOrAddRound();
    co_await std::move(firing);
    co_return;
  }

  const QPointer<CartNotifier> cartNow = &cartNotifier();
  // Kept from the snapshot before any await, so that settling names the draft that was in the cart
  // when the charge began.
  const std::optional<QString> draftId = cart.meta.draftId();
  std::optional<QString> customerId = cart.meta.customerId();
  try {
    QCoro::Task<CartMeta> reading = core->cartMeta(place_.cart());
    const CartMeta fresh = co_await std::move(reading);
    customerId = fresh.customerId();
  } catch (const std::exception&) {
    // The remembered customer stands.
  }
  if (!alive) co_return;
  // Read once and kept, so the hold is released exactly when it was set, even if the layout
  // changes during the charge.
  const bool hold = views_.fast();
  if (hold) {
    chargeHold_ = true;
    changed();
  }
  std::optional<bool> charged;
  std::exception_ptr thrown;
  try {
    QCoro::Task<bool> charging = views_.charge(customerId);
    charged = co_await std::move(charging);
  } catch (...) {
    // Held back so the cart is unlocked first; it is then rethrown for `saying` to show.
    thrown = std::current_exception();
  }
  if (hold && alive) {
    chargeHold_ = false;
    changed();
  }
  if (thrown) std::rethrow_exception(thrown);
  // Not charged, for instance when the person backed out: the cart is loaded again and not
  // settled.
  if (!charged.value_or(false)) {
    if (alive && cartNow) {
      QCoro::Task<> loading = cartNow->load();
      co_await std::move(loading);
    }
    co_return;
  }
  // The cart outlives the screen: a charged parked order is completed even when the screen has gone.
  if (cartNow) {
    QCoro::Task<> settling = cartNow->onOrderSettled(draftId);
    co_await std::move(settling);
  }
}

}  // namespace kavro
