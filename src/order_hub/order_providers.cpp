/*
 * Defines the providers of the hub and the carts, and the hub's session start, connectivity flags,
 * item reads and toasts. Building the state only reads facts; ensureInit starts the real loading
 * and discards the carts when the user changes. Both connectivity methods note the old flags,
 * publish the new ones and hand the old to afterConnectivity, which acts on the difference.
 * Asynchronous core calls here run on a local copy of the core's pointer, so it stays alive
 * through the wait. Most item reads go through quiet, which turns a KavroError into a none or an
 * empty list.
 */
#include "order_hub/order_providers.h"

#include "app_core/app_toast.h"
#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/reauth_request.h"
#include "app_core/roles.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/api/sync.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/uitext.h"
#include "records/cart_rules.h"
#include "toolkit/async.h"
#include "toolkit/failure.h"

namespace kavro {

FutureFamily<std::optional<qint64>, BillSoFarKey> billSoFarProvider(&readBillSoFar);
FutureFamily<std::optional<QString>, CartDiscountKey> cartDiscountShortProvider(&readCartDiscountShort);

NotifierProvider<OrderNotifier> orderProvider;
// Each place has its own cart notifier, created with that place; invalidating the family discards
// them together.
NotifierFamily<CartNotifier, CartPlace> cartProvider(
    [](const CartPlace& place) { return std::make_unique<CartNotifier>(place); });

std::shared_ptr<KavroBridge> hubDomainCore(Ref& ref) {
  return ref.read(bridgeProvider);
}

OrderNotifier& orderHubOf(Ref& ref) {
  return ref.notifier(orderProvider);
}

OrderState::Change OrderNotifier::sessionFacts(KavroBridge& core) {
  const std::optional<SessionSnapshot> session = core.currentSession();
  // Only these four fields are set, so applying the change leaves the online and paused flags as
  // they are. Without a session the texts are empty and no table is required, while isWaiter still
  // comes from the core's permissions.
  return {.isWaiter = !takesMoney([&core](const QString& key) { return core.can(key); }),
          .currency = session ? session->currency() : QString(),
          .displayName = session ? session->displayName() : QString(),
          .requireTableForOrders = session ? session->requireTableForOrders() : false};
}

// Moves stay noexcept, as the implicit ones were: lists of states move their elements on growth.
static_assert(std::is_nothrow_move_constructible_v<OrderState> && std::is_nothrow_move_assignable_v<OrderState>);
OrderState::OrderState(const OrderState&) = default;
OrderState::OrderState(OrderState&&) noexcept = default;
OrderState& OrderState::operator=(const OrderState&) = default;
OrderState& OrderState::operator=(OrderState&&) noexcept = default;
OrderState::~OrderState() = default;

// ---- OrderState ------------------------------------------------------------------------------------

// ---- lifecycle -------------------------------------------------------------------------------------

OrderState OrderNotifier::build(Ref& ref) {
  core_ = ref.read(bridgeProvider);
  return OrderState().with(sessionFacts(*core_));
}

QCoro::Task<> OrderNotifier::ensureInit() {
  const std::optional<SessionSnapshot> session = core_->currentSession();
  std::optional<QString> key;
  if (session) key = session->userId();
  // For sign-ins u1, u1, u2 the first call runs init, the second returns here, and the third
  // discards the carts and runs init again. With no session the key is none and this shortcut does
  // not apply.
  if (initKey_ && initKey_ == key) co_return;
  // Another sign-in: every cart, the counter's included, is discarded before anything is read.
  if (initKey_) ref().invalidate(cartProvider);
  initKey_ = key;
  const AliveToken alive = this->alive();
  try {
    co_await init();
  } catch (...) {
    // The key stays: the next start-up comes with the next sign-in.
    if (alive) reportUnhandled(std::current_exception(), "order hub start-up");
  }
}

QCoro::Task<> OrderNotifier::reconcileTill() {
  co_await ref().notifier(shellProvider).reconcileTill();
}

// ---- connectivity ----------------------------------------------------------------------------------

QCoro::Task<> OrderNotifier::refreshConnectivity() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  // Both old flags are taken before the wait and before update overwrites them; afterConnectivity
  // could not tell a change otherwise.
  const bool wasOnline = state().isOnline;
  const bool wasPaused = state().syncAuthPaused;
  const std::optional<bool> probe = co_await quiet([&] { return core->refreshConnectivity(); });
  if (!alive) co_return;
  const std::optional<SyncStatusView> status = quietRead([&] { return core->syncStatus(); });
  // A probe that failed with a KavroError counts as offline.
  OrderState::Change change{.isOnline = probe.value_or(false)};
  if (status) change.syncAuthPaused = status->authPaused();  // else the pause stays as it was
  update(change);
  co_await afterConnectivity(wasOnline, wasPaused);
}

QCoro::Task<> OrderNotifier::syncFromStatus() {
  const bool wasOnline = state().isOnline;
  const bool wasPaused = state().syncAuthPaused;
  const std::optional<SyncStatusView> status = quietRead([this] { return core_->syncStatus(); });
  // Unlike a failed probe, an unreadable status leaves the online flag untouched and triggers no
  // follow-up.
  if (!status) co_return;
  update({.isOnline = status->online(), .syncAuthPaused = status->authPaused()});
  co_await afterConnectivity(wasOnline, wasPaused);
}

// Must run after update, since it compares the old flags with the published state.
QCoro::Task<> OrderNotifier::afterConnectivity(bool wasOnline, bool wasPaused) {
  if (state().syncAuthPaused && !wasPaused) ref().notifier(reauthRequestProvider).bump();
  // Only a move from offline to online counts. The state starts as online, so a first successful
  // probe is no comeback and reconciles nothing here.
  if (!wasOnline && state().isOnline && !state().isWaiter) co_await reconcileTill();
}

// ---- an item's options and a configured line -------------------------------------------------------

QCoro::Task<std::optional<QList<ModifierGroupView>>> OrderNotifier::tryLoadItemModifierGroups(QString itemId) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  try {
    // Success returns from inside the try, so the warning toast below is reached only after a
    // KavroError; other exceptions pass on to the caller.
    co_return co_await core->listItemModifierGroups(itemId);
  } catch (const KavroError& error) {
    if (!alive) co_return std::nullopt;
    reportQuiet(error);
  }
  showToast(text(QStringLiteral("order.options_unavailable")),
            {.icon = QStringLiteral("exclamationmark.triangle"), .tone = ChipTone::warning});
  co_return std::nullopt;
}

QCoro::Task<QList<ModifierGroupView>> OrderNotifier::loadItemModifierGroups(QString itemId) {
  // A failed read and an item without groups both give an empty list; a caller that must tell them
  // apart uses tryLoadItemModifierGroups.
  co_return (co_await tryLoadItemModifierGroups(std::move(itemId))).value_or(QList<ModifierGroupView>());
}

QCoro::Task<QList<ItemAddonView>> OrderNotifier::loadItemAddons(QString itemId) {
  const std::shared_ptr<KavroBridge> core = core_;
  // The lambda may capture by reference: the id and the pointer live in this coroutine's frame,
  // which waits until the call has ended.
  co_return (co_await quiet([&] { return core->listItemAddons(itemId); })).value_or(QList<ItemAddonView>());
}

QCoro::Task<std::optional<LinePreviewView>> OrderNotifier::previewConfiguredLine(QList<AddonSelection> selections,
                                                                                 QString itemId,
                                                                                 QStringList optionalIds, qint64 qty,
                                                                                 std::optional<QString> sizeLabel) {
  const std::shared_ptr<KavroBridge> core = core_;
  // The core takes the item and size first, unlike this method's parameters; keep the order when
  // changing either.
  co_return co_await quiet(
      [&] { return core->previewConfiguredLine(itemId, sizeLabel, selections, optionalIds, qty); });
}

QCoro::Task<QList<ComputedRecipeLineView>> OrderNotifier::recipePreview(QList<AddonSelection> selections,
                                                                        QString itemId, QStringList optionalIds,
                                                                        std::optional<QString> sizeLabel) {
  const std::shared_ptr<KavroBridge> core = core_;
  co_return (co_await quiet([&] { return core->computeRecipe(itemId, sizeLabel, selections, optionalIds); }))
      .value_or(QList<ComputedRecipeLineView>());
}

QCoro::Task<QList<GroupViolationView>> OrderNotifier::validateItemSelections(QList<AddonSelection> selections,
                                                                             QString itemId,
                                                                             QStringList optionalIds) {
  const std::shared_ptr<KavroBridge> core = core_;
  // An empty list means either no violation or a failed read, so it does not prove that the
  // selections were checked.
  co_return (co_await quiet([&] { return core->validateItemSelections(itemId, selections, optionalIds); }))
      .value_or(QList<GroupViolationView>());
}

// ---- carts ---------------------------------------------------------------------------------------

CartNotifier& OrderNotifier::cartOf(const CartPlace& place) {
  return ref().notifier(cartProvider(place));
}

bool OrderNotifier::looksLikeTimeLabel(const QString& text) {
  // For example, " 9:05 " is trimmed to "9:05" and counts as a time.
  return cart::looksLikeClockTime(text.trimmed());
}

// ---- toasts, texts, conventions --------------------------------------------------------------------

void OrderNotifier::showToast(const QString& message, HubToast look) {
  // Checked here so that callers coming back from a wait can show a toast without asking first
  // whether the hub still exists as a live notifier.
  if (disposed()) return;
  ref().notifier(appToastProvider)
      .show(message, look.icon, look.tone,
            ToastOptions{.action = std::move(look.action), .actionLabel = look.actionLabel, .seconds = look.seconds});
}

QString OrderNotifier::text(const QString& key) const {
  return trKey(*core_, key);
}

void OrderNotifier::fail(const KavroError& error) {
  // The message is built from the core before showToast checks for disposal.
  showToast(UiText::fromError(error).of(*core_), {.icon = QStringLiteral("xmark.circle"), .tone = ChipTone::danger});
}

void OrderNotifier::showFailure(const KavroError& error) {
  showToast(KavroErrorMessage::humanMessage(*core_, error),
            {.icon = QStringLiteral("xmark.circle"), .tone = ChipTone::danger});
}

void OrderNotifier::refreshShell() {
  if (!disposed()) ref().notifier(shellProvider).refresh();
}

void OrderNotifier::reportQuiet(const KavroError& error) {
  // An error that arrives after disposal is dropped, as the refresher can no longer be reached
  // through ref.
  if (disposed()) return;
  ref().notifier(connectivityRefreshProvider).reportError(error);
}

}  // namespace kavro
