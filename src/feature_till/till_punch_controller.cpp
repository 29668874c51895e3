/*
 * Sends a punch to the core and turns the outcome into state and callbacks. Busy is raised and the
 * old error dropped before the first redraw; a refusal lowers busy again, while a success leaves
 * it raised so no second punch can start as the sheet closes.
 */
#include "feature_till/till_punch_controller.h"

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "state/widget_ref.h"

namespace kavro {

TillPunchController::TillPunchController(WidgetRef& ref, TillPunchViews views, std::function<void()> changed)
    : ref_(ref), views_(std::move(views)), changed_(std::move(changed)) {}

QCoro::Task<> TillPunchController::punch(QString pin) {
  if (busy_) co_return;
  // Taken before the wait: afterwards the members may be touched only while this token still
  // holds.
  const AliveToken alive = alive_.token();
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  busy_ = true;
  error_.reset();
  if (changed_) changed_();
  try {
    // Sent as typed: the PIN is the core's to read.
    QCoro::Task<TillPunchView> punching = core->tillPunch(pin);
    TillPunchView punched = co_await std::move(punching);
    if (alive && views_.punched) views_.punched(std::move(punched));
  } catch (const KavroError& error) {
    if (!alive) co_return;
    busy_ = false;
    error_ = error.tag() == KavroError::Tag::offline
                 ? UiText::fromKey(QStringLiteral("staff.till_punch_needs_connection"))
                 : UiText::fromError(error);
    if (views_.refused) views_.refused();
    if (changed_) changed_();
  }
}

}  // namespace kavro
