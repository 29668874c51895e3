/*
 * Carries out the changes to a line's staff drink mark as coroutines that share one busy flag and
 * one error text. Each act packs its core call into a closure over copies and hands it to run,
 * which takes the flag, awaits the call and ends in failed or landed. Recording awaits clearAct
 * first and reaches run only once cleared. The controller can go during an await, so alive tokens
 * taken beforehand tell the code after it whether its state is still there.
 */
#include "feature_order/staff_drink_controller.h"

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "order_hub/order_providers.h"
#include "records/held_order_rules.h"
#include "state/widget_ref.h"

namespace kavro {

StaffDrinkController::StaffDrinkController(WidgetRef& ref, CartLineView line, CartPlace place,
                                           StaffDrinkViews views, std::function<void()> changed)
    : ref_(ref),
      line_(std::move(line)),
      place_(std::move(place)),
      views_(std::move(views)),
      changed_(std::move(changed)) {}

void StaffDrinkController::changed() {
  if (changed_) changed_();
}

QCoro::Task<> StaffDrinkController::record(StaffDrinkPreviewView preview, QString note) {
  if (busy_) co_return;
  const AliveToken alive = alive_.token();
  busy_ = true;
  error_.reset();
  changed();
  const std::shared_ptr<KavroBridge> reader = ref_.read(bridgeProvider);
  ApprovalAsker ask = views_.askManager(
      ManagerAct{.act = QStringLiteral("orders.staff_drink.record"),
                 .approve = [reader](QString pin) { return reader->approveStaffDrink(pin); }});
  // Lives in this coroutine's frame, so the callback's reference holds while the clearance is
  // awaited. It stays empty when clearance fails without a reason, and then no error is shown.
  std::optional<QString> refusal;
  QCoro::Task<ActClearance> clearing =
      clearAct(preview.decision(), std::move(ask), [&refusal](const QString& reason) { refusal = reason; });
  const ActClearance clearance = co_await std::move(clearing);
  if (!alive) co_return;
  if (!clearance.ok) {
    busy_ = false;
    if (refusal) error_ = *refusal;
    changed();
    co_return;
  }
  const std::optional<ApprovalView> approval = clearance.approval;
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  const QString text = trKey(*core, QStringLiteral("staff_pool.recorded")) + QStringLiteral(" · ") + line_.name();
  // The captures stay in the closure, not in the coroutine it starts, so the closure has to
  // outlive the call; run keeps it as its own parameter for that.
  std::function<QCoro::Task<>()> mark = [core, place = place_, key = line_.lineKey(), note,
                                         approval]() -> QCoro::Task<> {
    co_await core->markStaffDrink(place.cart(), key, note, approval);
  };
  // Left set, the flag would make run return at its first line and nothing would be marked. A
  // QCoro task starts at once, so run takes the flag before the event loop can deliver another
  // tap.
  busy_ = false;  // run takes it again
  QCoro::Task<> change = run(std::move(mark), text, preview.staff().warn() ? ChipTone::warning : ChipTone::success);
  co_await std::move(change);
}

QCoro::Task<> StaffDrinkController::remove() {
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  std::function<QCoro::Task<>()> unmark = [core, place = place_, key = line_.lineKey()]() -> QCoro::Task<> {
    co_await core->unmarkStaffDrink(place.cart(), key);
  };
  QCoro::Task<> change = run(std::move(unmark), trKey(*core, QStringLiteral("staff_pool.removed")), ChipTone::neutral);
  co_await std::move(change);
}

QCoro::Task<> StaffDrinkController::saveNote(QString note) {
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  std::function<QCoro::Task<>()> edit = [core, place = place_, key = line_.lineKey(), note]() -> QCoro::Task<> {
    co_await core->editStaffDrinkNote(place.cart(), key, note);
  };
  QCoro::Task<> change = run(std::move(edit), trKey(*core, QStringLiteral("staff_pool.note_saved")), ChipTone::success);
  co_await std::move(change);
}

// On success busy_ stays set through landed, so no second act starts while the cart reloads; here
// only failed gives it back.
QCoro::Task<> StaffDrinkController::run(std::function<QCoro::Task<>()> change, QString text, ChipTone tone) {
  if (busy_) co_return;
  const AliveToken alive = alive_.token();
  busy_ = true;
  error_.reset();
  changed();
  try {
    QCoro::Task<> call = change();
    co_await std::move(call);
  } catch (const KavroError& error) {
    if (views_.feel) views_.feel(false);
    if (alive) failed(error);
    co_return;
  }
  if (!alive) co_return;
  QCoro::Task<> land = landed(std::move(text), tone);
  co_await std::move(land);
}

void StaffDrinkController::failed(const KavroError& error) {
  busy_ = false;
  error_ = held::staffDrinkErrorText(*ref_.read(bridgeProvider), error);
  changed();
}

// The notifiers are fetched before the await, so nothing after it needs ref_. Closing the sheet
// may destroy the controller, so the toast uses only locals and the coroutine's own parameters.
QCoro::Task<> StaffDrinkController::landed(QString text, ChipTone tone) {
  const AliveToken alive = alive_.token();
  if (views_.feel) views_.feel(true);
  CounterNotifier& tick = ref_.notifier(staffDrinkPreviewTickProvider);
  CartNotifier& cart = ref_.notifier(cartProvider(place_));
  OrderNotifier& hub = ref_.notifier(orderProvider);
  const AliveToken cartAlive = cart.alive();
  const AliveToken hubAlive = hub.alive();
  tick.bump();  // every line's tool asks the core again
  if (cartAlive) co_await cart.load();
  if (!alive) co_return;
  if (views_.close) views_.close();
  if (hubAlive) hub.showToast(text, {.tone = tone});
}

}  // namespace kavro
